// Small views of the diary pages: the mood chip, a timeline row, a vault row and a hairline,
// and the helper that empties a container before it is filled again.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

#include "features/diary/diary_records.h"
#include "features/tipcase/tipcase_views.h"

class QLayout;

namespace halvo::diary {

// A pill with a 7 px dot and a label; filled with the diary tone when selected.
class MoodChip : public tipcase::Tappable {
  Q_OBJECT
public:
  MoodChip(const MoodOption& option, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  bool selected() const { return selected_; }
  QString label() const { return option_.label; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  MoodOption option_;
  bool selected_;
};

// A picture of a fixed square size with rounded corners, or a block in the sunken colour when
// there is none (a screenshot's thumbnail).
class ShotThumb : public QWidget {
public:
  ShotThumb(const QImage& image, int size, double radius, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage image_;
  double radius_;
};

// One timeline row: the mood dot and time at the left, title and text (or word count) at the right.
QWidget* timelineRow(const DiaryItem& item, std::function<void()> onTap);
// A 1 px line in the palette's hairline colour.
QWidget* hairline();
// Removes and deletes (later) every item of a layout.
void clearLayout(QLayout* layout);

}  // namespace halvo::diary
