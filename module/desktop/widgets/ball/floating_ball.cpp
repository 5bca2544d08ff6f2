#include "desktop/widgets/ball/floating_ball.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QWindow>

#include <set>
#include <utility>

#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "desktop/widgets/ball/reduced_motion.h"
#include "desktop/widgets/ball/window_cover.h"

namespace halvo::desktop {

void ClockAnimation::start(qint64 now) { started_ = now; }

void ClockAnimation::stop(double value) {
  started_.reset();
  held_ = value;
}

double ClockAnimation::value(qint64 now) const {
  if (!started_) return held_;
  const double elapsed = static_cast<double>(std::max<qint64>(0, now - *started_));
  const double d = static_cast<double>(duration_.count());
  if (repeat_) return std::fmod(elapsed, d) / d;
  return std::min(1.0, elapsed / d);
}

bool ClockAnimation::running(qint64 now) const {
  if (!started_) return false;
  return repeat_ || now - *started_ < duration_.count();
}

FloatingBall::FloatingBall(FloatingBallConfig config, Clock* clock, QWidget* parent)
    : QWidget(parent), clock_(clock ? clock : Clock::system()), config_(std::move(config)) {
  setObjectName(QStringLiteral("FloatingBall"));
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(false);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the colour key fills every pixel
  const QStyleHints* hints = QGuiApplication::styleHints();
  longPressDelay_ = std::chrono::milliseconds(hints->mousePressAndHoldInterval());
  doubleTapWindow_ = std::chrono::milliseconds(hints->mouseDoubleClickInterval());
  dragDistance_ = hints->startDragDistance();
  reducedMotion_ = systemReducesMotion();
  scaleAnim_.set(1);
  guideAnim_.set(1);
  const qint64 t = now();
  if (config_.auraOn) aura_.start(t);
  if (config_.pending) dots_.start(t);
  avatar_ = std::make_unique<BallAvatar>(clock_, [this] { invalidate(); });
  coverProbe_ = [this] { return coveredByOtherWindows(this); };
  // Where the window system tells when other windows change, the cover is asked then, and not
  // once a second while frames run (a handful of round trips to the X server each time).
  coverWatched_ = watchStacking(this, [this] { stackingChanged(); });
  avatar_->setAsset(ballAssetOf(config_.style));
  resize(kBox, kBox);
}

FloatingBall::~FloatingBall() = default;

qint64 FloatingBall::now() const { return frameTime_ ? *frameTime_ : clock_->nowMs(); }

void FloatingBall::setConfig(FloatingBallConfig next) {
  const qint64 t = now();
  reducedMotion_ = systemReducesMotion();
  if (next.pulseCounter != config_.pulseCounter && next.pulseCounter > 0) pulse_.start(t);
  if (next.auraOn != config_.auraOn) {
    if (next.auraOn) {
      aura_.start(t);
    } else {
      aura_.stop();
    }
  }
  if (next.pending != config_.pending) {
    if (next.pending) {
      dots_.start(t);
    } else {
      dots_.stop();
    }
  }
  const bool styleChanged = next.style != config_.style;
  config_ = std::move(next);
  if (styleChanged) avatar_->setAsset(ballAssetOf(config_.style));
  invalidate();
  schedule();
}

double FloatingBall::pulseValue() const { return pulse_.value(now()); }
double FloatingBall::morphValue() const { return morph_.value(now()); }
double FloatingBall::dotValue() const { return dots_.value(now()); }
bool FloatingBall::morphRunning() const { return morph_.running(now()); }

bool FloatingBall::pulsing() const {
  const double v = pulseValue();
  return pulse_.running(now()) || (v > 0 && v < 1);
}

bool FloatingBall::auraShown() const { return config_.auraOn && !reducedMotion_; }
double FloatingBall::auraValue() const {
  if (!auraShown()) return 0;
  return auraHeld_ ? *auraHeld_ : aura_.value(now());
}
double FloatingBall::morphEase() const { return easeInOutCubicCurve(morphValue()); }
double FloatingBall::squareProgress() const { return squareOf(morphEase()); }
double FloatingBall::beat() const { return pulsing() && !reducedMotion_ ? beatOf(pulseValue()) : 1.0; }

double FloatingBall::breath() const {
  if (pulsing() || !auraShown()) return 0;
  return easeInOutCurve(0.5 + 0.5 * std::sin(2 * 3.14159265358979323846 * auraValue()));
}

std::optional<ContextIcon> FloatingBall::faceIcon() const {
  if (pulsing() && pulseValue() < 0.62) return config_.categoryIcon;
  return std::nullopt;
}

double FloatingBall::targetScale() const {
  if (pressed_) return 0.94;
  if (hovered_) return 1.06;
  return 1.0;
}

double FloatingBall::currentScale() const {
  return scaleFrom_ + (scaleTo_ - scaleFrom_) * easeOutCurve(scaleAnim_.value(now()));
}

void FloatingBall::retarget() {
  const double target = targetScale();
  if (target == scaleTo_) return;
  scaleFrom_ = currentScale();
  scaleTo_ = target;
  scaleAnim_.start(now());
}

double FloatingBall::fitScale() const {
  const int side = std::min(width(), height());
  return side > 0 ? side / static_cast<double>(kBox) : 1.0;
}

double FloatingBall::guideScale() const {
  return guideFrom_ + (guideTo_ - guideFrom_) * easeOutCurve(guideAnim_.value(now()));
}

void FloatingBall::setGuideScale(double scale) {
  if (scale == guideTo_) return;
  guideFrom_ = guideScale();
  guideTo_ = scale;
  guideAnim_.start(now());
  invalidate();
  schedule();
}

void FloatingBall::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  retarget();
  invalidate();
  schedule();
}

