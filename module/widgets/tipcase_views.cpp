#include "widgets/tipcase_views.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

#include "core/provider.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/ui_scale.h"
#include "services/auth_service.h"

namespace halvo::tipcase {

Api* apiOf(const QWidget* w) {
  AuthService* auth = Provider::of<AuthService>(w);
  return auth ? auth->api() : nullptr;
}

QString moruIdOf(const QWidget* w) {
  AuthService* auth = Provider::of<AuthService>(w);
  return auth ? auth->moruId() : QString();
}

design::PaperText* plainText(const QString& text, const design::TextStyle& style,
                             std::optional<design::PaletteRole> role, bool wrap) {
  auto* p = new design::PaperText(text, style);
  if (role) p->setRole(*role);
  p->setWrap(wrap);
  return p;
}

design::PaperText* tonedText(const QString& text, const design::TextStyle& style, bool wrap) {
  auto* p = new design::PaperText(text, style);
  p->setTone(style.colour);
  p->setWrap(wrap);
  return p;
}

QWidget* hRow(const QList<QWidget*>& items, int spacing) {
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* i : items) {
    if (i)
      l->addWidget(i);
    else
      l->addStretch(1);
  }
  return w;
}

QWidget* vColumn(const QList<QWidget*>& items, int spacing) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* i : items)
    if (i) l->addWidget(i);
  return w;
}

bool LetterPage::event(QEvent* event) {
  if (event->type() == design::DQ::changeEventType()) refresh();
  return QWidget::event(event);
}

void LetterPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  refresh();
  QPointer<LetterPage> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->firstShown();
  });
}

QScrollArea* clearScrollArea(QWidget* content) {
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (content) area->setWidget(content);
  clearScrollBackground(area);
  return area;
}

Tappable::Tappable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

void Tappable::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton && onTap_;
  if (!pressed_) QWidget::mousePressEvent(event);
}

void Tappable::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap && onTap_ && isEnabled()) {
    design::lightHaptic();
    auto run = onTap_;  // the tap may delete this widget
    run();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

Panel::Panel(double radius, std::optional<QColor> fill, QWidget* parent)
    : Tappable({}, parent), radius_(radius), fill_(fill) {}

void Panel::setFill(std::optional<QColor> fill) {
  fill_ = fill;
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(fill_ ? Qt::NoPen : QPen(pal.hairline, 1));
  p.setBrush(fill_.value_or(pal.card));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

IconButton::IconButton(IconKind kind, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), kind_(kind) {
  setFixedSize(kSize, kSize);
}

void IconButton::setKind(IconKind kind) {
  kind_ = kind;
  update();
}

void IconButton::setButtonEnabled(bool enabled) {
  setEnabled(enabled);
  update();
}

void IconButton::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor ink = pal.inkSoft;
  if (!isEnabled()) ink.setAlphaF(0.4f);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF c = QRectF(rect()).center();
  switch (kind_) {
    case IconKind::HeartOutline:
    case IconKind::HeartFilled: {
      QPainterPath heart(c + QPointF(0, 7));
      heart.cubicTo(c + QPointF(-9, 1), c + QPointF(-8, -8), c + QPointF(0, -3.5));
      heart.cubicTo(c + QPointF(8, -8), c + QPointF(9, 1), c + QPointF(0, 7));
      if (kind_ == IconKind::HeartFilled) {
        const QColor red(0xE5, 0x73, 0x73);
        p.setPen(QPen(red, 1.6));
        p.setBrush(red);
      }
      p.drawPath(heart);
      break;
    }
    case IconKind::Bubble: {
      QPainterPath b;
      b.addRoundedRect(QRectF(c + QPointF(-8, -7), QSizeF(16, 12)), 4, 4);
      p.drawPath(b);
      p.drawLine(c + QPointF(-3, 5), c + QPointF(-5, 9));
      break;
    }
    case IconKind::ListPlus:
      for (int i = 0; i < 3; ++i)
        p.drawLine(c + QPointF(-8, -6 + i * 5), c + QPointF(i == 2 ? -1 : 3, -6 + i * 5));
      p.drawLine(c + QPointF(5, 1), c + QPointF(5, 9));
      p.drawLine(c + QPointF(1, 5), c + QPointF(9, 5));
      break;
    case IconKind::Close:
      p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
      p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
      break;
  }
}

TabChip::TabChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label), selected_(selected) {
  setMinimumHeight(36);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TabChip::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  const QColor theme = pal.accent;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme);
  } else {
    p.setPen(QPen(pal.hairline, 1));
    p.setBrush(Qt::NoBrush);
  }
  p.drawRoundedRect(r, 18, 18);
  p.setFont(design::ts(pal.ink, 12, 600).font());
  p.setPen(selected_ ? selectedLabel(theme) : pal.inkSoft);
  p.drawText(r, Qt::AlignCenter, label_);
}

QColor TabChip::selectedLabel(const QColor& fill) { return design::readableOn(Qt::white, fill); }

Pill::Pill(const QString& label, const QColor& fill, const QColor& ink, std::function<void()> onTap,
           double height, QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label), fill_(fill), ink_(ink), height_(height) {
  setFixedHeight(int(height));
}

QColor Pill::labelInk(const design::DPalette& palette, const QColor& fill, const QColor& ink, double ratio) {
  // The pill's ground under its label: its own fill over whatever text lies on in the palette's
  // views (only the fill where that is opaque, only those grounds where the pill is outlined).
  QList<QColor> grounds = design::textGrounds(palette);
  for (QColor& g : grounds) g = design::over(fill, g);
  return design::readableOnAll(ink.alpha() < 255 ? design::over(ink, palette.page) : ink, grounds, ratio);
}

void Pill::setColours(const QColor& fill, const QColor& ink) {
  fill_ = fill;
  ink_ = ink;
  update();
}

QSize Pill::sizeHint() const {
  const QFontMetricsF fm(design::ts(ink_, 13, 500).font());
  return QSize(int(fm.horizontalAdvance(label_) + 32), int(height_));
}

void Pill::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor outline = ink_;
  if (!isEnabled()) outline.setAlphaF(0.45f);
  if (fill_.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
  } else {
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
  }
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const QFont font = design::ts(ink_, 13, 500).font();
  QColor ink = labelInk(design::DQ::of(this), fill_, ink_, design::textRatio(font));
  if (!isEnabled()) ink.setAlphaF(0.45f);
  p.setPen(ink);
  p.setFont(font);
  // Narrower than its label (a long option on a line of its own): the label ends in "…".
  const QString shown = QFontMetricsF(font).elidedText(label_, Qt::ElideRight, std::max(0.0, r.width() - 24));
  p.drawText(r, Qt::AlignCenter, shown);
}

}  // namespace halvo::tipcase
