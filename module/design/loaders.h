// The paper kit's waiting and empty states: three pulsing dots (LoadingDots), the swelling
// ring with a caption (LoadingView) and the breathing mark with a title and hint (EmptyView).
// Each owns a looping controller started at its first show and stopped with the view.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

#include "design/motion.h"
#include "design/paper_text.h"

namespace halvo::design {

class LoadingDots : public QWidget {
  Q_OBJECT
public:
  static constexpr int kPeriodMs = 620;
  static constexpr double kGap = 4;

  LoadingDots(const QColor& colour, double dotSize, QWidget* parent = nullptr);
  // Opacity of each dot at controller value v.
  static std::array<double, 3> opacities(double v);
  LoopController* controller() const { return c_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QColor colour_;
  double dot_;
  LoopController* c_;
};

class LoadingView : public QWidget {
  Q_OBJECT
public:
  static constexpr int kPeriodMs = 1200;
  LoadingView(const QString& text, std::optional<QColor> colour = {}, QWidget* parent = nullptr);
  LoopController* controller() const { return c_; }
  // Ring scale and opacity at controller value v.
  static std::pair<double, double> ringAt(double v);

protected:
  void showEvent(QShowEvent* event) override;

private:
  LoopController* c_;
};

class EmptyView : public QWidget {
  Q_OBJECT
public:
  static constexpr int kPeriodMs = 1400;
  EmptyView(const QString& title, const QString& hint = QString(),
            const QString& kind = QStringLiteral("default"), std::optional<QColor> colour = {},
            QWidget* parent = nullptr);
  LoopController* controller() const { return c_; }
  static double markScaleAt(double v);
  // "pouch", "pear" or "ring": which mark the kind draws.
  static QString markOf(const QString& kind);
  PaperText* hintText() const { return hint_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  LoopController* c_;
  PaperText* hint_ = nullptr;
};

}  // namespace halvo::design
