#include "desktop/widgets/letters_home/unfold_transition.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>

#include "core/async/signal.h"
#include "design/box_shadow.h"
#include "design/dq.h"
#include "design/motion.h"

namespace halvo::desktop {

UnfoldTransition::UnfoldTransition(const QColor& color, QWidget* context)
    : QWidget(context ? context->window() : nullptr), color_(color) {
  setObjectName(QStringLiteral("UnfoldTransition"));
  if (parentWidget()) {
    setGeometry(parentWidget()->rect());
    parentWidget()->installEventFilter(this);
  }
  ctrl_.setDuration(kDurationMs);
  ctrl_.setStartValue(0.0);
  ctrl_.setEndValue(1.0);
  connect(&ctrl_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&ctrl_, &QVariantAnimation::finished, this, [this] {
    if (closed_) return;
    closed_ = true;
    hide();
    emit closed();
    deleteLater();
  });
  raise();
  show();
  setFocus();
  ctrl_.start();
}

double UnfoldTransition::scale() const {
  static const QEasingCurve curve = design::motion::cubic(0.175, 0.885, 0.32, 1.275);
  return curve.valueForProgress(ctrl_.currentValue().toDouble());
}

double UnfoldTransition::glow() const {
  static const QEasingCurve curve = design::motion::cubic(0.215, 0.61, 0.355, 1);
  return curve.valueForProgress(ctrl_.currentValue().toDouble());
}

double UnfoldTransition::fade() const { return std::min(1.0, ctrl_.currentValue().toDouble() / 0.55); }

bool UnfoldTransition::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void UnfoldTransition::mousePressEvent(QMouseEvent* event) {
  event->accept();  // the barrier does not close on a click
}

void UnfoldTransition::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::read(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0, 0, 0, int(255 * kBarrierOpacity)));
  const QPointF c(width() / 2.0, height() / 2.0 - 12);
  p.setOpacity(fade());
  p.translate(c);
  const double s = 0.75 + 0.25 * scale();
  p.scale(s, s);
  // The glow under the disc.
  const double glowR = 60 * glow();
  if (glowR > 0.5) {
    QRadialGradient g(QPointF(0, 0), glowR);
    QColor inner = color_;
    inner.setAlphaF(0.3f);
    QColor outer = color_;
    outer.setAlphaF(0);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), glowR, glowR);
  }
  const QRectF disc(-36, -36, 72, 72);
  QColor shadow = color_;
  shadow.setAlphaF(0.22f);
  design::paintBoxShadow(p, disc, 36, design::BoxShadow{shadow, {0, 6}, 24, 0});
  p.setBrush(pal.page);
  QColor border = color_;
  border.setAlphaF(0.45f);
  p.setPen(QPen(border, 1.4));
  p.drawEllipse(disc);
  QFont emoji = font();
  emoji.setPixelSize(30);
  p.setFont(emoji);
  p.setPen(pal.ink);
  p.drawText(disc, Qt::AlignCenter, QString::fromUtf8("🎐"));
  QFont label = font();
  label.setPixelSize(15);
  label.setBold(true);
  p.setFont(label);
  p.setPen(pal.ink);
  p.drawText(QRectF(-120, 36 + 16, 240, 24), Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8("拆开笺匣"));
}

Task<> showUnfold(QWidget* context, QColor color) {
  if (!context || !context->window()) co_return;
  auto* unfold = new UnfoldTransition(color, context);
  co_await awaitSignal(unfold, &UnfoldTransition::closed);
}

}  // namespace halvo::desktop
