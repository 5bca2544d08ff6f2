#include "qt_engine.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace halvo::engine {

namespace {

// Deliveries go through the application object, which outlives every engine; the guard drops
// what was queued for an engine that has gone meanwhile (a reply answered after the host
// released the view controller, say).
void postGuarded(QPointer<QObject> guard, std::function<void()> task) {
  QMetaObject::invokeMethod(
      qApp,
      [guard = std::move(guard), task = std::move(task)] {
        if (guard) task();
      },
      Qt::QueuedConnection);
}

bool isExposed(QWidget* window) {
  QWindow* handle = window->windowHandle();
  return handle && handle->isExposed();
}

}  // namespace

// As View::nativeWindow: the window the view draws in, never a new native window of its own.
NativeWindow QtPluginRegistrar::view() const {
  return view_ ? static_cast<NativeWindow>(view_->effectiveWinId()) : 0;
}

QtEngine::QtEngine()
    : pair_([guard = QPointer<QObject>(this)](channel::MessengerPair::Task task) {
        postGuarded(guard, std::move(task));
      }) {}

QtEngine::~QtEngine() { registrars_.clear(); }

void QtEngine::later(std::function<void()> task) { postGuarded(QPointer<QObject>(this), std::move(task)); }

void QtEngine::setView(QWidget* view) { view_ = view; }

void QtEngine::reloadSystemFonts() {
  // Qt has no public call to rescan the system's fonts; what it can do is make every widget
  // resolve its font again and lay itself out anew, which picks up a changed default font.
  QEvent change(QEvent::ApplicationFontChange);
  QCoreApplication::sendEvent(qApp, &change);
  if (!view_) return;
  const auto widgets = view_->findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    QEvent fontChange(QEvent::FontChange);
    QCoreApplication::sendEvent(w, &fontChange);
    w->updateGeometry();
  }
  view_->update();
}

void QtEngine::setNextFrameCallback(std::function<void()> callback) {
  nextFrame_ = std::move(callback);
  ++frameRequest_;
  if (!nextFrame_) return;
  const uint64_t request = frameRequest_;
  if (!view_ || !view_->isVisible()) {
    // Nothing is drawn while the view is hidden; see embedder.h.
    later([this, request] { fireNextFrame(request); });
    return;
  }
  watchFrames();
  if (!isExposed(view_->window())) {
    // Shown but not on screen: either the window system has not exposed it yet (a frame is on
    // its way) or it sits in a hidden host window, which is how a Windows host starts and
    // which draws nothing until the host shows it on this very callback.
    QTimer::singleShot(kUnexposedFrameWait, this, [this, request] { fireNextFrame(request); });
  }
}

void QtEngine::watchFrames() {
  // A frame of a widget window is a sync of its backing store: on an update request to the
  // top-level widget, or on an expose of its native window. The view may have been embedded
  // into another widget, so watch whatever window it is in now.
  QWidget* window = view_->window();
  if (watchedWindow_ != window) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    if (watchedHandle_) watchedHandle_->removeEventFilter(this);
    watchedWindow_ = window;
    watchedHandle_ = window->windowHandle();
    window->installEventFilter(this);
    if (watchedHandle_) watchedHandle_->installEventFilter(this);
  }
  view_->update();
}

bool QtEngine::eventFilter(QObject* watched, QEvent* event) {
  const bool frame =
      (watched == watchedWindow_ && event->type() == QEvent::UpdateRequest) ||
      (watched == watchedHandle_ && event->type() == QEvent::Expose && watchedHandle_->isExposed());
  if (frame && nextFrame_) {
    // The filter runs before the window draws; the callback must run after.
    later([this, request = frameRequest_] { fireNextFrame(request); });
  }
  return QObject::eventFilter(watched, event);
}

void QtEngine::fireNextFrame(uint64_t request) {
  // A callback set after this one was queued waits for its own frame.
  if (!nextFrame_ || request != frameRequest_) return;
  auto callback = std::move(nextFrame_);
  nextFrame_ = nullptr;
  callback();
}

void QtEngine::forceRedraw() {
  if (view_) view_->update();
}

PluginRegistrar* QtEngine::pluginRegistrar(const std::string& name) {
  auto& slot = registrars_[name];
  if (!slot) slot = std::make_unique<QtPluginRegistrar>(pair_.first(), view_);
  return slot.get();
}

bool QtEngine::handleTopLevelWindowMessage(NativeWindow, unsigned, uintptr_t, intptr_t, intptr_t*) {
  return false;
}

void QtEngine::resyncOutputStreams() {
#if defined(_WIN32)
  // The host opened a console after we started: our C runtime's streams still point nowhere.
  if (GetConsoleWindow()) {
    FILE* ignored = nullptr;
    ignored = std::freopen("CONOUT$", "w", stdout);
    ignored = std::freopen("CONOUT$", "w", stderr);
    (void)ignored;
  }
#endif
  std::fflush(stdout);
  std::fflush(stderr);
  std::ios::sync_with_stdio(true);
  std::cout.clear();
  std::cerr.clear();
}

}  // namespace halvo::engine
