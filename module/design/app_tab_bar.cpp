#include "design/app_tab_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <numbers>

#include "design/backdrop_blur.h"
#include "design/dq.h"
#include "design/module_glyph.h"
#include "design/motion.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/surface.h"
#include "design/ui_scale.h"

namespace halvo::design {

const BarDustPainter::Mote BarDustPainter::kMotes[5] = {
    {0.14, 16, 2.5}, {0.36, 40, 2.0}, {0.57, 14, 2.5}, {0.72, 44, 2.0}, {0.88, 22, 2.5}};

double BarDustPainter::opacityOf(int i) const {
  const double phase = std::fmod(i * 0.19 + t, 1.0);
  const double s = std::sin((phase * 2 - 0.5) * std::numbers::pi);
  return std::clamp((dark ? 0.14 : 0.2) + (s * 0.5 + 0.5) * 0.46, 0.0, 1.0);
}

QColor BarDustPainter::colourOf(int i) const {
  switch (i % 3) {
    case 0:
      return kit::gold;
    case 1:
      return accent;
    default:
      return Qt::white;
  }
}

void BarDustPainter::paint(QPainter& p, const QSizeF& size) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 5; ++i) {
    QColor c = colourOf(i);
    c.setAlphaF(float(opacityOf(i)));
    p.setBrush(c);
    p.drawEllipse(QPointF(kMotes[i].x * size.width(), kMotes[i].y), kMotes[i].r, kMotes[i].r);
  }
  p.restore();
}

const AppTabBar::Tab AppTabBar::kTabs[4] = {
    {QStringLiteral("笺匣"), QStringLiteral("seal"), kit::gold},
    {QStringLiteral("手记"), QStringLiteral("diary"), kit::teal},
    {QStringLiteral("待办"), QStringLiteral("todo"), kit::violet},
    {QStringLiteral("我的"), QStringLiteral("profile"), std::nullopt},
};

namespace {

double screenWidthOf(const QWidget* w) { return w->window()->width(); }

// The frosted surface's fill over the blurred page, and the bar's gold glow over it.
QColor surfaceFill(bool dark) {
  return dark ? withAlpha(QColor(0x14, 0x13, 0x0F), QStringLiteral("C7")) : withAlpha(Qt::white, QStringLiteral("A8"));
}
const QString kGlowAlpha = QStringLiteral("52");
const QString kAccentGlowAlpha = QStringLiteral("5C");
const QString kTopTintAlpha = QStringLiteral("10");
QColor sheen(bool dark) { return withAlpha(Qt::white, dark ? QStringLiteral("0D") : QStringLiteral("24")); }

void glow(QPainter& p, const QRectF& box, QColor colour, const QString& alpha) {
  QRadialGradient g(box.center(), box.width() / 2);
  g.setColorAt(0, withAlpha(colour, alpha));
  colour.setAlpha(0);
  g.setColorAt(1, colour);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(box);
}

}  // namespace

// The frosted surface: blurred page, fill and border. Its shadow is painted beneath it (Surface).
class TabBarSurface : public QWidget {
public:
  explicit TabBarSurface(QWidget* parent) : QWidget(parent), blur_(new BackdropBlur(this)) {}

protected:
  bool event(QEvent* e) override {
    if (e->type() == DQ::changeEventType()) applyShadow();
    return QWidget::event(e);
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    applyShadow();
  }
  void paintEvent(QPaintEvent*) override {
    const bool dark = DQ::of(this).dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath clip;
    clip.addRoundedRect(box, AppTabBar::kRadius, AppTabBar::kRadius);
    blur_->paint(p, box, clip, 26);
    p.fillPath(clip, surfaceFill(dark));
    p.setPen(QPen(withAlpha(Qt::white, dark ? QStringLiteral("24") : QStringLiteral("59")), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), AppTabBar::kRadius - 0.5, AppTabBar::kRadius - 0.5);
  }

private:
  void applyShadow() {
    const bool dark = DQ::of(this).dark;
    surfaceOf(this)->setShadows({{dark ? withAlpha(Qt::black, QStringLiteral("66"))
                                       : withAlpha(kit::cardShadow, QStringLiteral("1F")),
                                  {0, -4},
                                  22,
                                  0}},
                                AppTabBar::kRadius);
  }
  BackdropBlur* blur_;
};

