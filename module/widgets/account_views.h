// Small views the account pages share: a tinted glyph box, a navigation row, a capsule choice
// chip, a compact on/off switch, a labelled input and a plain tappable row.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "design/paper_field.h"
#include "widgets/tipcase_views.h"

namespace halvo::me {

using tipcase::Tappable;

// A rounded square filled with `colour` at 0x1F (and, with `border`, a 1 px edge at 0x3D)
// holding a glyph.
class GlyphBox : public QWidget {
  Q_OBJECT
public:
  GlyphBox(const QString& glyph, const QColor& colour, int box, int glyphSize, double radius,
           bool border = false, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colour_;
  double radius_;
  bool border_;
};

// A row at least `minHeight` high: glyph box, title with an optional subtitle, an optional
// trailing text or widget, and "›". The whole row is one tap.
class NavRow : public Tappable {
  Q_OBJECT
public:
  NavRow(const QString& glyph, const QColor& colour, const QString& title, const QString& subtitle,
         const QString& trailing, std::function<void()> onTap, QWidget* extra = nullptr, int minHeight = 54,
         bool arrow = true, QWidget* parent = nullptr);
  QString title() const { return title_; }

private:
  QString title_;
};

// A capsule choice: filled with `colour` and white text when chosen, else the sunken fill and ink.
class ChoiceChip : public Tappable {
  Q_OBJECT
public:
  ChoiceChip(const QString& label, bool chosen, std::function<void()> onTap,
             std::optional<QColor> colour = {}, double fontSize = 12, QWidget* parent = nullptr);
  // The chosen chip's label: white, or brought toward black as far as a light fill needs.
  static QColor chosenLabel(const QColor& fill);
  bool chosen() const { return chosen_; }
  QString label() const { return label_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  bool chosen_;
  std::optional<QColor> colour_;
  double fontSize_;
};

// An on/off switch; a tap asks `onToggle` with the flipped value and shows whatever the
// owner sets afterwards.
class ToggleSwitch : public Tappable {
  Q_OBJECT
public:
  ToggleSwitch(bool on, std::function<void(bool)> onToggle, double scale = 1.0, QWidget* parent = nullptr);
  bool isOn() const { return on_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool on_;
  double scale_;
};

// A label in 10 px with letter spacing above a paper field.
QWidget* labelledField(const QString& label, design::TextController* controller, design::PaperFieldOptions o);
// Empty room of `height` (under a glowing button, so its glow is not cut by the card).
QWidget* room(int height);
// A view with a 1 px hairline above, for rows in a card separated by rules; `inset` from the left.
QWidget* ruled(QWidget* row, int inset = 0);

}  // namespace halvo::me
