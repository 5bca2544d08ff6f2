// Small views the letters home's cards share: the thin indeterminate progress line, the small
// spinning ring, and an elided one-line plain text.
#pragma once

#include <QColor>
#include <QLayoutItem>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "design/palette.h"
#include "design/ui_scale.h"
#include "desktop/widgets/glyphs/glyph_of_module.h"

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

// A place in a row for what the row's owner draws itself, spaced from its neighbours as a view
// would be (the row's spacing leaves out its spacer items): at least `minimum` (also its size
// hint), at most `maximum`.
class DrawnCell : public QLayoutItem {
public:
  explicit DrawnCell(QSize size) : DrawnCell(size, size) {}
  DrawnCell(QSize minimum, QSize maximum) : minimum_(minimum), maximum_(maximum) {}
  // The place of one line of text cut to the width it is given (as a one-line text view that
  // ignores its width's hint takes it): any width, the line's height.
  static DrawnCell* line(const design::TextStyle& style);
  // The place of `text` on one line, uncut: its width and the line's height.
  static DrawnCell* text(const QString& text, const design::TextStyle& style);
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  QSize maximumSize() const override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool isEmpty() const override { return false; }
  void setGeometry(const QRect& rect) override { rect_ = rect; }
  QRect geometry() const override { return rect_; }

private:
  // A text's place is measured again after a change of the text scale or family (its owner lays
  // itself out again then: design/text_look.h).
  void remeasure() const;
  std::function<QSize()> measure_;
  bool fixedWidth_ = false;  // the measured width is also the widest
  mutable quint64 measuredAt_ = 0;
  mutable QSize minimum_;
  mutable QSize maximum_;
  QRect rect_;
};

// An item's place of its own size, centred in its cell as a layout centres a view aligned to the
// middle.
QRect middleOf(const QLayoutItem* item);
// Draws `mark` in `box` of `on` with a painter of its own, as a view of its own there would.
void paintMark(QWidget* on, const ButtonMark& mark, const QRect& box);
// One line of `text` in `box` as a one-line text view draws it: left, in the middle, the line
// height's extra shared above and below the glyphs; cut with an ellipsis when `elide` and it does
// not fit.
void paintLine(QPainter& p, const QRect& box, const QString& text, const design::TextStyle& style,
               const QColor& colour, bool elide);

// The page text on the home lies on: the palette's page, or, where the page is see-through (the
// full window's pages over its backdrop), the palette's own opaque page that the backdrop shows.
QColor opaquePage(const design::DPalette& palette);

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
  // The button's colour from the palette over it when it paints (a button made before it has a
  // palette above it would keep the light one's).
  void followRole(design::PaletteRole role);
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
  std::optional<design::PaletteRole> role_;
  std::function<void()> onTap_;
  ButtonMark mark_;
  QLayoutItem* markItem_ = nullptr;  // the mark's place in the row
  bool enabled_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  double radius_ = 10;
};

}  // namespace halvo::desktop
