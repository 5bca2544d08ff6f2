#include "desktop/widgets/letters_home/home_views.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "design/dq.h"
#include "design/paper_text.h"
#include "design/text_look.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"

namespace halvo::desktop {

QRect middleOf(const QLayoutItem* item) {
  // Centred in its cell as the layout centres a view aligned to the middle.
  const QRect cell = item->geometry();
  const QSize size = item->sizeHint();
  return QRect(cell.x(), cell.y() + (cell.height() - size.height()) / 2, size.width(), size.height());
}

void paintMark(QWidget* on, const ButtonMark& mark, const QRect& box) {
  QPainter m(on);
  m.setClipRect(box);
  m.translate(box.topLeft());
  mark.paint(m);
}

void paintLine(QPainter& p, const QRect& box, const QString& text, const design::TextStyle& style,
               const QColor& colour, bool elide) {
  const QFont font = style.font();
  const QFontMetricsF fm(font);
  QString line = text;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (elide && box.width() > 0 && fm.horizontalAdvance(line) > box.width())
    line = fm.elidedText(line, Qt::ElideRight, box.width());
  const double advance = style.lineAdvance();
  const double top = box.y() + (box.height() - advance) / 2 + (advance - fm.height()) / 2;
  p.setFont(font);
  p.setPen(colour);
  p.drawText(QPointF(box.x(), top + fm.ascent()), line);
}

DrawnCell* DrawnCell::line(const design::TextStyle& style) {
  auto* cell = new DrawnCell(QSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  cell->measure_ = [style] { return QSize(0, static_cast<int>(std::ceil(style.lineAdvance()))); };
  return cell;
}

DrawnCell* DrawnCell::text(const QString& text, const design::TextStyle& style) {
  auto* cell = new DrawnCell(QSize());
  cell->fixedWidth_ = true;
  cell->measure_ = [text, style] {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetricsF fm(style.font());
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(line))) + 1,
                 static_cast<int>(std::ceil(style.lineAdvance())));
  };
  return cell;
}

void DrawnCell::remeasure() const {
  if (!measure_ || (measuredAt_ == design::TextLook::count() && minimum_.isValid())) return;
  measuredAt_ = design::TextLook::count();
  minimum_ = measure_();
  if (fixedWidth_) maximum_ = minimum_;
}

QSize DrawnCell::minimumSize() const {
  remeasure();
  return minimum_;
}

QSize DrawnCell::maximumSize() const {
  remeasure();
  return maximum_;
}

ProgressLine::ProgressLine(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setFixedHeight(2);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  anim_.setStartValue(0.0);
  anim_.setEndValue(1.0);
  anim_.setDuration(1400);
  anim_.setLoopCount(-1);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressLine::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (anim_.state() == QAbstractAnimation::Paused) {
    anim_.resume();
  } else {
    anim_.start();
  }
}

void ProgressLine::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (anim_.state() == QAbstractAnimation::Running) anim_.pause();
}

void ProgressLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor track = colour_;
  track.setAlphaF(0.18f);
  p.fillRect(rect(), track);
  const double t = anim_.currentValue().toDouble();
  const double w = width();
  const double segment = w * 0.35;
  const double x = -segment + t * (w + segment);
  p.fillRect(QRectF(x, 0, segment, height()), colour_);
}

SpinRing::SpinRing(const QColor& colour, double size, double stroke, QWidget* parent)
    : QWidget(parent), colour_(colour), stroke_(stroke) {
  setFixedSize(int(size), int(size));
  anim_.setStartValue(0.0);
  anim_.setEndValue(360.0);
  anim_.setDuration(1000);
  anim_.setLoopCount(-1);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void SpinRing::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (anim_.state() == QAbstractAnimation::Paused) {
    anim_.resume();
  } else {
    anim_.start();
  }
}

void SpinRing::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (anim_.state() == QAbstractAnimation::Running) anim_.pause();
}

void SpinRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour_, stroke_, Qt::SolidLine, Qt::RoundCap));
  const QRectF r = QRectF(rect()).adjusted(stroke_, stroke_, -stroke_, -stroke_);
  p.drawArc(r, int(-anim_.currentValue().toDouble() * 16), 270 * 16);
}

ValueBar::ValueBar(double value, const QColor& colour, QWidget* parent)
    : QWidget(parent), value_(std::clamp(value, 0.0, 1.0)), colour_(colour) {
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ValueBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double h = height();
  QColor track = design::DQ::of(this).ink;
  track.setAlphaF(0.07f);
  p.setBrush(track);
  p.drawRoundedRect(QRectF(rect()), h / 2, h / 2);
  p.setBrush(colour_);
  p.drawRoundedRect(QRectF(0, 0, std::max(h, width() * value_), h), h / 2, h / 2);
}

HomeButton::HomeButton(Kind kind, const QString& label, const QColor& colour, std::function<void()> onTap,
                       QWidget* leading, QWidget* parent)
    : HomeButton(kind, label, colour, std::move(onTap), ButtonMark{}, leading, parent) {}