void FloatingBall::setPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  retarget();
  invalidate();
  schedule();
}

bool FloatingBall::needsFrames() const {
  const qint64 t = now();
  return pulse_.running(t) || (auraShown() && aura_.running(t)) || morph_.running(t) || dots_.running(t) ||
         scaleAnim_.running(t) || guideAnim_.running(t);
}

std::chrono::milliseconds FloatingBall::frameInterval() const {
  const qint64 t = now();
  const bool quick = pulse_.running(t) || morph_.running(t) || dots_.running(t) || scaleAnim_.running(t) ||
                     guideAnim_.running(t);
  return quick ? kFrame : kAuraFrame;
}

bool FloatingBall::exposed() const {
  const QWidget* w = window();
  const QWindow* handle = w ? w->windowHandle() : nullptr;
  return isVisible() && handle && handle->isExposed();
}

void FloatingBall::setCoverProbe(std::function<bool()> probe) {
  coverProbe_ = std::move(probe);
  // A probe of the caller's own is asked on the timer: window changes say nothing about it.
  coverWatched_ = false;
  coverCheckedAt_.reset();
  covered_ = false;
  schedule();
}

void FloatingBall::checkCover() {
  covered_ = coverProbe_ && coverProbe_();
  coverCheckedAt_ = now();
  coverStale_ = false;
  ++coverChecks_;
}

void FloatingBall::stackingChanged() {
  coverStale_ = true;
  if (!covered_ || !isVisible()) return;
  // Covered, the ball had no timer: look now, and let the frames resume when it shows.
  checkCover();
  schedule();
  if (seen()) invalidate();
}

void FloatingBall::schedule() {
  if (!isVisible() || !needsFrames()) {
    ticker_.reset();
    tickerInterval_ = std::chrono::milliseconds(0);
    return;
  }
  if (covered_ && coverWatched_ && exposed()) {
    // Covered: nothing to draw and nothing to look at until other windows change.
    ticker_.reset();
    tickerInterval_ = std::chrono::milliseconds(0);
    return;
  }
  const auto interval = seen() ? frameInterval() : kUnseenCheck;
  if (ticker_ && interval == tickerInterval_) return;
  tickerInterval_ = interval;
  ticker_ = clock_->startPeriodic(interval, [this] { frame(); });
}

