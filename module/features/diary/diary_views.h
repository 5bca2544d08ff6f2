// Small views of the diary pages: the mood chip and a timeline row. The hairline, the picture
// thumbnail and the helper that empties a container, which other records pages use too, are in
// widgets/record_views.h.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "features/diary/diary_records.h"
#include "widgets/record_views.h"
#include "widgets/tipcase_views.h"

namespace halvo::diary {

// A pill with a 7 px dot and a label; filled with the diary tone when selected.
class MoodChip : public tipcase::Tappable {
  Q_OBJECT
public:
  MoodChip(const MoodOption& option, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  // The selected chip's label and dot on the diary's colour: white, or brought toward black as far
  // as that colour needs (white read at 2.5:1 on it).
  static QColor selectedInk();
  bool selected() const { return selected_; }
  QString label() const { return option_.label; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  MoodOption option_;
  bool selected_;
};

// One timeline row: the mood dot and time at the left, title and text (or word count) at the right.
QWidget* timelineRow(const DiaryItem& item, std::function<void()> onTap);

}  // namespace halvo::diary
