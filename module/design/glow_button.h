// The paper kit's main action button: a full-width pill of the colour's gradient with a
// glow, shrinking while pressed, half transparent when disabled, with loading dots while
// busy. A busy button still gives way under the finger but does nothing on tap.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace halvo::design {

class LoadingDots;

class GlowButton : public QWidget {
  Q_OBJECT
public:
  static constexpr double kPressedScale = 0.96;
  static constexpr int kPressMs = 140;
  static constexpr double kDisabledOpacity = 0.5;

  GlowButton(const QString& label, const QColor& colour, double height, std::function<void()> onTap,
             bool enabled = true, bool busy = false, std::optional<double> width = {},
             QWidget* parent = nullptr);

  void setBusy(bool busy);
  void setButtonEnabled(bool enabled);
  void setLabel(const QString& label);
  bool busy() const { return busy_; }
  bool buttonEnabled() const { return enabled_; }
  bool pressed() const { return pressed_; }
  double currentScale() const { return scale_; }
  QVariantAnimation* pressAnimation() { return &anim_; }
  QString label() const { return label_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void setPressed(bool pressed);
  void layoutContent();
  // The label's colour on the fill.
  QColor labelInk() const;

  QString label_;
  QColor colour_;
  double height_;
  std::function<void()> onTap_;
  bool enabled_;
  bool busy_;
  bool pressed_ = false;
  double scale_ = 1;
  QVariantAnimation anim_;
  LoadingDots* dots_ = nullptr;
};

}  // namespace halvo::design
