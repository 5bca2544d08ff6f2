// A modal sheet that rises from the bottom edge of the window over a dimmed barrier. A tap on
// the barrier or Escape dismisses it (no result); its content closes it with a result.
#pragma once

#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/task.h"
#include "design/focus_return.h"

namespace halvo {

class BottomSheet : public QWidget {
  Q_OBJECT
public:
  static constexpr int kRiseMs = 220;
  static constexpr double kBarrierAlpha = 0.26;

  using Builder = std::function<QWidget*(BottomSheet* sheet)>;

  // Covers the window of `context` from within the view that holds the theme above it
  // (ThemeScope::overlayHostOf), so its content reads that theme; the content is laid out at its
  // preferred height, at most 80 % of the window, across the window's width. It belongs to
  // `context`'s page and session (design::OverlayOwner): it goes when `context` does, without a
  // result, and closes as dismissed when the session ends.
  BottomSheet(QWidget* context, const Builder& builder);

  // Only the first close counts.
  void close(const std::optional<QVariant>& result = std::nullopt);
  QWidget* content() const { return content_; }

signals:
  void finished(const std::optional<QVariant>& result);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void place();

  QWidget* content_ = nullptr;
  QVariantAnimation rise_;
  double progress_ = 0;
  bool closed_ = false;
  design::FocusReturn focusReturn_;
};

// Shows the sheet and completes with the result it was closed with (none when dismissed). Like
// every await on an object, it never resumes when the window goes away first.
Task<std::optional<QVariant>> showBottomSheet(QWidget* context, BottomSheet::Builder builder);

}  // namespace halvo
