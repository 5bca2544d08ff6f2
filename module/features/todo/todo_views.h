// Small views of the to-do pages: the square and round check boxes, the thin progress bar, a
// list row, and a choice chip.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "design/paper_text.h"
#include "features/tipcase/tipcase_views.h"
#include "features/todo/todo_ext.h"
#include "models/todo_item.h"

namespace halvo::todo {

// A check box: square with corners of 6 (the list) or round (the detail page).
class CheckMark : public tipcase::Tappable {
  Q_OBJECT
public:
  CheckMark(bool checked, bool round, const QColor& colour, std::function<void()> onTap,
            QWidget* parent = nullptr);
  bool checked() const { return checked_; }
  void setChecked(bool checked);
  void setColour(const QColor& colour);
  QSize sizeHint() const override { return QSize(22, 22); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool checked_;
  bool round_;
  QColor colour_;
};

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
