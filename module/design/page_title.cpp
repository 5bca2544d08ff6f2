#include "design/page_title.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "design/dq.h"
#include "design/readable_ink.h"
#include "design/route_host.h"

namespace halvo::design {

Kicker::Kicker(const QString& text, const QColor& colour, QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Kicker::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

TextStyle Kicker::style() const { return ts(colour_, 10, 700, false, 1.6); }

QSize Kicker::sizeHint() const {
  const QFontMetricsF fm(style().font());
  return QSize(int(std::ceil(kDot + kGap + fm.horizontalAdvance(text_))), int(std::ceil(fm.height())));
}

void Kicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour_);
  p.drawRoundedRect(QRectF(0, (height() - kDot) / 2, kDot, kDot), kDotRadius, kDotRadius);
  const QFont f = style().font();
  p.setFont(f);
  // The dot keeps the tone; the letters take it as far toward the ink as they must to read.
  p.setPen(toneText(DQ::of(this), colour_));
  const QFontMetricsF fm(f);
  p.drawText(QPointF(kDot + kGap, (height() - fm.height()) / 2 + fm.ascent()), text_);
}

SectionTitle::SectionTitle(const QString& text, QWidget* parent)
    : PaperText(text, ts(QColor(), 12, 700, false, 2), parent) {
  setRole(PaletteRole::InkSoft);
}

HeaderTapTarget::HeaderTapTarget(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void HeaderTapTarget::mousePressEvent(QMouseEvent* e) { e->accept(); }

void HeaderTapTarget::mouseReleaseEvent(QMouseEvent* e) {
  if (!rect().contains(e->position().toPoint())) return;
  lightHaptic();
  emit tapped();
}

BackButton::BackButton(QWidget* parent) : HeaderTapTarget(parent) { setFixedSize(int(kSize), int(kSize)); }

void BackButton::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.sunken);
  p.drawEllipse(QRectF(rect()));
  p.setFont(ts(pal.ink, 17.5).font());
  p.setPen(pal.ink);
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("←"));
}

ActionPill::ActionPill(const QString& text, QWidget* parent) : HeaderTapTarget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ActionPill::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

TextStyle ActionPill::style() const { return ts(QColor(), 12, 500); }

QSize ActionPill::sizeHint() const {
  const QFontMetricsF fm(style().font());
  return QSize(int(std::ceil(fm.horizontalAdvance(text_) + 24)), int(std::ceil(fm.height() + 12)));
}

void ActionPill::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.accentSoft);
  const double r = height() / 2.0;
  p.drawRoundedRect(QRectF(rect()), r, r);
  p.setFont(style().font());
  p.setPen(pal.accentText);
  p.drawText(rect(), Qt::AlignCenter, text_);
}

PageTitle::PageTitle(const QString& title, const QString& subtitle, bool showBack, const QString& actionText,
                     std::function<void()> onAction, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 8, 20, 0);
  column->setSpacing(0);
  auto* rowHost = new QWidget(this);
  rowHost->setFixedHeight(kRowHeight);
  auto* row = new QHBoxLayout(rowHost);
  row->setContentsMargins(0, 0, 0, 0);
  if (showBack) {
    back_ = new BackButton(rowHost);
    row->addWidget(back_, 0, Qt::AlignVCenter);
    connect(back_, &BackButton::tapped, this, [this] { popNearestRoute(this); });
  }
  row->addStretch(1);
  if (!actionText.isEmpty()) {
    pill_ = new ActionPill(actionText, rowHost);
    row->addWidget(pill_, 0, Qt::AlignVCenter);
    connect(pill_, &ActionPill::tapped, this, [onAction] {
      if (onAction) onAction();
    });
  }
  column->addWidget(rowHost);
  column->addSpacing(6);
  title_ = new PaperText(title, ts(QColor(), 26, 700, false, 0.4), this);
  title_->setRole(PaletteRole::InkStrong).setWrap(true);
  column->addWidget(title_);
  if (!subtitle.isEmpty()) {
    column->addSpacing(7);
    subtitle_ = new PaperText(subtitle, ts(QColor(), 12, 400, false, 0, 1.55), this);
    subtitle_->setRole(PaletteRole::InkSoft).setWrap(true);
    column->addWidget(subtitle_);
  }
}

void PageTitle::showEvent(QShowEvent* event) {
  showBackWhenPoppable(back_);
  QWidget::showEvent(event);
}

}  // namespace halvo::design