void FloatingBall::frame() {
  // One time for the whole tick: each reading of the system clock costs a time-zone lookup.
  frameTime_ = clock_->nowMs();
  // Unseen, every tick looks again; seen, the cover is asked about once a kCoverCheck, or,
  // where the window system tells, only after other windows changed.
  const bool look = coverWatched_
                        ? coverStale_ || covered_ || !coverCheckedAt_
                        : covered_ || !coverCheckedAt_ || now() - *coverCheckedAt_ >= kCoverCheck.count();
  if (look) checkCover();
  if (seen() && auraAlone()) {
    const int step = auraStep();
    if (step != lastAuraStep_ || !frameCurrent_) {
      auraFrame(step);
      if (!handedOver()) {
        tickDrew_ = true;
        update();
      }
    }
  } else if (seen()) {
    // The frame is drawn here, before its paint: its drawn region (the window's shape in the
    // see-through modes) is then given before the paint sends the frame to the window system,
    // so the shape and the pixels go out together, and the paint only lays the picture.
    drawFrame();
    tickDrew_ = true;
    update();
  }
  schedule();
  frameTime_.reset();
}

bool FloatingBall::handedOver() {
  // The window may show the frame itself, as a picture it keeps, with no paint (on X11 a paint
  // waits for the X server's answer, which wakes the program once more a frame); it says so by
  // the picture's key. The region went first, so the window is shaped to the frame already.
  setProperty("halvoFrameShown", QVariant());
  setProperty("halvoFrame", QVariant::fromValue(frame_));
  if (property("halvoFrameShown").toLongLong() != frame_.cacheKey()) return false;
  ++framesHandedOver_;
  return true;
}

void FloatingBall::invalidate() {
  frameCurrent_ = false;
  auraFrames_.clear();
  lastAuraStep_ = -1;
  update();
}

bool FloatingBall::auraAlone() const {
  return picturesKept_ && auraShown() && frameInterval() == kAuraFrame && !pulsing() && morphEase() == 0.0;
}

int FloatingBall::auraStep() const {
  return static_cast<int>(std::lround(aura_.value(now()) * kAuraSteps)) % kAuraSteps;
}

void FloatingBall::auraFrame(int step) {
  const qreal dpr = devicePixelRatioF();
  const QSize px = (QSizeF(size()) * dpr).toSize();
  if (auraFrames_.size() != static_cast<size_t>(kAuraSteps)) auraFrames_.assign(kAuraSteps, {});
  const QImage& was = auraFrames_[step].image;
  if (!was.isNull() && (was.size() != px || was.devicePixelRatio() != dpr))
    auraFrames_.assign(kAuraSteps, {});
  KeptFrame& kept = auraFrames_[step];
  lastAuraStep_ = step;
  if (!kept.image.isNull()) {
    // Laid as it was drawn: the same pixels, the same region, nothing drawn or scanned again.
    frame_ = kept.image;
    frameCurrent_ = true;
    frameAt_ = now();
    ++framesReplayed_;
    if (kept.drawn != drawn_) {
      drawn_ = kept.drawn;
      setProperty("halvoDrawnRegion", QVariant::fromValue(drawn_));
    }
    return;
  }
  auraHeld_ = static_cast<double>(step) / kAuraSteps;
  // A picture of its own: a kept frame is known by its key (QImage::cacheKey) where it is
  // handed over, and a picture drawn into again could keep the key of what it showed before.
  frame_ = QImage();
  drawFrame();
  auraHeld_.reset();
  auraFrames_[step] = {frame_, drawn_};
}

void FloatingBall::drawFrame() {
  const qreal dpr = devicePixelRatioF();
  const QSize px = (QSizeF(size()) * dpr).toSize();
  if (frame_.size() != px || frame_.devicePixelRatio() != dpr || !frame_.isDetached()) {
    frame_ = QImage(px, QImage::Format_RGB32);
    frame_.setDevicePixelRatio(dpr);
  }
  {
    QPainter f(&frame_);
    render(f);
  }
  ++frameDraws_;
  frameCurrent_ = true;
  frameAt_ = now();
  // Its pixels that are not the key colour are the window's shape in the see-through modes,
  // which the host takes from here (kDrawnRegionProperty) instead of painting the whole window
  // again to look at it; it is told only when the region changed.
  const QRegion drawn = drawnRegion(frame_);
  if (drawn != drawn_) {
    drawn_ = drawn;
    setProperty("halvoDrawnRegion", QVariant::fromValue(drawn_));
  }
}

