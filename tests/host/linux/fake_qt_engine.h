// The Linux view of the tests' fake engine: a plain widget painting the key colour around a
// round body. Lets the Linux host run without the app module.
#pragma once

#include <QColor>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "channel/method_channel.h"
#include "halvo_engine/embedder.h"
#include "host/core/host_platform.h"
#include "tests/host/fake_engine.h"

namespace halvo::host::test {

// Paints what the ball paints in spirit: the key colour around a solid round body.
class KeyedView : public QWidget {
public:
  QColor body{0x2e, 0x7d, 0x32};
  KeyedView() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(kColourKey));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(rect().adjusted(4, 4, -4, -4));
  }
};

class FakeView : public engine::View {
public:
  FakeView() : widget_(new KeyedView) { widget_->winId(); }
  ~FakeView() override { delete widget_; }
  // As the engine's view: native until it is embedded into a Qt window, then drawn through it.
  engine::NativeWindow nativeWindow() const override {
    return static_cast<engine::NativeWindow>(widget_->effectiveWinId());
  }
  void resize(int width, int height) override { widget_->resize(width, height); }
  void embedInto(engine::NativeWindow parent) override {
    if (QWidget* host = QWidget::find(static_cast<WId>(parent))) {
      widget_->setAttribute(Qt::WA_NativeWindow, false);
      widget_->setParent(host);
    }
    widget_->show();
  }
  QWidget* widget() const { return widget_; }

private:
  KeyedView* widget_;
};

class FakeViewController : public engine::ViewController {
public:
  FakeEngine fakeEngine;
  FakeView fakeView;
  FakeViewController() {
    fakeEngine.immediateFrames = true;
    fakeEngine.onRedraw = [this] { fakeView.widget()->update(); };
  }
  // The app module's end of the desktop channel; goes before the messenger it runs on.
  std::unique_ptr<channel::MethodChannel> app;
  engine::Engine* engine() override { return &fakeEngine; }
  engine::View* view() override { return &fakeView; }
};

}  // namespace halvo::host::test
