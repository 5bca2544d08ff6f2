#include "design/loaders.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "design/dq.h"
#include "design/wax_seals.h"

namespace halvo::design {

namespace {

double eased(double v) { return motion::easeInOut().valueForProgress(v); }

// The swelling ring and its still centre dot.
class RingMark : public QWidget {
public:
  RingMark(std::optional<QColor> colour, LoopController* c, QWidget* parent)
      : QWidget(parent), colour_(colour), c_(c) {
    setFixedSize(46, 46);
    connect(c_, &LoopController::tick, this, qOverload<>(&QWidget::update));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor colour = colour_.value_or(DQ::of(this).accent);
    const auto [scale, opacity] = LoadingView::ringAt(c_->value());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.save();
    p.setOpacity(opacity);
    p.translate(c);
    p.scale(scale, scale);
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(-22 + 1.5, -22 + 1.5, 44 - 3, 44 - 3));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, 6, 6);
  }

private:
  std::optional<QColor> colour_;
  LoopController* c_;
};

// The breathing mark of the empty view.
class BreathingMark : public QWidget {
public:
  BreathingMark(const QString& mark, std::optional<QColor> colour, LoopController* c, QWidget* parent)
      : QWidget(parent), mark_(mark), colour_(colour), c_(c) {
    // Room for the breath's 1.06 peak around the 52 px mark.
    setFixedSize(56, 56);
    connect(c_, &LoopController::tick, this, qOverload<>(&QWidget::update));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double s = EmptyView::markScaleAt(c_->value());
    p.translate(c);
    p.scale(s, s);
    if (mark_ == QLatin1String("pouch")) {
      PouchMark::paintPouch(p, QPointF(0, 0));
    } else if (mark_ == QLatin1String("pear")) {
      p.translate(-26, -26);
      PearMark::paintPear(p, QSizeF(52, 52), colour_.value_or(pal.accent));
    } else {
      p.setPen(QPen(pal.inkFaint, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(-23 + 0.75, -23 + 0.75, 46 - 1.5, 46 - 1.5));
      p.setPen(Qt::NoPen);
      p.setBrush(pal.inkFaint);
      p.drawEllipse(QPointF(0, 0), 3, 3);
    }
  }

private:
  QString mark_;
  std::optional<QColor> colour_;
  LoopController* c_;
};

}  // namespace

LoadingDots::LoadingDots(const QColor& colour, double dotSize, QWidget* parent)
    : QWidget(parent), colour_(colour), dot_(dotSize), c_(new LoopController(kPeriodMs, this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(c_, &LoopController::tick, this, qOverload<>(&QWidget::update));
}

std::array<double, 3> LoadingDots::opacities(double v) {
  const double levels[3] = {1 - 0.5 * v, v, 0.5};
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(levels[i] * 0.65 + 0.35, 0.0, 1.0);
  return out;
}

QSize LoadingDots::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(3 * dot_ + 2 * kGap)), static_cast<int>(std::ceil(dot_)));
}

void LoadingDots::showEvent(QShowEvent* e) {
  c_->start();
  QWidget::showEvent(e);
}

void LoadingDots::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour_);
  const auto ops = opacities(c_->value());
  const double y = (height() - dot_) / 2;
  for (int i = 0; i < 3; ++i) {
    p.setOpacity(ops[i]);
    p.drawEllipse(QRectF(i * (dot_ + kGap), y, dot_, dot_));
  }
}

std::pair<double, double> LoadingView::ringAt(double v) {
  const double e = eased(v);
  return {0.85 + 0.3 * e, 0.9 - 0.55 * e};
}

LoadingView::LoadingView(const QString& text, std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), c_(new LoopController(kPeriodMs, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 40, 0, 40);
  column->setSpacing(0);
  column->addWidget(new RingMark(colour, c_, this), 0, Qt::AlignHCenter);
  column->addSpacing(14);
  auto* label = new PaperText(text, ts(QColor(), 12), this);
  label->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignCenter);
  column->addWidget(label, 0, Qt::AlignHCenter);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LoadingView::showEvent(QShowEvent* e) {
  c_->start();
  QWidget::showEvent(e);
}

double EmptyView::markScaleAt(double v) { return 0.96 + 0.1 * eased(v); }

QString EmptyView::markOf(const QString& kind) {
  if (kind == QLatin1String("tipcase")) return QStringLiteral("pouch");
  if (kind == QLatin1String("diary") || kind == QLatin1String("ledger") || kind == QLatin1String("todo")) {
    return QStringLiteral("pear");
  }
  return QStringLiteral("ring");
}

EmptyView::EmptyView(const QString& title, const QString& hint, const QString& kind,
                     std::optional<QColor> colour, QWidget* parent)
    : QWidget(parent), c_(new LoopController(kPeriodMs, this, LoopController::Pace::Decor)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 30, 0, 30);
  column->setSpacing(0);
  column->addStretch(1);
  // The 56 px holder leaves 2 px of breath room each side of the 52 px mark.
  column->addWidget(new BreathingMark(markOf(kind), colour, c_, this), 0, Qt::AlignHCenter);
  column->addSpacing(12 - 2);
  auto* t = new PaperText(title, ts(QColor(), 13), this);
  t->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignCenter).setWrap(true);
  column->addWidget(t);
  if (!hint.isEmpty()) {
    column->addSpacing(6);
    hint_ = new PaperText(hint, ts(QColor(), 11), this);
    hint_->setRole(PaletteRole::InkFaint).setAlignment(Qt::AlignCenter).setWrap(true);
    column->addWidget(hint_);
  }
  column->addStretch(1);
}

void EmptyView::showEvent(QShowEvent* e) {
  c_->start();
  QWidget::showEvent(e);
}

}  // namespace halvo::design