void FloatingBall::handleLongPress() {
  if (morph_.running(now())) return;
  morph_.start(now());
  schedule();
  morphDone_ = startOneShot(*clock_, kMorph, [this] {
    QPointer<FloatingBall> self(this);
    invalidate();
    call(config_.onLongPress);
    if (!self) return;
    morphReset_ = startOneShot(*clock_, kMorphHold, [this] {
      morph_.set(0);
      invalidate();
    });
  });
}

void FloatingBall::setPicturesKept(bool kept) {
  picturesKept_ = kept;
  faces_.clear();
  badges_.clear();
  invalidate();
}

int FloatingBall::breathStep() const { return static_cast<int>(std::lround(breath() * kBreathSteps)); }

void FloatingBall::paintFace(QPainter& p, double scale) const {
  p.save();
  p.translate(kBox / 2.0, kBox / 2.0);
  p.scale(scale, scale);
  p.translate(-BallSilhouette::kFace / 2, -BallSilhouette::kFace / 2);
  BallFacePainter face;
  face.themeColor = config_.themeColor;
  face.secondaryColor = config_.secondaryColor;
  face.hovered = hovered_;
  face.icon = faceIcon();
  face.style = config_.style;
  face.breath = breathStep() / static_cast<double>(kBreathSteps);
  paintBallFace(p, face, avatar_->picture());
  p.restore();
}

void FloatingBall::render(QPainter& p) {
  // Every layer of one frame at one time, read once.
  const bool outermost = !frameTime_;
  if (outermost) frameTime_ = now();
  renderFrame(p);
  if (outermost) frameTime_.reset();
}

void FloatingBall::renderFrame(QPainter& p) {
  p.save();
  p.fillRect(QRectF(0, 0, width(), height()), QColor(1, 2, 3));
  p.setRenderHint(QPainter::Antialiasing);
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // Where the window's pixels lie: a kept face picture of the window's size goes there.
  const QTransform window = p.worldTransform();
  const bool windowAligned = picturesKept_ && drawsPixelAligned(p);
  // The box drawn to the widget's size, centred: the host gives the ball's window a size of
  // its own for the screen (larger on wide ones, smaller on narrow ones).
  const double fit = fitScale();
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(fit, fit);
  p.translate(-kBox / 2.0, -kBox / 2.0);
  const double g = guideScale();
  if (g != 1.0) {
    p.translate(kBox / 2.0, kBox / 2.0);
    p.scale(g, g);
    p.translate(-kBox / 2.0, -kBox / 2.0);
  }
  const QSizeF box(kBox, kBox);
  const QSizeF art = BallSilhouette::artOf(config_.style);
  const QColor white(255, 255, 255), black(0, 0, 0);
  if (auraShown()) {
    AuraPainter{auraValue(), art, mixBall(config_.themeColor, white, 0.3),
                mixBall(config_.secondaryColor, white, 0.22),
                mixBall(mixBall(config_.themeColor, config_.secondaryColor, 0.5), black, 0.16)}
        .paint(p, box);
  }
  if (pulsing() && !reducedMotion_) {
    PulsePainter{pulseValue(), art, mixBall(config_.themeColor, white, 0.18),
                 mixBall(config_.secondaryColor, black, 0.1)}
        .paint(p, box);
  }
  const double e = morphEase();
  const double s = currentScale() * beat() * (1 + 0.8 * e);
  // While an animation scales the face it differs every frame: then it is drawn directly.
  const qint64 t = now();
  const bool still = !scaleAnim_.running(t) && !guideAnim_.running(t) && beat() == 1.0 && e == 0.0;
  if (windowAligned && still) {
    FaceKey key;
    key.style = config_.style;
    key.theme = config_.themeColor.rgba64();
    key.secondary = config_.secondaryColor.rgba64();
    key.hovered = hovered_;
    const std::optional<ContextIcon> icon = faceIcon();
    key.icon = icon ? static_cast<int>(*icon) : -1;
    key.breathStep = breathStep();
    key.scale = s;
    key.guide = g;
    key.size = size();
    key.avatar = avatar_->picture().cacheKey();
    const QTransform inBox = p.worldTransform() * window.inverted();
    const QImage& face = faces_.get({key, dpr}, QSizeF(size()), dpr, [&](QPainter& q) {
      q.setTransform(inBox);
      paintFace(q, s);
    });
    p.save();
    p.setWorldTransform(window);
    p.drawImage(QPointF(0, 0), face);
    p.restore();
  } else {
    paintFace(p, s);
  }
  const double m = squareOf(e);
  if (m > 0.001) {
    p.save();
    p.translate(kBox / 2.0 - BallSilhouette::kFace / 2, kBox / 2.0 - BallSilhouette::kFace / 2);
    BallFacePainter square;
    square.themeColor = config_.themeColor;
    square.secondaryColor = config_.secondaryColor;
    square.style = config_.style;
    square.square = true;
    square.squareSize = kBox * m;
    square.cornerRadius = 26 - 8 * m;
    paintBallFace(p, square, avatar_->picture());
    p.restore();
  }
  if (config_.pending) {
    p.save();
    const double inset = 10 + 14 * e;
    p.translate(kBox - inset - 16, inset);
    const int step = static_cast<int>(std::lround(dotValue() * kDotSteps)) % kDotSteps;
    const DotMatrixPainter badge{step / static_cast<double>(kDotSteps)};
    const QSizeF badgeBox(16, 16);
    // The ring's pen reaches a little past the 16-px box: the picture has a pixel more around.
    constexpr double kMargin = 1;
    p.translate(-kMargin, -kMargin);
    if (picturesKept_ && drawsPixelAligned(p)) {
      const QSizeF pictureBox = badgeBox + QSizeF(2 * kMargin, 2 * kMargin);
      p.drawImage(QPointF(0, 0), badges_.get({step, dpr}, pictureBox, dpr, [&](QPainter& q) {
        q.translate(kMargin, kMargin);
        badge.paint(q, badgeBox);
      }));
    } else {
      p.translate(kMargin, kMargin);
      badge.paint(p, badgeBox);
    }
    p.restore();
  }
  p.restore();
}

