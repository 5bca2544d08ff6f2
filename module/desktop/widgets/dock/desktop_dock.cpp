#include "desktop/widgets/dock/desktop_dock.h"

#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/toast_clearance.h"
#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_panel.h"
#include "design/glass_tip.h"
#include "design/liquid_hover.h"
#include "design/motion.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "desktop/desktop_controller.h"
#include "desktop/panels/display_settings.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"

namespace halvo::desktop {

namespace {

constexpr double kPad = 8;
constexpr double kPillWidth = 112;
constexpr double kDivider = 17;  // 8 each side of a 1-px line

}  // namespace

DesktopDock::DesktopDock(std::function<void()> onTipcase, std::function<void()> onQuickSwitch,
                         std::function<void()> onAppearance, Clock* clock, QWidget* parent)
    : QWidget(parent),
      onTipcase_(std::move(onTipcase)),
      onQuickSwitch_(std::move(onQuickSwitch)),
      onAppearance_(std::move(onAppearance)),
      clock_(clock ? clock : Clock::system()) {
  setObjectName(QStringLiteral("DesktopDock"));
  setProperty(kKeepClearOfToasts, true);
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  setServices(Provider::of<AppearanceService>(parent), Provider::of<DesktopController>(parent));
  slideAnim_.setDuration(kSlideMs);
  slideAnim_.setEasingCurve(design::motion::cubic(0.16, 1, 0.3, 1));
  connect(&slideAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    slide_ = v.toDouble();
    update();
  });
  // Items come up to their hover look and go back at the shared hover effect's pace.
  liftAnim_.setStartValue(0.0);
  liftAnim_.setEndValue(1.0);
  liftAnim_.setDuration(design::LiquidHover::kForwardMs);
  connect(&liftAnim_, &QVariantAnimation::valueChanged, this, [this] {
    const double ms = liftAnim_.currentTime();
    for (int i = 0; i < ItemCount; ++i) {
      const double from = liftFrom_[i];
      liftC_[i] = i == hoverItem_ ? std::min(1.0, from + ms / design::LiquidHover::kForwardMs)
                                  : std::max(0.0, from - ms / design::LiquidHover::kReverseMs);
    }
    update();
  });
  // The collapse button's place, for the coach marks.
  collapseAnchor_ = new QWidget(this);
  collapseAnchor_->setObjectName(QStringLiteral("dockCollapse"));
  collapseAnchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The coach marks dim everything but this button while the pointer is on their overlay, so
  // the dock sits at rest (sunk) all the while: the hole goes where the button rests.
  collapseAnchor_->setGeometry(itemRect(Collapse).translated(0, kSink * kBarHeight).toAlignedRect());
  setGuideTarget(guideDockCollapseKey, collapseAnchor_);
  resize(sizeHint());
}

DesktopDock::~DesktopDock() = default;

void DesktopDock::setServices(AppearanceService* appearance, DesktopController* controller) {
  if (appearance_) disconnect(appearance_, nullptr, this, nullptr);
  appearance_ = appearance;
  controller_ = controller;
  if (appearance_) connect(appearance_, &AppearanceService::changed, this, [this] { update(); });
  update();
}

QString DesktopDock::captureTooltip(const QString& captureKey) {
  return QStringLiteral("截屏记日记（双击悬浮球 / Ctrl+Alt+%1）")
      .arg(captureKey.isEmpty() ? QStringLiteral("S") : captureKey);
}

QString DesktopDock::tooltipOf(Item item) const {
  switch (item) {
    case Pill:
      return QStringLiteral("江湖笺匣（Ctrl+Alt+J）");
    case Capture:
      return captureTooltip(controller_ ? controller_->captureKey() : QString());
    case QuickSwitch:
      return QStringLiteral("快速跳转（Ctrl+K）");
    case Appearance:
      return QStringLiteral("外观配色（Ctrl+,）");
    case DisplaySettings:
      return QStringLiteral("桌面设置（启动 · 字体 · 内容宽度）");
    case Collapse:
      return QStringLiteral("收起到悬浮球（记录不会停，一直在跑）");
    case ItemCount:
      break;
  }
  return {};
}

