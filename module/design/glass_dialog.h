// The glass dialog (a modal layer over the window: dimmed, blurred barrier and a content
// panel that scales and fades in) and the page transition of the glass look.
#pragma once

#include <QPointer>
#include <QVariant>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/task.h"
#include "design/focus_return.h"

namespace halvo::design {

class BackdropBlur;

class GlassDialog : public QWidget {
  Q_OBJECT
public:
  static constexpr int kTransitionMs = 200;
  static constexpr double kPadding = 24;
  static constexpr double kBarrierAlpha = 0.26;
  static constexpr double kBarrierBlur = 8;
  static constexpr double kStartScale = 0.94;
  static constexpr double kCardRadius = 22;

  using Builder = std::function<QWidget*(GlassDialog* dialog)>;

  GlassDialog(QWidget* window, const Builder& builder, double maxWidth, bool barrierDismissible);

  // Closes the dialog with a result (none = dismissed). Only the first close counts.
  void close(const std::optional<QVariant>& result = std::nullopt);
  bool barrierDismissible() const { return barrierDismissible_; }
  // Puts the content on an alert card (the palette's card colour, rounded, with the glass
  // shadow) instead of straight on the blurred barrier; builders of alert dialogs call it.
  void showCard();
  bool hasCard() const;
  QWidget* content() const { return content_; }
  // Whether the session the dialog was opened under is still on (see OverlayOwner): a save
  // from the dialog checks it first and, when it is not, closes the dialog instead.
  bool sameSession() const;
  // What lies beneath changed in a way no move, resize or show tells (a page swapped in behind
  // the dialog): the frosted picture of it is taken again at the next paint.
  void backdropChanged();
  double progress() const { return progress_; }  // the route animation through the glass curve
  QVariantAnimation* transition() { return &anim_; }

signals:
  void finished(const std::optional<QVariant>& result);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void layoutContent();
  void applyProgress();

  QWidget* frame_;
  QWidget* content_ = nullptr;
  FocusReturn focusReturn_;
  double maxWidth_;
  bool barrierDismissible_;
  bool closing_ = false;
  double progress_ = 0;
  QVariantAnimation anim_;
  BackdropBlur* backdrop_;
};

// Opens the dialog over the window of `context` and returns it at once. It lies in the view that
// holds the theme above `context` (ThemeScope::overlayHostOf), so its content reads that theme,
// and belongs to `context`'s page and session (OverlayOwner): it goes when `context` does (its
// awaiter then never resumes) and closes as dismissed when the session ends.
GlassDialog* openGlassDialog(QWidget* context, const GlassDialog::Builder& builder, double maxWidth,
                             bool barrierDismissible = true);
// The same, completing with the value the dialog was closed with (none when dismissed).
Task<std::optional<QVariant>> showGlassDialog(QWidget* context, GlassDialog::Builder builder, double maxWidth,
                                              bool barrierDismissible = true);

// How a page enters and leaves: it fades in along the standard easing and rises from 2.2 %
// of its height below its place along the glass curve (emphasized-accelerate when popping).
// The page below does not move.
class GlassPageTransitionsBuilder {
public:
  static constexpr int kDurationMs = 300;
  static constexpr double kSlide = 0.022;

  struct Frame {
    double opacity;
    double offsetY;  // logical pixels below the final place
  };
  // The look of the page at route animation value `a` (0..1).
  static Frame frameAt(double a, double pageHeight, bool popping);
  // Runs the transition on `page` (push: 0 -> 1, pop: 1 -> 0); `done` runs at the end.
  static QVariantAnimation* buildTransitions(QWidget* page, bool popping, std::function<void()> done = {});
};

}  // namespace halvo::design