// The sweep, glows and motes, laid over the frosted surface and under the cells: the labels and
// glyphs lie on them (drawn over the labels, the glows tinted them toward the ground: 笺匣 read
// 4.35:1 under 靛蓝's glow in dark). It takes no input.
class TabBarGlaze : public QWidget {
public:
  TabBarGlaze(AppTabBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    const bool dark = pal.dark;
    const double w = width(), h = height();
    const double screen = screenWidthOf(this);
    const double t = bar_->drift() ? bar_->drift()->value() : 0.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), AppTabBar::kRadius, AppTabBar::kRadius);
    p.setClipPath(clip);
    // Light sweep.
    const double e = motion::easeInOut().valueForProgress(t);
    const QRectF band(e * 460 - 150, 0, 0.34 * screen, h);
    QLinearGradient sweep(band.topLeft(), band.topRight());
    sweep.setColorAt(0, withAlpha(Qt::white, QStringLiteral("00")));
    sweep.setColorAt(0.5, sheen(dark));
    sweep.setColorAt(1, withAlpha(Qt::white, QStringLiteral("00")));
    p.fillRect(band, sweep);
    glow(p, QRectF(-30, -20, 150, 150), pal.accent, kAccentGlowAlpha);
    glow(p, QRectF(0.58 * screen - bar_->bar()->x(), 6, 130, 130), kit::gold, kGlowAlpha);
    BarDustPainter{t, dark, pal.accent}.paint(p, QSizeF(w, h));
    QLinearGradient tint(0, 0, 0, 14);
    tint.setColorAt(0, withAlpha(pal.accent, kTopTintAlpha));
    tint.setColorAt(1, withAlpha(pal.accent, QStringLiteral("00")));
    p.fillRect(QRectF(0, 0, w, 14), tint);
    const QRectF line(0.15 * w, 1, 0.7 * w, 1);
    QLinearGradient hl(line.topLeft(), line.topRight());
    hl.setColorAt(0, withAlpha(Qt::white, QStringLiteral("00")));
    hl.setColorAt(0.5, withAlpha(Qt::white, dark ? QStringLiteral("4D") : QStringLiteral("A6")));
    hl.setColorAt(1, withAlpha(Qt::white, QStringLiteral("00")));
    p.fillRect(line, hl);
  }

private:
  AppTabBar* bar_;
};

