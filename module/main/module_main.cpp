// The app module's entry as the engine calls it. Our host (halvo_desk, on Windows and Linux) is
// the desktop host, so the desktop start-up runs; the start option "--mobile" runs the mobile
// branch instead (tests and the gallery). Both build into the engine's root view and return at
// once: the start-up goes on in the event loop.
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

#include "app/start_support.h"
#include "core/async/task.h"
#include "design/font_fallbacks.h"
#include "desktop/desktop_app.h"
#include "halvo_engine/module_api.h"
#include "routes/halvo_app.h"

namespace {

constexpr const char* kMobileOption = "--mobile";

// A start-up that failed leaves a plain line on the window instead of an empty one; the crash
// log (desktop) has the details.
void showStartFailure(QWidget* root, const QString& why) {
  if (!root) return;
  auto* label = new QLabel(QStringLiteral("禾沃笺匣启动失败：") + why, root);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  if (!root->layout()) new QVBoxLayout(root);
  root->layout()->addWidget(label);
  label->show();
}

halvo::Task<> startDesktop(QPointer<QWidget> root, halvo::channel::BinaryMessenger* messenger) {
  halvo::DesktopStartOptions options;
  options.root = root;
  options.messenger = messenger;
  std::exception_ptr failure;
  try {
    co_await halvo::runDesktopApp(options);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  qWarning("halvo: the desktop start-up failed: %s", qUtf8Printable(halvo::errorText(failure)));
  showStartFailure(root, halvo::errorText(failure));
}

halvo::Task<> startMobile(QPointer<QWidget> root) {
  halvo::MobileStartOptions options;
  options.root = root;
  std::exception_ptr failure;
  try {
    co_await halvo::runMobileApp(options);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  qWarning("halvo: the start-up failed: %s", qUtf8Printable(halvo::errorText(failure)));
  showStartFailure(root, halvo::errorText(failure));
}

}  // namespace

HALVO_MODULE_ENTRY bool halvo_module_main(halvo::engine::ModuleContext* context) {
  if (!context || !context->root || context->apiVersion != halvo::engine::kModuleApiVersion) return false;
  halvo::design::nameApplicationFallbacks();
  if (context->arguments.contains(QLatin1String(kMobileOption))) {
    startMobile(context->root);
  } else {
    startDesktop(context->root, context->messenger);
  }
  return true;
}
