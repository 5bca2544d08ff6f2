#include "features/tipcase/tipcase_backdrop.h"

#include <QPainter>
#include <QtMath>

#include "design/dq.h"
#include "design/ui_scale.h"

namespace halvo::tipcase {

namespace {

constexpr double kPi = 3.14159265358979323846;
double deg(double d) { return d * kPi / 180.0; }

// The pouch outline on its 100 x 100 grid: the start and ten cubic curves.
constexpr double kPouchStart[2] = {50, 18};
constexpr double kPouchCurves[10][6] = {
    {55, 14, 63, 8, 69, 4},   {76, 0, 83, 6, 77, 15},  {73, 21, 70, 24, 69, 29}, {85, 38, 93, 52, 92, 66},
    {91, 84, 75, 95, 50, 95}, {25, 95, 9, 84, 8, 66},  {7, 52, 15, 38, 31, 29},  {30, 24, 27, 21, 23, 15},
    {17, 6, 24, 0, 31, 4},    {37, 8, 45, 14, 50, 18},
};

}  // namespace

QList<QPointF> sparklePoints(const QPointF& centre, double radius) {
  QList<QPointF> pts;
  for (int i = 0; i < 8; ++i) {
    const double a = deg(i * 45.0 - 90.0);
    const double r = i % 2 == 0 ? radius : 0.34 * radius;
    pts << centre + QPointF(std::cos(a) * r, std::sin(a) * r);
  }
  return pts;
}

void sparkle(QPainter& p, const QPointF& centre, const QColor& colour, double radius) {
  const QList<QPointF> pts = sparklePoints(centre, radius);
  QPainterPath path(pts.first());
  for (int i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
  path.closeSubpath();
  p.fillPath(path, colour);
}

QPainterPath leafPath(const QPointF& base, double length, double angle) {
  const QPointF d(std::cos(angle), std::sin(angle));
  const QPointF n(-std::sin(angle), std::cos(angle));
  const QPointF tip = base + length * d;
  const QPointF mid = base + 0.5 * length * d;
  QPainterPath path(base);
  path.quadTo(mid + 0.24 * length * n, tip);
  path.quadTo(mid - 0.24 * length * n, base);
  path.closeSubpath();
  return path;
}

void leaf(QPainter& p, const QPointF& base, const QBrush& brush, const QPen& pen, double length,
          double angle) {
  p.save();
  p.setBrush(brush);
  p.setPen(pen);
  p.drawPath(leafPath(base, length, angle));
  p.restore();
}

QPainterPath pouchPath(const QRectF& r) {
  auto at = [&r](double x, double y) {
    return QPointF(r.left() + x / 100 * r.width(), r.top() + y / 100 * r.height());
  };
  QPainterPath path(at(kPouchStart[0], kPouchStart[1]));
  for (const auto& c : kPouchCurves) path.cubicTo(at(c[0], c[1]), at(c[2], c[3]), at(c[4], c[5]));
  path.closeSubpath();
  return path;
}

BackdropLayout backdropLayout(const QSizeF& size) {
  const double w = size.width();
  const double h = size.height();
  BackdropLayout out;
  out.pouch = QRectF(w - 22 - 75, 30 - 75, 150, 150);
  out.sparkles = {
      {QPointF(0.14 * w, 0.30 * h), 4}, {QPointF(0.88 * w, 0.50 * h), 3}, {QPointF(0.07 * w, 0.58 * h), 2.6}};
  return out;
}

TipcaseBackdrop::TipcaseBackdrop(const QColor& tint, QWidget* parent) : QWidget(parent), tint_(tint) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TipcaseBackdrop::setTint(const QColor& tint) {
  if (tint == tint_) return;  // repainted only when the tint changes (or the size)
  tint_ = tint;
  update();
}

void TipcaseBackdrop::paintBackdrop(QPainter& p, const QSizeF& size, const QColor& tint) {
  p.setRenderHint(QPainter::Antialiasing);
  QPen outline(tint, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  const BackdropLayout layout = backdropLayout(size);
  p.setPen(outline);
  p.setBrush(Qt::NoBrush);
  p.drawPath(pouchPath(layout.pouch));
  const double h = size.height();
  leaf(p, QPointF(18, 14), tint, Qt::NoPen, 30, deg(63));
  leaf(p, QPointF(14, 22), tint, Qt::NoPen, 26, deg(99));
  for (const auto& [c, r] : layout.sparkles) sparkle(p, c, tint, r);
  leaf(p, QPointF(12, h - 30), tint, Qt::NoPen, 28, deg(-27));
  leaf(p, QPointF(16, h - 22), tint, Qt::NoPen, 24, deg(18));
}

void TipcaseBackdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBackdrop(p, size(), tint_);
}

// ---- GeneratingView

const QStringList& GeneratingView::stepTexts() {
  static const QStringList texts{
      QString::fromUtf8("正在分析你的数据中台..."), QString::fromUtf8("正在匹配知识库策略..."),
      QString::fromUtf8("正在构建三层深度笺匣..."), QString::fromUtf8("正在校验建议可落地性..."),
      QString::fromUtf8("观天象 择吉时..."),        QString::fromUtf8("笺匣即将送达")};
  return texts;
}

int GeneratingView::currentStep(double v) { return std::clamp(int(std::floor(v)), 0, kSteps - 1); }

double GeneratingView::pulse(double v) { return 0.92 + 0.08 * (0.5 - 0.5 * std::cos(2 * kPi * v)); }

GeneratingView::GeneratingView(QWidget* parent) : QWidget(parent) {
  ctrl_.setStartValue(0.0);
  ctrl_.setEndValue(double(kSteps));
  ctrl_.setDuration(kLoopMs);
  ctrl_.setLoopCount(-1);
  connect(&ctrl_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { setValue(v.toDouble()); });
  setMinimumSize(260, 300);
}

void GeneratingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (ctrl_.state() != QAbstractAnimation::Running) ctrl_.start();
}

void GeneratingView::setValue(double v) {
  step_ = v;
  update();
}

void GeneratingView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const design::DPalette pal = design::DQ::of(this);
  const QColor primary = pal.accent;
  // As text, the theme colour and the faint ink read on the page (the step lines still to come
  // were the faint ink at 55 %: 1.4:1).
  const QColor primaryText = pal.accentText;
  const QColor hint = pal.textRole(design::PaletteRole::InkFaint);
  const int c = currentStep(step_);
  const double lineH = 26;
  const double emblem = 56;
  const double total = emblem + 18 + kSteps * lineH + 14 + 18;
  double y = std::max(0.0, (height() - total) / 2);
  const QPointF centre(width() / 2.0, y + emblem / 2);
  // The emblem, scaled by the pulse about its centre.
  p.save();
  p.translate(centre);
  const double s = pulse(step_);
  p.scale(s, s);
  QLinearGradient g(QPointF(-emblem / 2, -emblem / 2), QPointF(emblem / 2, emblem / 2));
  QColor a = primary;
  a.setAlphaF(0.16f);
  QColor b = primary;
  b.setAlphaF(0.05f);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  QColor border = primary;
  border.setAlphaF(0.30f);
  p.setPen(QPen(border, 1.2));
  p.setBrush(g);
  p.drawEllipse(QPointF(0, 0), emblem / 2, emblem / 2);
  QFont mark = design::ts(pal.ink, 24).font();
  p.setFont(mark);
  p.setPen(pal.ink);
  p.drawText(QRectF(-emblem / 2, -emblem / 2, emblem, emblem), Qt::AlignCenter, QString::fromUtf8("🎐"));
  p.restore();
  y += emblem + 18;
  // The step lines, as one column centred on the widest.
  QColor later = pal.inkFaint;
  later.setAlphaF(0.55f);
  double widest = 0;
  for (int i = 0; i < kSteps; ++i) {
    const QFontMetricsF fm(design::ts(primary, 12.5, i == c ? 600 : 400).font());
    widest = std::max(widest, fm.horizontalAdvance(stepTexts()[i]));
  }
  const double left = (width() - (widest + 22)) / 2;
  for (int i = 0; i < kSteps; ++i) {
    const QPointF marker(left + 7, y + lineH / 2);
    if (i < c) {
      p.setPen(Qt::NoPen);
      p.setBrush(primary);
      p.drawEllipse(marker, 6, 6);
      p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      QPainterPath tick(marker + QPointF(-3, 0));
      tick.lineTo(marker + QPointF(-0.8, 2.4));
      tick.lineTo(marker + QPointF(3.2, -2.4));
      p.setBrush(Qt::NoBrush);
      p.drawPath(tick);
    } else if (i == c) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(primary, 1.8, Qt::SolidLine, Qt::RoundCap));
      const double spin = std::fmod(step_ * 4.0, 1.0) * 360.0;
      p.drawArc(QRectF(marker - QPointF(6, 6), QSizeF(12, 12)), int(-spin * 16), 270 * 16);
    } else {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(later, 1.2));
      p.drawEllipse(marker, 5, 5);
    }
    p.setPen(i <= c ? primaryText : hint);
    p.setFont(design::ts(primary, 12.5, i == c ? 600 : 400).font());
    p.drawText(QRectF(left + 22, y, widest + 4, lineH), Qt::AlignVCenter | Qt::AlignLeft, stepTexts()[i]);
    y += lineH;
  }
  y += 14;
  p.setPen(hint);
  p.setFont(design::ts(hint, 11.5).font());
  p.drawText(QRectF(0, y, width(), 18), Qt::AlignCenter, QString::fromUtf8("笺匣还在生成中，稍候自动送达…"));
}

}  // namespace halvo::tipcase
