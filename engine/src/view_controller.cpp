// createViewController: the view, the app module library and its entry.
#include <QApplication>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <exception>

#include "application.h"
#include "halvo_engine/embedder.h"
#include "halvo_engine/module_api.h"
#include "qt_engine.h"

namespace halvo::engine {

namespace {

QString toQString(const std::filesystem::path& path) {
#if defined(_WIN32)
  return QString::fromStdWString(path.wstring());
#else
  return QString::fromStdString(path.string());
#endif
}

void reportFailure(const QString& reason) {
  std::fprintf(stderr, "halvo engine: %s\n", reason.toUtf8().constData());
  std::fputs("Failed to create view controller.\n", stderr);
  std::fflush(stderr);
}

QSize logicalSize(QWidget* widget, int physicalWidth, int physicalHeight) {
  const qreal ratio = widget->devicePixelRatioF() > 0 ? widget->devicePixelRatioF() : 1.0;
  return QSize(std::max(1, int(std::lround(physicalWidth / ratio))),
               std::max(1, int(std::lround(physicalHeight / ratio))));
}

class QtView : public View {
public:
  explicit QtView(QWidget* widget) : widget_(widget) {}
  ~QtView() override {
    delete widget_.data();
    delete foreignParent_;
  }

  // The native window the view draws in: its own, or, embedded into a Qt host, the host's. A
  // view not embedded yet gets its own when it is first asked for. (winId() would give an
  // embedded view a native window of its own again; see embedInto.)
  NativeWindow nativeWindow() const override {
    if (!widget_) return 0;
    if (!widget_->parentWidget()) return static_cast<NativeWindow>(widget_->winId());
    return static_cast<NativeWindow>(widget_->effectiveWinId());
  }

  void resize(int physicalWidth, int physicalHeight) override {
    if (widget_) widget_->resize(logicalSize(widget_, physicalWidth, physicalHeight));
  }

  void embedInto(NativeWindow parent) override {
    if (!widget_) return;
    // If the parent is one of ours (a Qt host), keep the widget tree whole: the view becomes a
    // plain child widget drawn through the host's window. A native child window of its own
    // would not survive the host's: Qt's X11 backend destroys and makes anew a shown
    // top-level's X window when its stays-on-top flag changes (each trip to the ball or the
    // note), the X server takes the child windows down with it, and the view would go on
    // drawing into a window that is gone. A foreign window gets a foreign QWindow wrapper for
    // the view's window to hang from.
    if (QWidget* own = QWidget::find(static_cast<WId>(parent))) {
      // Without the attribute, Qt drops the view's native window as it becomes a child.
      widget_->setAttribute(Qt::WA_NativeWindow, false);
      widget_->setParent(own);
      widget_->move(0, 0);
    } else if (QWindow* foreign = QWindow::fromWinId(static_cast<WId>(parent))) {
      widget_->winId();  // hung from a window not of ours, the view draws in a native window of its own
      widget_->windowHandle()->setParent(foreign);
      delete foreignParent_;  // a wrapper of the previous parent, no longer needed
      foreignParent_ = foreign;
    }
    widget_->show();
  }

private:
  QPointer<QWidget> widget_;
  // Our wrapper of the host's native window; deleting it leaves the native window alone.
  QWindow* foreignParent_ = nullptr;
};

class QtViewController : public ViewController {
public:
  QtViewController(std::unique_ptr<QtEngine> engine, std::unique_ptr<QtView> view,
                   std::unique_ptr<ModuleContext> context)
      : engine_(std::move(engine)), view_(std::move(view)), context_(std::move(context)) {}

  ~QtViewController() override {
    // The module's objects live under the view and unhook from the messenger as they go, so
    // the view ends before the engine that owns the messenger.
    view_.reset();
    engine_.reset();
  }

