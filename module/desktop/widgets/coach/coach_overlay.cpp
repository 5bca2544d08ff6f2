#include "desktop/widgets/coach/coach_overlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

#include "core/platform/clock.h"
#include "desktop/widgets/desktop_guide.h"

namespace halvo::desktop {

namespace {

constexpr double kPi = 3.14159265358979323846;

QFont pixelFont(const QFont& base, double px, QFont::Weight weight) {
  QFont f = base;
  f.setPixelSize(static_cast<int>(std::lround(px)));
  f.setWeight(weight);
  return f;
}

const QString& nextLabel(bool last) {
  static const QString next = QStringLiteral("下一步"), done = QStringLiteral("完成");
  return last ? done : next;
}

}  // namespace

void HolePainter::paint(QPainter& p, QSizeF size) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath dim;
  dim.setFillRule(Qt::OddEvenFill);
  dim.addRect(QRectF(QPointF(0, 0), size));
  const QColor shade(0, 0, 0, 153);
  if (!rect) {
    p.fillPath(dim, shade);
    p.restore();
    return;
  }
  QPainterPath hole;
  if (round) {
    hole.addEllipse(*rect);
  } else {
    hole.addRoundedRect(*rect, 12, 12);
  }
  dim.addPath(hole);
  p.fillPath(dim, shade);
  p.strokePath(hole, QPen(Qt::white, 2));
  const double e = 1 + 0.05 * std::sin(2 * kPi * beat);
  QPainterPath ring;
  if (round) {
    ring.addEllipse(rect->center(), rect->width() * 1.16 * e / 2, rect->height() * 1.16 * e / 2);
  } else {
    ring.addRoundedRect(rect->adjusted(-9 * e, -9 * e, 9 * e, 9 * e), 16, 16);
  }
  p.strokePath(ring, QPen(QColor(255, 255, 255, 204), 2.4));
  p.restore();
}

CoachOverlay::CoachOverlay(DesktopGuide* guide, std::function<void(int)> onTarget, Clock* clock,
                           QWidget* parent)
    : QWidget(parent),
      guide_(guide),
      onTarget_(std::move(onTarget)),
      clock_(clock ? clock : Clock::system()) {
  setObjectName(QStringLiteral("CoachOverlay"));
  // It dims the window beneath on purpose and catches every tap, as a modal barrier (the gallery's
  // contrast measure holds what it covers to no bound).
  setProperty("modalLayer", true);
  setCursor(Qt::ArrowCursor);
  beatStartMs_ = clock_->nowMs();
  if (guide_) connect(guide_, &DesktopGuide::changed, this, [this] { follow(); });
  follow();
}

CoachOverlay::~CoachOverlay() = default;

void CoachOverlay::setPageShown(std::function<bool(const QString&)> pageShown) {
  pageShown_ = std::move(pageShown);
  follow();
}

void CoachOverlay::follow() {
  const auto step = guide_ ? guide_->currentStep() : std::nullopt;
  const bool fullPhase = guide_ && guide_->active() && guide_->phase() == GuidePhase::Full && step;
  // A step never points into a page that is not on screen: it waits for it (the letters page
  // brought by Ctrl+Alt+J, a module chosen with Ctrl+K, a page pushed over the home).
  waiting_ = fullPhase && pageShown_ && !pageShown_(step->page);
  const bool shown = fullPhase && !waiting_;
  // Coming out of a wait, the hole is measured where the page stands now, not where it stood
  // when the step was last shown (and the next frame measures it again).
  if (shown && isHidden()) rect_ = rectOf(step->target, this);
  setVisible(shown);
  if (shown) {
    raise();
    remeasureIfNeeded();
  }
  update();
}

double CoachOverlay::bubbleTop(const QRectF& target, double height) {
  const double above = target.top() - kBubbleHeight - 14;
  if (above > 36) return above;
  const double below = target.bottom() + 14;
  if (below + kBubbleHeight < height) return below;
  return (height - kBubbleHeight) / 2;
}

