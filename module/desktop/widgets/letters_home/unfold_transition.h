// The short unfolding shown before a letter opens: a disc with a wind chime that fades and grows
// in (overshooting slightly) over a glow, with "拆开笺匣" under it, over a light black barrier that
// ignores clicks; it closes itself when its 700 ms have run.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include "core/async/task.h"

namespace halvo::desktop {

class UnfoldTransition : public QWidget {
  Q_OBJECT
public:
  static constexpr int kDurationMs = 700;
  static constexpr double kBarrierOpacity = 0.18;

  // Covers the window of `context`.
  UnfoldTransition(const QColor& color, QWidget* context);

  double scale() const;  // ease-out-back of the controller
  double glow() const;   // ease-out-cubic of the controller
  double fade() const;   // linear over the first 55 %, then 1
  QVariantAnimation* controller() { return &ctrl_; }

signals:
  void closed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QColor color_;
  QVariantAnimation ctrl_;
  bool closed_ = false;
};

// Shows the unfolding over the window of `context` and completes when it has closed.
Task<> showUnfold(QWidget* context, QColor color);

}  // namespace halvo::desktop
