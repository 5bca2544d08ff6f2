// Small views of the to-do pages: the square and round check boxes, the thin progress bar, a
// list row, and a choice chip.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "design/palette.h"
#include "design/paper_text.h"
#include "features/todo/todo_ext.h"
#include "models/todo_item.h"
#include "widgets/record_views.h"
#include "widgets/tipcase_views.h"

namespace halvo::todo {

// A 6 px bar filled to `ratio` (0..1) with a colour's gradient over a track (an invalid track
// colour: the palette's strong ink, faint).
class ThinProgress : public QWidget {
  Q_OBJECT
public:
  ThinProgress(double ratio, const QColor& colour, const QColor& track, QWidget* parent = nullptr);
  double ratio() const { return ratio_; }
  void setRatio(double ratio);
  QSize sizeHint() const override { return QSize(120, 6); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double ratio_;
  QColor colour_;
  QColor track_;
};

// A pill chip: tinted when selected, sunken otherwise.
class ChoiceChip : public tipcase::Tappable {
  Q_OBJECT
public:
  ChoiceChip(const QString& label, bool selected, const QColor& colour, std::function<void()> onTap,
             QWidget* parent = nullptr);
  // The selected chip: its colour's tint, the label its colour brought toward the ink as far as it
  // must to read on the tint over a card and over the page.
  static QColor tint(const QColor& colour);
  static QColor selectedLabel(const QColor& colour, const design::DPalette& pal);
  bool selected() const { return selected_; }
  QString label() const { return label_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  bool selected_;
  QColor colour_;
};

// Plain text with a line through it while struck (a done to-do or step).
class StruckText : public design::PaperText {
  Q_OBJECT
public:
  StruckText(const QString& text, const design::TextStyle& style, bool struck, QWidget* parent = nullptr);
  bool struck() const { return struck_; }
  void setStruck(bool struck);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool struck_;
};

// The info line of a list row: deadline, group, steps and focus, each only when present.
QStringList rowInfoParts(const TodoItem& item, const TodoExt& ext);

// One row of the list: check box, title with its info line, and the remove mark.
QWidget* todoRow(const TodoItem& item, const TodoExt& ext, std::function<void()> onToggle,
                 std::function<void()> onOpen, std::function<void()> onRemove);

}  // namespace halvo::todo
