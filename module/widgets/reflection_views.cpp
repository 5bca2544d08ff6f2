#include "widgets/reflection_views.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "design/dq.h"
#include "design/readable_ink.h"
#include "design/text_look.h"
#include "design/ui_scale.h"

namespace halvo::reflection {

namespace {
design::TextStyle markStyle(const QColor& c, int size) { return design::ts(c, std::max(10, size / 2), 700); }
design::TextStyle chipStyle(const QColor& c) { return design::ts(c, 12, 500); }
}  // namespace

Badge::Badge(const QString& mark, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent), mark_(mark), colour_(colour) {
  setFixedSize(size, size);
}

void Badge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const double r = std::max(2.0, width() * 0.3);
  path.addRoundedRect(QRectF(rect()), r, r);
  if (mark_.isEmpty()) {
    p.fillPath(path, colour_);
    return;
  }
  QColor fill = colour_;
  fill.setAlphaF(0.14f);
  p.fillPath(path, fill);
  const QFont font = markStyle(colour_, width()).font();
  // The mark in the badge's colour, moved toward the ink as far as it must to read on its tint.
  p.setPen(design::toneText(design::DQ::of(this), colour_, 0.14, design::textRatio(font)));
  p.setFont(font);
  p.drawText(rect(), Qt::AlignCenter, mark_);
}

RoundedBox::RoundedBox(QWidget* child, std::optional<QColor> fill, double radius, QMargins padding,
                       QWidget* parent)
    : QWidget(parent), fill_(fill), radius_(radius) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(padding);
  l->addWidget(child);
}

void RoundedBox::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  p.fillPath(path, fill_.value_or(pal.card));
  if (!fill_) {
    p.setPen(QPen(pal.border, 1));
    p.drawPath(path);
  }
}

Chip::Chip(const QString& text, const QColor& colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
  design::fixToHint(this);
}

QSize Chip::sizeHint() const {
  const QFontMetrics fm(chipStyle(colour_).font());
  return QSize(fm.horizontalAdvance(text_) + 22, 26);
}

void Chip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = colour_;
  fill.setAlphaF(0.10f);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  p.fillPath(path, fill);
  p.setPen(design::toneText(design::DQ::of(this), colour_, 0.10));
  p.setFont(chipStyle(colour_).font());
  p.drawText(rect(), Qt::AlignCenter, text_);
}

ChipFlow::ChipFlow(const QList<QWidget*>& chips, int gap, QWidget* parent)
    : QWidget(parent), chips_(chips), gap_(gap) {
  for (QWidget* c : chips_) c->setParent(this);
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
  sp.setHeightForWidth(true);
  setSizePolicy(sp);
}

QSize ChipFlow::sizeHint() const {
  int w = 0;
  for (QWidget* c : chips_) w += c->sizeHint().width() + gap_;
  return QSize(std::min(w, 400), place(400, false));
}

void ChipFlow::resizeEvent(QResizeEvent*) { place(width(), true); }

int ChipFlow::place(int width, bool move) const {
  int x = 0, y = 0, rowH = 0;
  for (QWidget* c : chips_) {
    const QSize s = c->sizeHint();
    if (x > 0 && x + s.width() > width) {
      x = 0;
      y += rowH + gap_;
      rowH = 0;
    }
    if (move) c->setGeometry(x, y, s.width(), s.height());
    x += s.width() + gap_;
    rowH = std::max(rowH, s.height());
  }
  return y + rowH;
}

}  // namespace halvo::reflection
