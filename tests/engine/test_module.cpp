// A module library for the engine tests: it fills the view with a widget that counts its
// paints and answers "echo" on the channel "test/echo". Extra exports let the tests reach the
// context the engine handed over, pick entries that fail and change the colour it fills with.
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>

#include "channel/method_channel.h"
#include "halvo_engine/module_api.h"

namespace {

halvo::engine::ModuleContext* lastContext = nullptr;
int paints = 0;
QRgb fill = 0x2060A0;

// Opaque, as the app module's pages are: its repaints stay inside the view.
class PaintProbe : public QWidget {
public:
  explicit PaintProbe(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), QColor::fromRgb(fill));
  }
};

QPointer<PaintProbe> probe;

class Echo : public QObject {
public:
  Echo(QObject* parent, halvo::channel::BinaryMessenger& messenger)
      : QObject(parent), channel_(messenger, "test/echo") {
    channel_.setMethodCallHandler([](const halvo::channel::MethodCall& call, auto result) {
      if (call.method == "echo") {
        result->success(call.arguments);
      } else {
        result->notImplemented();
      }
    });
  }

private:
  halvo::channel::MethodChannel channel_;
};

}  // namespace

HALVO_MODULE_ENTRY bool halvo_module_main(halvo::engine::ModuleContext* context) {
  lastContext = context;
  auto* layout = new QVBoxLayout(context->root);
  layout->setContentsMargins(0, 0, 0, 0);
  probe = new PaintProbe(context->root);
  layout->addWidget(probe);
  new Echo(context->root, *context->messenger);
  return true;
}

HALVO_MODULE_ENTRY bool halvo_test_failing_entry(halvo::engine::ModuleContext*) { return false; }

HALVO_MODULE_ENTRY bool halvo_test_throwing_entry(halvo::engine::ModuleContext*) {
  throw std::runtime_error("the module broke");
}

HALVO_MODULE_ENTRY halvo::engine::ModuleContext* halvo_test_last_context() { return lastContext; }

HALVO_MODULE_ENTRY int halvo_test_paint_count() { return paints; }

// A change of the module's state that shows: the view's colour (0xRRGGBB), drawn on the next
// frame.
HALVO_MODULE_ENTRY void halvo_test_set_fill(unsigned rgb) {
  fill = 0xFF000000u | rgb;
  if (probe) probe->update();
}
