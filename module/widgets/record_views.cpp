#include "widgets/record_views.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "design/dq.h"

namespace halvo::diary {

ShotThumb::ShotThumb(const QImage& image, int size, double radius, QWidget* parent)
    : QWidget(parent), image_(image), radius_(radius) {
  setFixedSize(size, size);
}

void ShotThumb::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), radius_, radius_);
  p.setClipPath(clip);
  if (image_.isNull())
    p.fillRect(rect(), design::DQ::of(this).sunken);
  else
    p.drawImage(rect(), image_);
}

namespace {

// A line in the hairline colour of the current palette.
class Hairline : public QWidget {
public:
  Hairline() { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), design::DQ::of(this).hairline);
  }
};

}  // namespace

QWidget* hairline() { return new Hairline; }

void clearLayout(QLayout* layout) {
  if (!layout) return;
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    delete item;
  }
}

}  // namespace halvo::diary

namespace halvo::todo {

CheckMark::CheckMark(bool checked, bool round, const QColor& colour, std::function<void()> onTap,
                     QWidget* parent)
    : Tappable(std::move(onTap), parent), checked_(checked), round_(round), colour_(colour) {
  setFixedSize(22, 22);
  setObjectName(QStringLiteral("checkMark"));
}

void CheckMark::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  update();
}

void CheckMark::setColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void CheckMark::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  const double r = round_ ? box.width() / 2 : 6;
  p.setPen(QPen(checked_ ? colour_ : pal.inkFaint, 1.5));
  p.setBrush(checked_ ? colour_ : pal.card);
  p.drawRoundedRect(box, r, r);
  if (!checked_) return;
  QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(tick);
  p.setBrush(Qt::NoBrush);
  const double w = box.width();
  QPolygonF mark;
  mark << box.topLeft() + QPointF(w * 0.26, w * 0.52) << box.topLeft() + QPointF(w * 0.43, w * 0.68)
       << box.topLeft() + QPointF(w * 0.74, w * 0.34);
  p.drawPolyline(mark);
}

}  // namespace halvo::todo
