#include "widgets/bottom_sheet.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/async/signal.h"
#include "design/app_theme.h"
#include "design/motion.h"
#include "design/overlay_owner.h"

namespace halvo {

BottomSheet::BottomSheet(QWidget* context, const Builder& builder)
    : QWidget(ThemeScope::overlayHostOf(context)) {
  qRegisterMetaType<std::optional<QVariant>>();
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(parentWidget()->rect());
  parentWidget()->installEventFilter(this);
  // The sheet belongs to the page and the session of `context` (design::OverlayOwner).
  new design::OverlayOwner(this, context, [this] { close(); });
  content_ = builder ? builder(this) : nullptr;
  if (content_) content_->setParent(this);
  rise_.setStartValue(0.0);
  rise_.setEndValue(1.0);
  rise_.setDuration(kRiseMs);
  rise_.setEasingCurve(design::motion::glassCurve());
  connect(&rise_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progress_ = v.toDouble();
    place();
    update();
  });
  place();
  focusReturn_.remember();
  show();
  raise();
  setFocus();
  rise_.start();
}

void BottomSheet::place() {
  if (!content_) return;
  const int w = width();
  const int preferred =
      content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
  const int h = std::min(preferred, height() * 8 / 10);
  content_->setGeometry(0, height() - static_cast<int>(h * progress_), w, h);
}

void BottomSheet::close(const std::optional<QVariant>& result) {
  if (closed_) return;
  closed_ = true;
  hide();
  emit finished(result);
  deleteLater();
}

void BottomSheet::hideEvent(QHideEvent* event) {
  focusReturn_.giveBack(this);
  QWidget::hideEvent(event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor dim(Qt::black);
  dim.setAlphaF(static_cast<float>(kBarrierAlpha * progress_));
  p.fillRect(rect(), dim);
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
  if (!content_ || !content_->geometry().contains(event->position().toPoint())) close();
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BottomSheet::resizeEvent(QResizeEvent*) { place(); }

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

Task<std::optional<QVariant>> showBottomSheet(QWidget* context, BottomSheet::Builder builder) {
  auto* sheet = new BottomSheet(context, builder);
  const auto result = co_await awaitSignal(sheet, &BottomSheet::finished);
  co_return result;
}

}  // namespace halvo