void FloatingBall::paintEvent(QPaintEvent*) {
  ++paints_;
  // The paint a frame tick asked for lays the frame that tick drew, without reading the clock
  // again (each reading of the system clock costs a time-zone lookup).
  const bool tickFrame = std::exchange(tickDrew_, false) && frameCurrent_ && !covered_;
  const qreal dpr = devicePixelRatioF();
  const bool sized = frame_.devicePixelRatio() == dpr && frame_.size() == (QSizeF(size()) * dpr).toSize();
  if (tickFrame && sized) {
    QPainter(this).drawImage(QPointF(0, 0), frame_);
    return;
  }
  const bool outermost = !frameTime_;
  if (outermost) frameTime_ = clock_->nowMs();
  // A paint follows the window being exposed or shown again in part: while it was thought
  // unseen, look again and let the frames resume at once.
  if (covered_) checkCover();
  if (tickerInterval_ == kUnseenCheck || !ticker_) schedule();
  // A paint for anything else draws the frame anew when it no longer shows the ball as it is:
  // a change of state or size, or time having moved on by more than a frame while no frames
  // were drawn (the ball unseen).
  const bool moved = needsFrames() && now() - frameAt_ >= frameInterval().count();
  if (!frameCurrent_ || moved || !sized) drawFrame();
  QPainter(this).drawImage(QPointF(0, 0), frame_);
  if (outermost) frameTime_.reset();
}