bool CoachOverlay::hitsTarget(const QRectF& target, QPointF at) {
  return target.adjusted(-kTargetSlop, -kTargetSlop, kTargetSlop, kTargetSlop).contains(at);
}

std::optional<QRectF> CoachOverlay::rectOf(std::optional<GuideKey> key, const QWidget* overlay) {
  if (!key || !overlay) return std::nullopt;
  const QWidget* target = guideTarget(*key);
  if (!target || !target->isVisible() || target->width() <= 0 || target->height() <= 0) return std::nullopt;
  if (target->window() != overlay->window()) return std::nullopt;
  // Shown but wholly outside what its parents let show (scrolled away): not on screen either.
  const QWidget* window = target->window();
  QRect seen(target->mapTo(window, QPoint(0, 0)), target->size());
  for (const QWidget* p = target->parentWidget(); p && p != window; p = p->parentWidget())
    seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
  if (seen.isEmpty()) return std::nullopt;
  const QPoint topLeft =
      target->mapTo(target->window(), QPoint(0, 0)) - overlay->mapTo(overlay->window(), QPoint(0, 0));
  return QRectF(topLeft, QSizeF(target->size()));
}

void CoachOverlay::remeasureIfNeeded() {
  const auto step = guide_ ? guide_->currentStep() : std::nullopt;
  const std::optional<GuideKey> key = step ? std::optional<GuideKey>(step->target) : std::nullopt;
  if (measuredOnce_ && key == measuredKey_) return;
  measuredOnce_ = true;
  measuredKey_ = key;
  measure(false);
}

void CoachOverlay::measure(bool retry) {
  QPointer<CoachOverlay> self(this);
  // After the next frame: the target has been laid out by then.
  QTimer::singleShot(0, this, [self, retry] {
    if (!self || !self->isVisible()) return;
    const auto step = self->guide_ ? self->guide_->currentStep() : std::nullopt;
    const auto r = rectOf(step ? std::optional<GuideKey>(step->target) : std::nullopt, self);
    if (r || retry) {
      self->rect_ = r;
      self->update();
      return;
    }
    self->measure(true);
  });
}

QRectF CoachOverlay::skipRect() const {
  const QFont f = pixelFont(font(), 12, QFont::Normal);
  const double w = QFontMetricsF(f).horizontalAdvance(QStringLiteral("跳过")) + 24;
  // The bottom-right corner: at the top right it lay over the page bar's own buttons (the
  // letters home's refresh); no step points there.
  return {width() - 14 - w, height() - 14.0 - 30, w, 30};
}

QRectF CoachOverlay::bubbleRect() const {
  if (!rect_) return {};
  return {0, bubbleTop(*rect_, height()), static_cast<double>(width()), kBubbleHeight};
}

QRectF CoachOverlay::linkRect() const {
  if (!rect_ || !guide_) return {};
  const auto step = guide_->currentStep();
  if (!step) return {};
  const QFont caption = pixelFont(font(), 13.5, QFont::DemiBold);
  const QFont link = pixelFont(font(), 12.5, QFont::Bold);
  const bool last = guide_->step() == guide_->stepCount() - 1;
  const double cw = QFontMetricsF(caption).horizontalAdvance(step->text);
  const double lw = QFontMetricsF(link).horizontalAdvance(nextLabel(last));
  const double pillW = 14 + cw + 12 + lw + 14;
  const QRectF b = bubbleRect();
  const double pillTop = b.top() + 26 + 7;
  const double pillLeft = b.center().x() - pillW / 2;
  return {pillLeft + 14 + cw + 12 - 4, pillTop, lw + 8 + 14, 34};
}

double CoachOverlay::beatValue() const {
  const qint64 t = clock_->nowMs() - beatStartMs_;
  return static_cast<double>(t % kBeatMs) / kBeatMs;
}

void CoachOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A measure asked for while hidden found nothing: measure again now that the overlay shows.
  measuredOnce_ = false;
  remeasureIfNeeded();
  if (!beatTimer_) beatTimer_ = clock_->startPeriodic(std::chrono::milliseconds(16), [this] { update(); });
}

void CoachOverlay::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  beatTimer_.reset();
}

void CoachOverlay::paintEvent(QPaintEvent*) {
  const auto step = guide_ ? guide_->currentStep() : std::nullopt;
  if (!step) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double beat = beatValue();
  HolePainter{rect_, step->shape == CoachShape::Round, beat}.paint(p, size());

  if (rect_) {
    const QRectF b = bubbleRect();
    const double bob = (0.5 * std::sin(2 * kPi * beat) + 0.5) * 5;
    const QPointF hand(b.center().x(), b.top() + 13 + bob);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(hand, 13, 13);
    // The pointing hand: a finger up over a rounded palm.
    p.setBrush(QColor(0x33, 0x33, 0x33));
    p.drawRoundedRect(QRectF(hand.x() - 1.6, hand.y() - 6.5, 3.2, 8), 1.6, 1.6);
    p.drawRoundedRect(QRectF(hand.x() - 4.5, hand.y() - 0.5, 9, 6.5), 2.5, 2.5);

    const bool last = guide_->step() == guide_->stepCount() - 1;
    const QFont caption = pixelFont(font(), 13.5, QFont::DemiBold);
    const QFont link = pixelFont(font(), 12.5, QFont::Bold);
    const double cw = QFontMetricsF(caption).horizontalAdvance(step->text);
    const double lw = QFontMetricsF(link).horizontalAdvance(nextLabel(last));
    const double pillW = 14 + cw + 12 + lw + 14;
    const double pillH = 9 + QFontMetricsF(caption).height() + 9;
    const QRectF pill(b.center().x() - pillW / 2, b.top() + 26 + 7, pillW, pillH);
    p.setBrush(QColor(0x2B, 0x2B, 0x28, 230));
    p.drawRoundedRect(pill, 11, 11);
    p.setFont(caption);
    p.setPen(Qt::white);
    p.drawText(QRectF(pill.left() + 14, pill.top(), cw + 1, pill.height()), Qt::AlignVCenter | Qt::AlignLeft,
               step->text);
    p.setFont(link);
    p.setPen(QColor(0xFF, 0xC9, 0x3C));
    p.drawText(QRectF(pill.left() + 14 + cw + 12, pill.top(), lw + 1, pill.height()),
               Qt::AlignVCenter | Qt::AlignLeft, nextLabel(last));
  }

  const QRectF skip = skipRect();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 51));
  p.drawRoundedRect(skip, 15, 15);
  p.setFont(pixelFont(font(), 12, QFont::Normal));
  p.setPen(Qt::white);
  p.drawText(skip, Qt::AlignCenter, QStringLiteral("跳过"));

  // Progress: one bar per step, right-aligned 14 from the edge, just above "跳过".
  const int count = guide_->stepCount();
  double total = 0;
  for (int i = 0; i < count; ++i) total += 4 + (i == guide_->step() ? 14 : 5);
  double x = width() - 14 - total;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    const bool current = i == guide_->step();
    x += 4;
    const double w = current ? 14 : 5;
    p.setBrush(current ? QColor(255, 255, 255) : QColor(255, 255, 255, 102));
    p.drawRoundedRect(QRectF(x, skip.top() - 13, w, 5), 3, 3);
    x += w;
  }
}

void CoachOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CoachOverlay::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  if (skipRect().contains(at)) {
    if (guide_) guide_->finishAndPersist();
    return;
  }
  if (rect_ && linkRect().contains(at)) {
    if (guide_) guide_->next();
    return;
  }
  tapAt(at);
}

void CoachOverlay::tapAt(QPointF at) {
  if (!guide_) return;
  if (!rect_) {
    guide_->next();
    return;
  }
  if (hitsTarget(*rect_, at) && onTarget_) onTarget_(guide_->step());
}

}  // namespace halvo::desktop
