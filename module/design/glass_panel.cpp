#include "design/glass_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "design/app_theme.h"
#include "design/backdrop_blur.h"
#include "design/dq.h"
#include "design/surface.h"

namespace halvo::design {

namespace {
QColor rgba(QRgb rgb, double alpha) {
  QColor c = QColor::fromRgb(rgb);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}
const QRgb kWhite = 0xFFFFFF;
const QRgb kBlack = 0x000000;
}  // namespace

namespace GlassPalette {
BoxShadows shadow(bool dark) {
  if (dark) return {{rgba(kBlack, 0.42), {0, 14}, 32, -8}, {rgba(kBlack, 0.26), {0, 2}, 8, 0}};
  return {{rgba(0x2E2A26, 0.11), {0, 14}, 32, -8}, {rgba(0x2E2A26, 0.05), {0, 2}, 6, 0}};
}
QLinearGradient edge(bool dark, const QRectF& rect) {
  QLinearGradient g(rect.topLeft(), rect.bottomLeft());
  g.setColorAt(0, rgba(kWhite, dark ? 0.16 : 0.92));
  g.setColorAt(1, rgba(kWhite, dark ? 0.02 : 0.26));
  return g;
}
QColor fill(bool dark) { return dark ? rgba(0x181615, 0.58) : rgba(kWhite, 0.6); }
QColor fillStrong(bool dark) { return dark ? rgba(0x171514, 0.8) : rgba(kWhite, 0.78); }
QColor tinted(const QColor& base, const QColor& tint, double opacity) {
  const double ta = std::clamp(opacity, 0.0, 1.0);
  const double ba = base.alphaF();
  const double a = ta + ba * (1 - ta);
  if (a <= 0) return QColor::fromRgbF(0, 0, 0, 0);
  auto mix = [&](double t, double b) { return static_cast<float>((t * ta + b * ba * (1 - ta)) / a); };
  return QColor::fromRgbF(mix(tint.redF(), base.redF()), mix(tint.greenF(), base.greenF()),
                          mix(tint.blueF(), base.blueF()), static_cast<float>(a));
}
}  // namespace GlassPalette

GlassPanel::GlassPanel(QWidget* child, const GlassPanelOptions& options, QWidget* parent)
    : QWidget(parent), child_(child), options_(options), backdrop_(new BackdropBlur(this)) {
  auto* layout = new QVBoxLayout(this);
  const QMargins m = options_.margin.value_or(QMargins());
  layout->setContentsMargins(m + options_.padding.value_or(QMargins()));
  if (child_) layout->addWidget(child_);
  if (options_.width) setFixedWidth(static_cast<int>(*options_.width) + m.left() + m.right());
  backdrop_->setQuickFirstPicture(options_.quickFirstBackdrop);
  Surface* surface = surfaceOf(this);
  surface->setShadows(GlassPalette::shadow(dark()), options_.radius);
  surface->setBoxMargins(QMarginsF(m));
}

bool GlassPanel::dark() const { return halvo::ThemeScope::of(this).dark; }

QColor GlassPanel::fillColour() const {
  const bool d = dark();
  QColor f = options_.strong ? GlassPalette::fillStrong(d) : GlassPalette::fill(d);
  if (options_.tint && options_.tintOpacity > 0)
    f = GlassPalette::tinted(f, *options_.tint, options_.tintOpacity);
  return f;
}

double GlassPanel::innerRadius() const { return options_.radius > 1 ? options_.radius - 1 : 0; }

bool GlassPanel::event(QEvent* e) {
  // The shadow colours follow the theme's brightness.
  if (e->type() == QEvent::Polish || e->type() == QEvent::PaletteChange) {
    surfaceOf(this)->setShadows(GlassPalette::shadow(dark()), options_.radius);
  }
  return QWidget::event(e);
}

void GlassPanel::paintEvent(QPaintEvent*) {
  const bool d = dark();
  surfaceOf(this)->setShadows(GlassPalette::shadow(d), options_.radius);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(options_.margin.value_or(QMargins())));
  // The edge gradient lies behind the translucent fill and shows through it as a sheen.
  QPainterPath outer;
  outer.addRoundedRect(box, options_.radius, options_.radius);
  p.fillPath(outer, GlassPalette::edge(d, box));
  const double ri = innerRadius();
  QPainterPath inner;
  inner.addRoundedRect(box, ri, ri);
  if (hasBackdropBlur()) backdrop_->paint(p, box, inner, options_.blur);
  p.fillPath(inner, fillColour());
}

GlassCard::GlassCard(QWidget* child, double radius, double padding, double blur,
                     std::optional<QMargins> paddingInsets, QWidget* parent)
    : QWidget(parent), radius_(radius), blur_(blur), backdrop_(new BackdropBlur(this)) {
  auto* layout = new QVBoxLayout(this);
  const int pad = static_cast<int>(padding);
  layout->setContentsMargins(paddingInsets.value_or(QMargins(pad, pad, pad, pad)));
  if (child) layout->addWidget(child);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  surfaceOf(this)->setShadows({{withAlpha(kit::cardShadow, QStringLiteral("1C")), {0, 8}, 24, 0}}, radius_);
}

QColor GlassCard::borderColour() const {
  return withAlpha(Qt::white, DQ::read(this).dark ? QStringLiteral("1F") : QStringLiteral("59"));
}

void GlassCard::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  backdrop_->paint(p, box, clip, blur_);
  p.fillPath(clip, pal.glass);
  p.setPen(QPen(borderColour(), kBorderWidth));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
  // The lit top edge.
  p.setClipPath(clip);
  QLinearGradient g(box.topLeft(), box.topRight());
  g.setColorAt(0, withAlpha(Qt::white, pal.dark ? QStringLiteral("EB") : QStringLiteral("29")));
  g.setColorAt(1, withAlpha(Qt::white, pal.dark ? QStringLiteral("42") : QStringLiteral("05")));
  p.fillRect(QRectF(box.left(), box.top(), box.width(), 1), g);
}

}  // namespace halvo::design