QRegion FloatingBall::drawnRegion(const QImage& frame) {
  // Row by row, the runs of pixels that are not the key colour, in logical pixels.
  const QRgb key = qRgb(1, 2, 3);
  const qreal dpr = frame.devicePixelRatio();
  if (dpr == 1.0) {
    // Whole pixels: the runs are the region's bands as they are (a row with the runs of the
    // row above extends that band), set at once instead of merged run by run each frame.
    QList<QRect> rects;
    qsizetype band = 0;  // where the band of the row above starts in `rects`
    for (int y = 0; y < frame.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      const qsizetype start = rects.size();
      int x = 0;
      while (x < frame.width()) {
        while (x < frame.width() && (row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) ++x;
        const int from = x;
        while (x < frame.width() && (row[x] & 0xFFFFFF) != (key & 0xFFFFFF)) ++x;
        if (x > from) rects.append(QRect(from, y, x - from, 1));
      }
      const qsizetype n = rects.size() - start;
      bool same = n > 0 && start - band == n && rects[band].bottom() == y - 1;
      for (qsizetype i = 0; same && i < n; ++i) {
        same = rects[band + i].left() == rects[start + i].left() &&
               rects[band + i].width() == rects[start + i].width();
      }
      if (same) {
        for (qsizetype i = 0; i < n; ++i) rects[band + i].setBottom(y);
        rects.resize(start);
      } else if (n > 0) {
        band = start;
      }
    }
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
  }
  QRegion region;
  for (int y = 0; y < frame.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    int x = 0;
    while (x < frame.width()) {
      while (x < frame.width() && (row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) ++x;
      const int start = x;
      while (x < frame.width() && (row[x] & 0xFFFFFF) != (key & 0xFFFFFF)) ++x;
      if (x > start) {
        const QRectF run(start / dpr, y / dpr, (x - start) / dpr, 1 / dpr);
        region += run.toAlignedRect();
      }
    }
  }
  return region;
}

void FloatingBall::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The face pictures and the frames are the window's size: at a new size none of them is
  // drawn again. The ball is first laid out in the window the full view left, which the host
  // makes the ball's size a moment later: kept, that first size's pictures (megabytes against
  // the ball's kilobytes) stayed for as long as the ball did.
  faces_.clear();
  auraFrames_.clear();
  lastAuraStep_ = -1;
  frame_ = QImage();
  frameCurrent_ = false;
  if (property("halvoFrame").isValid()) setProperty("halvoFrame", QVariant());
}

qsizetype FloatingBall::pictureBytes() const {
  // A frame is often also an aura frame kept and the picture handed to the window (the same
  // pixels): each picture counts once.
  std::set<qint64> seen;
  qsizetype sum = faces_.bytes() + badges_.bytes();
  auto add = [&](const QImage& image) {
    if (!image.isNull() && seen.insert(image.cacheKey()).second) sum += image.sizeInBytes();
  };
  add(frame_);
  for (const KeptFrame& kept : auraFrames_) add(kept.image);
  add(property("halvoFrame").value<QImage>());
  return sum;
}

void FloatingBall::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  schedule();
}

void FloatingBall::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ticker_.reset();
  tickerInterval_ = std::chrono::milliseconds(0);
}

void FloatingBall::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void FloatingBall::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

void FloatingBall::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    tapTimer_.reset();
    call(config_.onRightClick);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  longPressed_ = false;
  pressAt_ = event->position().toPoint();
  setPressed(true);
  longPressTimer_ = startOneShot(*clock_, longPressDelay_, [this] {
    if (!pressed_ || dragging_) return;
    longPressed_ = true;
    tapTimer_.reset();
    secondTap_ = false;
    setPressed(false);
    handleLongPress();
  });
}

void FloatingBall::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || dragging_ || longPressed_) return;
  if ((event->position().toPoint() - pressAt_).manhattanLength() < dragDistance_) return;
  dragging_ = true;
  tapTimer_.reset();
  longPressTimer_.reset();
  secondTap_ = false;
  setPressed(false);
  call(config_.onDragStart);
}

void FloatingBall::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    call(config_.onMiddleClick);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  longPressTimer_.reset();
  const bool wasPressed = pressed_;
  setPressed(false);
  if (!wasPressed || dragging_ || longPressed_) return;
  if (secondTap_) {
    secondTap_ = false;
    tapTimer_.reset();
    call(config_.onDoubleTap);
    return;
  }
  // A tap counts once no second one follows within the double-tap window.
  tapTimer_ = startOneShot(*clock_, doubleTapWindow_, [this] { call(config_.onTap); });
}

void FloatingBall::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The second press of a double click: its release is the double tap.
  secondTap_ = true;
  dragging_ = false;
  longPressed_ = false;
  pressAt_ = event->position().toPoint();
  setPressed(true);
  longPressTimer_ = startOneShot(*clock_, longPressDelay_, [this] {
    if (!pressed_ || dragging_) return;
    longPressed_ = true;
    secondTap_ = false;
    setPressed(false);
    handleLongPress();
  });
}

}  // namespace halvo::desktop