  Engine* engine() override { return engine_.get(); }
  View* view() override { return view_.get(); }

private:
  std::unique_ptr<QtEngine> engine_;
  std::unique_ptr<QtView> view_;
  std::unique_ptr<ModuleContext> context_;
};

// Loads the module library and finds its entry; null with the reason in *error otherwise.
ModuleEntry loadModuleEntry(const std::filesystem::path& path, const std::string& entryName, QString* error) {
  const QString file = toQString(path);
  if (path.empty() || !std::filesystem::is_regular_file(path)) {
    *error = QStringLiteral("app module library not found: %1").arg(file);
    return nullptr;
  }
  QLibrary library(file);
  if (!library.load()) {
    *error = QStringLiteral("cannot load the app module library %1: %2").arg(file, library.errorString());
    return nullptr;
  }
  const std::string symbol = entryName.empty() ? std::string(kDefaultModuleEntry) : entryName;
  auto entry = reinterpret_cast<ModuleEntry>(library.resolve(symbol.c_str()));
  if (!entry) {
    *error =
        QStringLiteral("the app module library %1 has no entry %2").arg(file, QString::fromStdString(symbol));
    library.unload();  // nothing of it has run yet
    return nullptr;
  }
  // Never unloaded from here on: the module's code stays referenced by Qt (meta-objects,
  // queued calls) for as long as the process runs.
  return entry;
}

}  // namespace

std::unique_ptr<ViewController> createViewController(int physicalWidth, int physicalHeight,
                                                     const EngineProject& project) {
  QString error;
  if (!ensureApplication(&error)) {
    reportFailure(error);
    return nullptr;
  }
  auto warmUp = std::make_unique<ToolkitWarmUp>();

  ModuleEntry entry =
      loadModuleEntry(resolveAgainstProgram(project.appModulePath), project.entrypoint, &error);
  if (!entry) {
    reportFailure(error);
    return nullptr;
  }

  auto engine = std::make_unique<QtEngine>();
  engine->keep(std::move(warmUp));
  auto* widget = new QWidget;
#if defined(_WIN32)
  // The view lives inside the host's window and never has a frame of its own. Made as a framed
  // top-level first, Qt's Windows plug-in would keep that frame's margins after the host made it
  // a child and take them off every size the host gives it: the view would end 8 px short on the
  // right and a caption's height short at the bottom (a band of stale pixels under the page, a
  // ball whose presses land outside the widgets, a panel cut off at its bottom).
  widget->setWindowFlag(Qt::FramelessWindowHint);
#endif
  widget->setAttribute(Qt::WA_NativeWindow);
#if defined(_WIN32)
  widget->winId();  // the host embeds the view by its window handle
#endif
  // Elsewhere the native window is made only when a host asks for it: a Qt host embeds the view
  // as a plain child widget, which draws in the host's window, and a window made for it first
  // was only dropped again (an X window made, set up and synchronised with the server, all
  // before the first frame).
  auto view = std::make_unique<QtView>(widget);
  view->resize(physicalWidth, physicalHeight);
  engine->setView(widget);

  auto context = std::make_unique<ModuleContext>();
  context->root = widget;
  context->messenger = &engine->moduleMessenger();
  for (const auto& argument : project.entryArguments) context->arguments << QString::fromStdString(argument);
  context->assetsPath = toQString(resolveAgainstProgram(project.assetsPath));
  for (int i = 0; i < 4; ++i) context->options[i] = project.options[i];
  context->flag = project.flag;

  bool started = false;
  try {
    started = entry(context.get());
  } catch (const std::exception& e) {
    error = QStringLiteral("the app module's entry threw: %1").arg(QString::fromUtf8(e.what()));
  } catch (...) {
    error = QStringLiteral("the app module's entry threw");
  }
  if (!started) {
    view.reset();
    engine.reset();
    reportFailure(error.isEmpty() ? QStringLiteral("the app module's entry failed") : error);
    return nullptr;
  }
  return std::make_unique<QtViewController>(std::move(engine), std::move(view), std::move(context));
}

}  // namespace halvo::engine
