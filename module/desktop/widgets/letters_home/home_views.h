// Small views the letters home's cards share: the thin indeterminate progress line, the small
// spinning ring, and an elided one-line plain text.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "design/ui_scale.h"
#include "desktop/widgets/glyphs/glyph_of_module.h"

class QLayoutItem;
class QPainter;

namespace halvo::desktop {

// A 2-pixel line with a segment sliding across it for ever, in the accent.
class ProgressLine : public QWidget {
  Q_OBJECT
public:
  explicit ProgressLine(const QColor& colour, QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(120, 2); }

protected:
  void paintEvent(QPaintEvent* event) override;
  // It turns only while shown: a hidden page's loader wakes nobody.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QColor colour_;
  QVariantAnimation anim_;
};

// A small ring that turns for ever (stroke `stroke`), in `colour`.
class SpinRing : public QWidget {
  Q_OBJECT
public:
  SpinRing(const QColor& colour, double size, double stroke, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
  // It turns only while shown: a hidden page's loader wakes nobody.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QColor colour_;
  double stroke_;
  QVariantAnimation anim_;
};

// A thin bar in `colour` on a faint track, filled to `value` (0..1).
class ValueBar : public QWidget {
  Q_OBJECT
public:
  ValueBar(double value, const QColor& colour, QWidget* parent = nullptr);
  double value() const { return value_; }
  QSize sizeHint() const override { return QSize(80, 6); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double value_;
  QColor colour_;
};

// A mark a button draws before its label: a square of `side` pixels, drawn by `paint` with the
// square at the painter's origin.
struct ButtonMark {
  int side = 0;
  std::function<void(QPainter&)> paint;
  explicit operator bool() const { return side > 0 && static_cast<bool>(paint); }
};

// The glaze glyph family's mark alone (as GlazeMark draws it), for a button.
ButtonMark glazeButtonMark(GlyphId glyph, const QColor& colour, double size, bool active, bool dark);

// The home's buttons: filled in a colour (white label), outlined, or a bare text button; an
// optional leading mark (drawn by the button) or view (a spinner). A disabled button is drawn at
// half opacity and ignores clicks.
class HomeButton : public QWidget {
  Q_OBJECT
public:
  enum class Kind { Filled, Outlined, Text };

  HomeButton(Kind kind, const QString& label, const QColor& colour, std::function<void()> onTap,
             QWidget* leading = nullptr, QWidget* parent = nullptr);
  HomeButton(Kind kind, const QString& label, const QColor& colour, std::function<void()> onTap,
             ButtonMark mark, QWidget* parent = nullptr);
  void setButtonEnabled(bool enabled);
  bool buttonEnabled() const { return enabled_; }
  QString label() const { return label_; }
  // Where the label is drawn, in the button.
  QRect labelRect() const;
  // Where the leading mark is drawn (none without one).
  QRect markRect() const;
  const design::TextStyle& labelStyle() const { return labelStyle_; }
  void setMinimum(QSize size, double radius);
  // Runs the tap as a click would (tests and keyboard activation).
  void click();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  HomeButton(Kind kind, const QString& label, const QColor& colour, std::function<void()> onTap,
             ButtonMark mark, QWidget* leading, QWidget* parent);

  Kind kind_;
  QString label_;
  design::TextStyle labelStyle_;
  QLayoutItem* labelItem_ = nullptr;  // the label's place in the row
  QColor colour_;
  std::function<void()> onTap_;
  ButtonMark mark_;
  QLayoutItem* markItem_ = nullptr;  // the mark's place in the row
  bool enabled_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  double radius_ = 10;
};

}  // namespace halvo::desktop
