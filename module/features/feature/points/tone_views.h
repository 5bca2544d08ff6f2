// Small paper views the points, mall, activity, form and information pages share: a kicker row
// with a note at its right, a centred footer line, rows divided by hairlines, a tappable row
// with "›", a square dot, a selectable chip and a round mark with one character.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "widgets/tipcase_views.h"

namespace halvo::design {
class PaperText;
}

namespace halvo::feature {

// A selection haptic, then the page of `route` on the navigator that holds `from`; nothing is
// awaited.
void openNamed(QWidget* from, const QString& route);
// A kicker in `tone` at the left and `note` (10 px, faint) at the right.
QWidget* kickerRow(const QString& kicker, const QColor& tone, const QString& note = QString());
// A centred small line in faint ink.
design::PaperText* footerLine(const QString& text, double size = 12);
// Rows one under the other, a 1 px hairline between consecutive ones.
QWidget* dividedRows(const QList<QWidget*>& rows);
// `child` with `top` px above and `bottom` px below it (room for a glow under a button).
QWidget* spaced(QWidget* child, int top, int bottom = 0);
// `child` with at least `minHeight` and `vertical` space above and below.
QWidget* paddedRow(QWidget* child, int minHeight, int vertical);

// A filled rounded square.
class ToneDot : public QWidget {
  Q_OBJECT
public:
  ToneDot(const QColor& colour, int size, double radius, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colour_;
  double radius_;
};

// A row that opens something: the label at the left, "›" at the right; the whole row reacts.
class LinkRow : public tipcase::Tappable {
  Q_OBJECT
public:
  LinkRow(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
  QString label() const { return label_; }

private:
  QString label_;
};

// One choice of a form: filled with the tone at 12 % and in the tone when selected, on the
// sunken colour in soft ink otherwise.
class ChoiceChip : public tipcase::Tappable {
  Q_OBJECT
public:
  ChoiceChip(const QString& label, const QColor& tone, bool selected, std::function<void()> onTap,
             QWidget* parent = nullptr);
  QString label() const { return label_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  QColor tone_;
  bool selected_;
};

// A circle (or rounded square) filled with the tone at `fillAlpha` and ringed with it at
// `ringAlpha`, holding one short text in the tone.
class ToneMark : public QWidget {
  Q_OBJECT
public:
  ToneMark(const QString& text, const QColor& tone, int size, double radius, double textSize, int weight,
           QString fillAlpha, QString ringAlpha = QString(), QWidget* parent = nullptr);
  QString text() const { return text_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  QColor tone_;
  double radius_;
  double textSize_;
  int weight_;
  QString fillAlpha_;
  QString ringAlpha_;
};

}  // namespace halvo::feature
