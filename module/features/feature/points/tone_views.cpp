#include "features/feature/points/tone_views.h"

#include <QFontMetricsF>
#include <QHBoxLayout>

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/navigator.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/page_title.h"
#include "design/readable_ink.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

void openNamed(QWidget* from, const QString& route) {
  design::lightHaptic();
  if (Navigator* nav = Navigator::of(from)) nav->pushNamed(route);
}

QWidget* kickerRow(const QString& kicker, const QColor& tone, const QString& note) {
  QList<QWidget*> items{new design::Kicker(kicker, tone), nullptr};
  if (!note.isEmpty()) items << plainText(note, ts(QColor(), 10), PaletteRole::InkFaint, false);
  return tipcase::hRow(items);
}

design::PaperText* footerLine(const QString& text, double size) {
  auto* t = plainText(text, ts(QColor(), size), PaletteRole::InkFaint);
  t->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  return t;
}

QWidget* dividedRows(const QList<QWidget*>& rows) {
  QList<QWidget*> items;
  for (QWidget* row : rows) {
    if (!items.isEmpty()) items << reflection::hairline();
    items << row;
  }
  return tipcase::vColumn(items, 0);
}

QWidget* spaced(QWidget* child, int top, int bottom) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, top, 0, bottom);
  l->addWidget(child);
  return w;
}

QWidget* paddedRow(QWidget* child, int minHeight, int vertical) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, vertical, 0, vertical);
  l->setSpacing(0);
  l->addWidget(child);
  w->setMinimumHeight(minHeight);
  return w;
}

ToneDot::ToneDot(const QColor& colour, int size, double radius, QWidget* parent)
    : QWidget(parent), colour_(colour), radius_(radius) {
  setFixedSize(size, size);
}

void ToneDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour_);
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

LinkRow::LinkRow(const QString& label, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(52);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 8, 0, 8);
  l->addWidget(plainText(label, ts(QColor(), 14), PaletteRole::Ink, false), 1);
  l->addWidget(plainText(u("›"), ts(QColor(), 16), PaletteRole::InkFaint, false));
}

ChoiceChip::ChoiceChip(const QString& label, const QColor& tone, bool selected, std::function<void()> onTap,
                       QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label), tone_(tone), selected_(selected) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoiceChip::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  updateGeometry();
  update();
}

QSize ChoiceChip::sizeHint() const {
  const QFontMetricsF fm(ts(QColor(), 12, selected_ ? 500 : 400).font());
  return QSize(int(std::ceil(fm.horizontalAdvance(label_))) + 24, int(std::ceil(fm.height())) + 16);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The chosen chip stands apart from the others at a glance: a stronger tint with a ring in the
  // tone and bold text in the tone as far as it reads there (a light tone such as the harbour's
  // was hard to tell from the grey chips beside it).
  const QColor fill =
      selected_ ? design::over(design::withAlpha(tone_, QStringLiteral("2E")), pal.card) : pal.sunken;
  const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
  p.setPen(selected_ ? QPen(tone_, 1.2) : QPen(Qt::NoPen));
  p.setBrush(fill);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  p.setPen(selected_ ? design::readableOn(tone_, fill) : pal.inkSoft);
  p.setFont(ts(QColor(), 12, selected_ ? 600 : 400).font());
  p.drawText(box, Qt::AlignCenter, label_);
}

ToneMark::ToneMark(const QString& text, const QColor& tone, int size, double radius, double textSize,
                   int weight, QString fillAlpha, QString ringAlpha, QWidget* parent)
    : QWidget(parent),
      text_(text),
      tone_(tone),
      radius_(radius),
      textSize_(textSize),
      weight_(weight),
      fillAlpha_(std::move(fillAlpha)),
      ringAlpha_(std::move(ringAlpha)) {
  setFixedSize(size, size);
}

void ToneMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(design::withAlpha(tone_, fillAlpha_));
  if (ringAlpha_.isEmpty())
    p.setPen(Qt::NoPen);
  else
    p.setPen(QPen(design::withAlpha(tone_, ringAlpha_), 1));
  p.drawRoundedRect(box, radius_, radius_);
  const QFont font = ts(QColor(), textSize_, weight_).font();
  p.setPen(design::toneText(design::DQ::of(this), tone_, design::withAlpha(tone_, fillAlpha_).alphaF(),
                            design::textRatio(font)));
  p.setFont(font);
  p.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace halvo::feature