QSize DesktopDock::sizeHint() const {
  const double w = kPad + kPillWidth + kDivider + 5 * kButtonWidth + kPad;
  return {static_cast<int>(w), static_cast<int>(kBarHeight * (1 + kSink)) + 2};
}

QRectF DesktopDock::itemRect(Item item) const {
  const double top = (kBarHeight - kButtonHeight) / 2.0;
  if (item == Pill) return {kPad, (kBarHeight - kPillHeight) / 2.0, kPillWidth, kPillHeight};
  const double x = kPad + kPillWidth + kDivider + (item - Capture) * kButtonWidth;
  return {x, top, static_cast<double>(kButtonWidth), static_cast<double>(kButtonHeight)};
}

double DesktopDock::barOffset() const { return slide_ * kSink * kBarHeight; }

int DesktopDock::itemAt(QPointF at) const {
  const QPointF p = at - QPointF(0, barOffset());
  for (int i = 0; i < ItemCount; ++i)
    if (itemRect(static_cast<Item>(i)).contains(p)) return i;
  return -1;
}

void DesktopDock::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  slideAnim_.stop();
  slideAnim_.setStartValue(slide_);
  slideAnim_.setEndValue(0.0);
  slideAnim_.start();
  update();
}

void DesktopDock::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  setHoverItem(-1);
  slideAnim_.stop();
  slideAnim_.setStartValue(slide_);
  slideAnim_.setEndValue(1.0);
  slideAnim_.start();
  update();
}

void DesktopDock::startLift() {
  liftFrom_ = liftC_;
  liftAnim_.stop();
  liftAnim_.start();
}

void DesktopDock::setHoverItem(int item) {
  if (item == hoverItem_) return;
  hoverItem_ = item;
  startLift();
  tooltipTimer_.reset();
  if (!shownTooltip_.isEmpty()) {
    shownTooltip_.clear();
    design::hideTip();
  }
  if (item >= 0) tooltipTimer_ = startOneShot(*clock_, kTooltipDelay, [this] { showTooltip(); });
  update();
}

void DesktopDock::showTooltip() {
  if (hoverItem_ < 0) return;
  shownTooltip_ = tooltipOf(static_cast<Item>(hoverItem_));
  const QRectF r = itemRect(static_cast<Item>(hoverItem_)).translated(0, barOffset());
  const QRect item = r.toAlignedRect();
  design::showTipBeside(QRect(mapToGlobal(item.topLeft()), item.size()), shownTooltip_, this);
}

void DesktopDock::mouseMoveEvent(QMouseEvent* event) { setHoverItem(itemAt(event->position())); }

void DesktopDock::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressedItem_ = itemAt(event->position());
  update();
}

void DesktopDock::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int item = itemAt(event->position());
  const bool same = item >= 0 && item == pressedItem_;
  pressedItem_ = -1;
  update();
  if (same) activate(static_cast<Item>(item));
}

void DesktopDock::activate(Item item) {
  switch (item) {
    case Pill:
      if (onTipcase_) onTipcase_();
      break;
    case Capture:
      if (controller_) controller_->startScreenDiary();
      break;
    case QuickSwitch:
      if (onQuickSwitch_) onQuickSwitch_();
      break;
    case Appearance:
      if (onAppearance_) onAppearance_();
      break;
    case DisplaySettings:
      showDesktopDisplaySettings(this,
                                 PanelServices::fromTree(this, clock_));  // runs until the dialog closes
      break;
    case Collapse:
      if (controller_) controller_->toBall();
      break;
    case ItemCount:
      break;
  }
}

