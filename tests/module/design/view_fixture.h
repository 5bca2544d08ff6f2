// A shown, themed window to drive views in: DQ and theme installed, offscreen.
#pragma once

// Mouse input goes through the window system layer, as a real pointer's does: the window
// synthesises enter and leave and picks the widget under the pointer.
#define QTEST_QPA_MOUSE_HANDLING

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>

#include "design/app_theme.h"
#include "design/dq.h"
#include "design/palette.h"

namespace halvo::test {

class ViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(480, 360);
    layout_ = new QVBoxLayout(window_.get());
    layout_->setContentsMargins(24, 24, 24, 24);
    setDark(false);
  }

  void setDark(bool dark) {
    const QColor accent = design::hexColor("#B0392E");
    if (!dq_)
      dq_ = new design::DQ(design::DPalette(dark, accent), window_.get());
    else
      dq_->setPalette(design::DPalette(dark, accent));
    AppearanceSettings s;
    const AppTheme theme = AppTheme::build(s.copyWith({{}, {}, {}, dark}));
    if (!scope_)
      scope_ = new ThemeScope(theme, window_.get());
    else
      scope_->setTheme(theme);
  }

  // Adds a view and shows the window with it laid out.
  template <class T>
  T* show(T* view) {
    layout_->addWidget(view);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::processEvents();
    return view;
  }

  // The window as drawn, in logical pixels.
  QImage grab() {
    QImage img = window_->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    return img.scaled(window_->size());
  }
  QColor pixelAt(QWidget* w, QPoint p) { return grab().pixelColor(w->mapTo(window_.get(), p)); }

  static void finish(QVariantAnimation* a) {
    if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->duration());
  }

  std::unique_ptr<QWidget> window_;
  QVBoxLayout* layout_ = nullptr;
  design::DQ* dq_ = nullptr;
  ThemeScope* scope_ = nullptr;
};

// Within a few steps of 255, for colours that pass through anti-aliasing or blending.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace halvo::test