HomeButton::HomeButton(Kind kind, const QString& label, const QColor& colour, std::function<void()> onTap,
                       ButtonMark mark, QWidget* parent)
    : HomeButton(kind, label, colour, std::move(onTap), std::move(mark), nullptr, parent) {}

HomeButton::HomeButton(Kind kind, const QString& label, const QColor& colour, std::function<void()> onTap,
                       ButtonMark mark, QWidget* leading, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      label_(label),
      colour_(colour),
      onTap_(std::move(onTap)),
      mark_(std::move(mark)) {
  setObjectName(QStringLiteral("HomeButton"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kind == Kind::Text ? 6 : 14, 6, kind == Kind::Text ? 6 : 14, 6);
  row->setSpacing(6);
  row->addStretch(1);
  if (leading) row->addWidget(leading, 0, Qt::AlignVCenter);
  if (mark_) {
    // Drawn by the button too, in the place the mark's own view would take.
    markItem_ = new DrawnCell(QSize(mark_.side, mark_.side));
    row->addItem(markItem_);
  }
  const QColor ink = kind == Kind::Filled ? QColor(Qt::white) : colour;
  // The button draws its label itself, in the place a one-line text of the label would take: a
  // page holds many of these, and a widget per label costs its first frame a widget each.
  labelStyle_ = design::ts(ink, 13, kind == Kind::Text ? 500 : 600);
  labelItem_ = DrawnCell::text(label, labelStyle_);
  row->addItem(labelItem_);
  row->addStretch(1);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  design::onTextLook(this);
  setAccessibleName(label);
}

ButtonMark glazeButtonMark(GlyphId glyph, const QColor& colour, double size, bool active, bool dark) {
  const int side = static_cast<int>(std::ceil(size));
  const GlazePainter glaze{glyph, colour, active, false, dark};
  return ButtonMark{side, [glaze, side](QPainter& p) { glaze.paint(p, side); }};
}

QRect HomeButton::labelRect() const { return middleOf(labelItem_); }

QRect HomeButton::markRect() const { return markItem_ ? middleOf(markItem_) : QRect(); }

void HomeButton::setMinimum(QSize size, double radius) {
  setMinimumSize(size);
  radius_ = radius;
}

void HomeButton::followRole(design::PaletteRole role) {
  role_ = role;
  update();
}

void HomeButton::setButtonEnabled(bool enabled) {
  enabled_ = enabled;
  // An inactive button is a disabled widget too: keyboard focus, accessibility and whatever reads
  // the widgets know it cannot be used.
  setEnabled(enabled);
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (enabled) {
    setGraphicsEffect(nullptr);
  } else {
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.5);
    setGraphicsEffect(effect);
  }
  update();
}

void HomeButton::click() {
  if (enabled_ && onTap_) onTap_();
}

QColor opaquePage(const design::DPalette& pal) {
  return pal.page.alpha() == 255 ? pal.page : design::DPalette(pal.dark, pal.accent).page;
}

void HomeButton::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  if (role_) colour_ = pal.textRole(*role_);
  // The label reads on what it lies on: on the button's own colour (white, or brought toward black
  // as far as a light colour needs), else the colour itself on the card or page under the button.
  QColor ink = design::readableOn(Qt::white, colour_);
  if (kind_ != Kind::Filled) {
    ink = colour_;
    for (const QColor& ground : {opaquePage(pal), pal.card}) ink = design::readableOn(ink, ground);
  }
  labelStyle_.colour = ink;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = Qt::transparent;
  QPen pen = Qt::NoPen;
  switch (kind_) {
    case Kind::Filled:
      fill = pressed_ ? colour_.darker(112) : hovered_ ? colour_.lighter(106) : colour_;
      break;
    case Kind::Outlined: {
      QColor border = colour_;
      border.setAlphaF(0.45f);
      pen = QPen(border, 1);
      fill = colour_;
      fill.setAlphaF(pressed_ ? 0.14f : hovered_ ? 0.08f : 0.0f);
      break;
    }
    case Kind::Text:
      fill = colour_;
      fill.setAlphaF(pressed_ ? 0.14f : hovered_ ? 0.08f : 0.0f);
      break;
  }
  p.setPen(pen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius_, radius_);
  if (markItem_) {
    p.end();
    paintMark(this, mark_, markRect());
    p.begin(this);
    p.setRenderHint(QPainter::TextAntialiasing);
  }
  if (!label_.isEmpty()) paintLine(p, labelRect(), label_, labelStyle_, labelStyle_.colour, false);
}

void HomeButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !enabled_) return;
  pressed_ = true;
  update();
}

void HomeButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool was = pressed_;
  pressed_ = false;
  update();
  if (was && rect().contains(event->position().toPoint())) {
    // The tap may rebuild the view that holds this button.
    QPointer<HomeButton> self(this);
    click();
    if (self) self->update();
  }
}

void HomeButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void HomeButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

}  // namespace halvo::desktop