void DesktopDock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = design::DQ::of(this).dark;  // the brightness of the window it is on
  const AppearanceSettings look = appearance_ ? appearance_->settings() : AppearanceSettings();
  const QColor theme = look.primary();
  const QColor secondary = look.secondary();
  p.setOpacity(0.86 + 0.14 * (1 - slide_));
  p.translate(0, barOffset());

  const QRectF bar(0.5, 0.5, width() - 1.0, kBarHeight - 1.0);
  const QColor fill =
      design::GlassPalette::tinted(design::GlassPalette::fillStrong(dark), theme, hovered_ ? 0.1 : 0.04);
  p.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(255, 255, 255, 170), 1));
  p.setBrush(fill);
  p.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);

  auto lift = [&](int item, double grow) {
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(liftC_[item]);
    const double scale = item == pressedItem_ ? 0.975 : 1 + (grow - 1) * t;
    return std::pair<double, double>(scale, -3 * t);
  };

  // The letters pill.
  {
    const QRectF r = itemRect(Pill);
    const auto [scale, dy] = lift(Pill, 1.06);
    p.save();
    // The pill stays solid while the bar sinks and fades: its text is made readable on the pill's
    // own gradient, which a faded pill would no longer show (it took the colour of whatever lay
    // behind the dock: 3.4:1 in the dark).
    p.setOpacity(1);
    p.translate(r.center() + QPointF(0, dy));
    p.scale(scale, scale);
    p.translate(-r.center());
    QColor shadow = theme;
    shadow.setAlphaF(0.28f);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(r.translated(0, 2), kPillHeight / 2.0, kPillHeight / 2.0);
    // White on the pill's gradient, or moved as far as it must to read on both of its ends (white
    // read at 1.7:1 on the default gold).
    const InkOnGradient on = InkOnGradient::of(theme, design::mixColor(theme, secondary, 0.85));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, on.from);
    g.setColorAt(1, on.to);
    p.setBrush(g);
    p.drawRoundedRect(r, kPillHeight / 2.0, kPillHeight / 2.0);
    const QColor ink = on.ink;
    p.save();
    p.translate(r.left() + 12, r.center().y() - 8.5);
    GlazePainter{GlyphId::jianxia, ink, true, false, dark}.paint(p, 17);
    p.restore();
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(r.adjusted(34, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("江湖笺匣"));
    p.restore();
  }
  // The divider.
  {
    const double x = kPad + kPillWidth + kDivider / 2;
    p.setPen(QPen(dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 36), 1));
    p.drawLine(QPointF(x, (kBarHeight - 20) / 2.0), QPointF(x, (kBarHeight + 20) / 2.0));
  }
  // The glyph buttons.
  const QColor ink = dark ? QColor(0xEC, 0xE8, 0xE1) : QColor(0x26, 0x24, 0x21);
  const GlyphId glyphs[] = {GlyphId::frame, GlyphId::search, GlyphId::knob, GlyphId::tune, GlyphId::jianxia};
  for (int i = Capture; i <= Collapse; ++i) {
    const QRectF r = itemRect(static_cast<Item>(i));
    const auto [scale, dy] = lift(i, 1.14);
    const bool primary = i == Capture;
    p.save();
    p.translate(r.center() + QPointF(0, dy));
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    if (primary) {
      p.setBrush(theme);
      p.drawEllipse(QPointF(0, 0), 16, 16);
    } else if (i == hoverItem_) {
      QColor glow = theme;
      glow.setAlphaF(dark ? 0.22f : 0.14f);
      p.setBrush(glow);
      p.drawEllipse(QPointF(0, 0), 16, 16);
    }
    QColor c = primary ? QColor(255, 255, 255) : ink;
    if (!primary) c.setAlphaF(0.62f);
    p.translate(-9.5, -9.5);
    GlazePainter{glyphs[i - Capture], c, true, false, dark}.paint(p, 19);
    p.restore();
  }
}

}  // namespace halvo::desktop
