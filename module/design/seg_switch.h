// The paper kit's segmented switch. It keeps no selection of its own: a tap reports the
// segment (also the selected one) and the caller sets the new index, which slides the thumb
// with a slight overshoot.
#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "design/palette.h"

namespace halvo::design {

class SegSwitch : public QWidget {
  Q_OBJECT
public:
  static constexpr double kSegmentWidth = 76;  // per label when the width is not bounded
  static constexpr double kPadding = 3;
  static constexpr double kTrackRadius = 16;
  static constexpr double kThumbRadius = 13;
  static constexpr int kSlideMs = 240;

  // What a label lies on: the track (the thumb over it when selected) over the page, a card or a
  // sunken field; and the label's colour, its ink role moved just far enough to read on all of them.
  static QList<QColor> labelGrounds(const DPalette& palette, bool selected);
  static QColor labelInk(const DPalette& palette, bool selected);

  SegSwitch(const QStringList& labels, int index, std::function<void(int)> onChanged, double height = 32,
            QWidget* parent = nullptr);

  void setIndex(int index);
  int index() const { return index_; }
  // Left edge of the thumb inside the track's padding, as currently drawn.
  double thumbX() const { return thumbX_; }
  double targetThumbX() const;
  QRectF segmentRect(int position) const;
  QVariantAnimation* slideAnimation() { return &anim_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  int segmentAt(const QPointF& pos) const;

  QStringList labels_;
  int index_;
  std::function<void(int)> onChanged_;
  double height_;
  double thumbX_ = 0;
  QVariantAnimation anim_;
  int pressedSegment_ = -1;
};

}  // namespace halvo::design
