#include "desktop/widgets/coach/ball_coach_overlay.h"

#include <QMouseEvent>
#include <QPainter>

#include "desktop/widgets/desktop_guide.h"

namespace halvo::desktop {

namespace {

// The caption's hit area: a tap anywhere in it moves the guide on.
class CaptionHit : public QWidget {
public:
  CaptionHit(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

private:
  std::function<void()> onTap_;
};

}  // namespace

void BallRingPainter::paint(QPainter& p, QSizeF size) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  p.setPen(QPen(Qt::white, 1.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(w / 2, h / 2 - 3), 23.5, 23.5);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    p.setBrush(i <= index ? QColor(Qt::white) : QColor(0x8E, 0x8E, 0x8A));
    const double r = dotRadius(i, index);
    p.drawEllipse(dotCentre(w, i), r, r);
  }
  p.restore();
}

BallCoachOverlay::BallCoachOverlay(DesktopGuide* guide, QWidget* parent) : QWidget(parent), guide_(guide) {
  setObjectName(QStringLiteral("BallCoachOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  caption_ = new CaptionHit(
      [this] {
        if (guide_) guide_->next();
      },
      parent);
  caption_->setObjectName(QStringLiteral("BallCoachCaption"));
  refresh();
}

QRect BallCoachOverlay::captionRect() const {
  return QRect(x() + 2, y() + height() - 1 - 16, width() - 4, 16);
}

QString BallCoachOverlay::captionText() const {
  const auto step = guide_ ? guide_->currentStep() : std::nullopt;
  return step ? step->text : QString();
}

BallRingPainter BallCoachOverlay::ringPainter() const {
  return {guide_ ? guide_->step() : 0, guide_ ? guide_->stepCount() : 0};
}

void BallCoachOverlay::refresh() {
  const bool show =
      guide_ && guide_->active() && guide_->phase() == GuidePhase::Ball && guide_->currentStep();
  setVisible(show);
  caption_->setVisible(show);
  caption_->setGeometry(captionRect());
  caption_->raise();
  update();
}

void BallCoachOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  caption_->setGeometry(captionRect());
}

void BallCoachOverlay::paintEvent(QPaintEvent*) {
  if (!guide_ || !guide_->currentStep()) return;
  QPainter p(this);
  ringPainter().paint(p, size());
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(2, height() - 1 - 16, width() - 4, 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2B, 0x2B, 0x28));
  p.drawRoundedRect(box, 5, 5);
  QFont f = font();
  f.setPixelSize(8);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(Qt::white);
  const QString text =
      QFontMetrics(f).elidedText(captionText(), Qt::ElideRight, static_cast<int>(box.width()) - 4);
  p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace halvo::desktop
