#include "design/glass_dialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/async/signal.h"
#include "design/app_theme.h"

#include "design/backdrop_blur.h"
#include "design/dq.h"
#include "design/glass_panel.h"
#include "design/motion.h"
#include "design/overlay_owner.h"
#include "design/surface.h"

namespace halvo::design {

namespace {
// The panel the content lies in: bare, or the alert card when the builder asks for one.
class DialogFrame : public QWidget {
public:
  using QWidget::QWidget;
  bool card = false;

protected:
  void paintEvent(QPaintEvent*) override {
    if (!card) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const DPalette pal = DQ::of(this);
    p.setPen(QPen(pal.hairline, 1));
    p.setBrush(pal.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GlassDialog::kCardRadius,
                      GlassDialog::kCardRadius);
  }
};
}  // namespace

GlassDialog::GlassDialog(QWidget* window, const Builder& builder, double maxWidth, bool barrierDismissible)
    : QWidget(window),
      frame_(new DialogFrame(this)),
      maxWidth_(maxWidth),
      barrierDismissible_(barrierDismissible),
      backdrop_(new BackdropBlur(this)) {
  qRegisterMetaType<std::optional<QVariant>>();
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(window->rect());
  window->installEventFilter(this);
  // The panel is placed by hand (layoutContent): a change of its content's size hint reaches it
  // as a layout request, and the panel takes the new height then, not only when the window
  // resizes.
  frame_->installEventFilter(this);
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(int(kPadding), int(kPadding), int(kPadding), int(kPadding));
  content_ = builder ? builder(this) : nullptr;
  if (content_) layout->addWidget(content_);
  surfaceOf(frame_);
  anim_.setStartValue(0.0);
  anim_.setEndValue(1.0);
  anim_.setDuration(kTransitionMs);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progress_ = motion::glassCurve().valueForProgress(v.toDouble());
    applyProgress();
  });
  connect(&anim_, &QVariantAnimation::finished, this, [this] {
    if (closing_) deleteLater();
  });
  layoutContent();
  applyProgress();
  focusReturn_.remember();
  show();
  raise();
  setFocus();
  anim_.start();
}

void GlassDialog::showCard() {
  auto* frame = static_cast<DialogFrame*>(frame_);
  if (frame->card) return;
  frame->card = true;
  surfaceOf(frame_)->setShadows(GlassPalette::shadow(DQ::read(this).dark), kCardRadius);
  frame_->update();
}

bool GlassDialog::sameSession() const {
  const OverlayOwner* owner = findChild<OverlayOwner*>(QString(), Qt::FindDirectChildrenOnly);
  return !owner || owner->sameSession();
}

void GlassDialog::backdropChanged() {
  backdrop_->invalidate();
  update();
}

bool GlassDialog::hasCard() const { return static_cast<const DialogFrame*>(frame_)->card; }

void GlassDialog::applyProgress() {
  surfaceOf(frame_)->setTransform(kStartScale + (1 - kStartScale) * progress_, 0);
  surfaceOf(frame_)->setOpacity(progress_);
  update();
}

void GlassDialog::layoutContent() {
  const int w = std::min<int>(width(), static_cast<int>(maxWidth_ + 2 * kPadding));
  const int h =
      std::min(height(), frame_->layout()->heightForWidth(w) > 0 ? frame_->layout()->heightForWidth(w)
                                                                 : frame_->sizeHint().height());
  frame_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void GlassDialog::resizeEvent(QResizeEvent*) { layoutContent(); }

bool GlassDialog::event(QEvent* e) {
  // The panel asks its parent for room when its size hint changed (it lies in no layout).
  if (e->type() == QEvent::LayoutRequest) layoutContent();
  return QWidget::event(e);
}

bool GlassDialog::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  if (watched == frame_ && e->type() == QEvent::LayoutRequest) layoutContent();
  return false;
}

void GlassDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(progress_);
  QPainterPath all;
  all.addRect(QRectF(rect()));
  backdrop_->paint(p, rect(), all, kBarrierBlur);
  QColor dim(Qt::black);
  dim.setAlphaF(static_cast<float>(kBarrierAlpha));
  p.fillRect(rect(), dim);
}

void GlassDialog::mousePressEvent(QMouseEvent* e) {
  // Everything outside the content is barrier; it eats the press either way.
  e->accept();
  if (barrierDismissible_ && !frame_->geometry().contains(e->position().toPoint())) close();
}

void GlassDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && barrierDismissible_) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

void GlassDialog::close(const std::optional<QVariant>& result) {
  if (closing_) return;
  closing_ = true;
  focusReturn_.giveBack(this);
  emit finished(result);
  anim_.stop();
  anim_.setStartValue(anim_.currentValue().isValid() ? anim_.currentValue().toDouble() : 1.0);
  anim_.setEndValue(0.0);
  anim_.start();
}

GlassDialog* openGlassDialog(QWidget* context, const GlassDialog::Builder& builder, double maxWidth,
                             bool barrierDismissible) {
  auto* dialog = new GlassDialog(ThemeScope::overlayHostOf(context), builder, maxWidth, barrierDismissible);
  QPointer<GlassDialog> kept(dialog);
  new OverlayOwner(dialog, context, [kept] {
    if (kept) kept->close();
  });
  return dialog;
}

Task<std::optional<QVariant>> showGlassDialog(QWidget* context, GlassDialog::Builder builder, double maxWidth,
                                              bool barrierDismissible) {
  GlassDialog* dialog = openGlassDialog(context, builder, maxWidth, barrierDismissible);
  const auto result = co_await awaitSignal(dialog, &GlassDialog::finished);
  co_return result;
}

GlassPageTransitionsBuilder::Frame GlassPageTransitionsBuilder::frameAt(double a, double pageHeight,
                                                                        bool popping) {
  const double fade = motion::standardEasing().valueForProgress(a);
  const double slide = (popping ? motion::emphasizedAccelerate() : motion::glassCurve()).valueForProgress(a);
  return Frame{fade, (1 - slide) * kSlide * pageHeight};
}

QVariantAnimation* GlassPageTransitionsBuilder::buildTransitions(QWidget* page, bool popping,
                                                                 std::function<void()> done) {
  auto* anim = new QVariantAnimation(page);
  anim->setDuration(kDurationMs);
  anim->setStartValue(popping ? 1.0 : 0.0);
  anim->setEndValue(popping ? 0.0 : 1.0);
  auto apply = [page, popping](double a) {
    const Frame f = frameAt(a, page->height(), popping);
    Surface* e = surfaceOf(page);
    e->setOpacity(f.opacity);
    e->setTransform(1, -f.offsetY);
  };
  QObject::connect(anim, &QVariantAnimation::valueChanged, page,
                   [apply](const QVariant& v) { apply(v.toDouble()); });
  QObject::connect(anim, &QVariantAnimation::finished, page, [anim, done = std::move(done)] {
    if (done) done();
    anim->deleteLater();
  });
  apply(popping ? 1.0 : 0.0);
  anim->start();
  return anim;
}

}  // namespace halvo::design