class TabCell : public QWidget {
public:
  TabCell(AppTabBar* bar, int i, QWidget* parent) : QWidget(parent), bar_(bar), i_(i) {
    setCursor(Qt::PointingHandCursor);
    sel_.setDuration(220);
    sel_.setEasingCurve(motion::easeOut());
    connect(&sel_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    amount_ = selected() ? 1 : 0;
  }

  bool selected() const { return bar_->index() == i_; }
  void sync() {
    const double target = selected() ? 1 : 0;
    if (target == amount_) return;
    const double from = current();
    amount_ = target;
    sel_.stop();
    sel_.setStartValue(from);
    sel_.setEndValue(target);
    sel_.start();
  }
  QVariantAnimation* animation() { return &sel_; }

protected:
  double current() const {
    return sel_.state() == QAbstractAnimation::Running ? sel_.currentValue().toDouble() : amount_;
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
      lightHaptic();
      if (bar_->onTap_) bar_->onTap_(i_);
    }
  }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    const QColor tab = bar_->tabColour(i_);
    const double a = current();
    QColor bg = withAlpha(tab, pal.dark ? QStringLiteral("17") : QStringLiteral("2E"));
    bg.setAlphaF(float(bg.alphaF() * a));
    // The label (and its glyph) on the frosted surface over whatever page lies behind it (its
    // grounds, or a fill of the theme colour: the pages' buttons pass under the bar), on the bar's
    // glows at their strongest, its sheen and top tint, and on the selected tab's tint: moved
    // toward the ink as far as it must to read on all of them.
    QList<QColor> behinds = textGrounds(pal);
    behinds << pal.accent;
    QList<QColor> grounds;
    for (const QColor& behind : behinds) {
      const QColor surface = over(surfaceFill(pal.dark), behind);
      for (QColor ground : {surface, over(withAlpha(kit::gold, kGlowAlpha), surface),
                            over(withAlpha(pal.accent, kAccentGlowAlpha), surface)}) {
        ground = over(withAlpha(pal.accent, kTopTintAlpha), over(sheen(pal.dark), ground));
        grounds << (a > 0 ? over(bg, ground) : ground);
      }
    }
    const QColor colour = readableOnAll(mixColor(pal.textRole(PaletteRole::InkSoft), tab, a), grounds);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(3, 0, -3, 0);
    if (a > 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(bg);
      p.drawRoundedRect(box, 18, 18);
    }
    const TextStyle label = ts(colour, 10, a >= 0.5 ? 700 : 400, false, 0.8);
    const QFontMetricsF fm(label.font());
    const double contentH = 26 + 3 + fm.height();
    const double top = box.top() + (box.height() - contentH) / 2;
    p.save();
    p.translate(box.center().x() - 11, top + 2);
    GlyphPainter{AppTabBar::kTabs[i_].glyph, colour}.paint(p, QSizeF(22, 22));
    p.restore();
    p.setFont(label.font());
    p.setPen(colour);
    p.drawText(QRectF(box.left(), top + 29, box.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               AppTabBar::kTabs[i_].label);
  }

private:
  AppTabBar* bar_;
  int i_;
  double amount_;
  QVariantAnimation sel_;
};

AppTabBar::AppTabBar(int index, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), index_(index), onTap_(std::move(onTap)) {
  setFixedHeight(kHeight + kBottomMargin);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(kSideMargin, 0, kSideMargin, kBottomMargin);
  bar_ = new TabBarSurface(this);
  outer->addWidget(bar_);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(0);
  for (int i = 0; i < 4; ++i) {
    cells_[i] = new TabCell(this, i, bar_);
    row->addWidget(cells_[i], 1);
  }
  auto* glaze = new TabBarGlaze(this, bar_);
  glaze->lower();
  // The glaze follows the bar's size.
  struct Follow : QObject {
    QWidget* glaze;
    Follow(QWidget* g, QObject* parent) : QObject(parent), glaze(g) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Resize) glaze->setGeometry(static_cast<QWidget*>(o)->rect());
      return false;
    }
  };
  bar_->installEventFilter(new Follow(glaze, bar_));
  glaze_ = glaze;
  QTimer::singleShot(kDriftDelayMs, this, [this] {
    driftWanted_ = true;
    if (isVisible()) startDrift();
  });
}

void AppTabBar::startDrift() {
  if (drift_ || !driftWanted_) return;
  drift_ = new LoopController(kDriftMs, this, LoopController::Pace::Decor);
  connect(drift_, &LoopController::tick, glaze_, [g = glaze_] { g->update(); });
  drift_->start();
}

// Hidden, the sweep and motes stop ticking; shown again, they start a new cycle.
void AppTabBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  delete drift_;
  drift_ = nullptr;
}

void AppTabBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  startDrift();
}

QColor AppTabBar::tabColour(int i) const {
  const auto& c = kTabs[i].colour;
  return c ? *c : DQ::read(this).accent;
}

void AppTabBar::setIndex(int index) {
  if (index == index_) return;
  index_ = index;
  for (QWidget* c : cells_) static_cast<TabCell*>(c)->sync();
}

}  // namespace halvo::design
