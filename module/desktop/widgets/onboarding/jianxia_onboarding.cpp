#include "desktop/widgets/onboarding/jianxia_onboarding.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/palette.h"
#include "desktop/desktop_settings.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"

namespace halvo::desktop {

namespace {

QFont pixelFont(const QFont& base, int px, QFont::Weight weight) {
  QFont f = base;
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

struct Colours {
  QColor ink, faint, panel, tint;
  static Colours of(bool dark, const QColor& theme) {
    Colours c;
    c.ink = dark ? QColor(0xF0, 0xEC, 0xE4) : QColor(0x24, 0x22, 0x1F);
    c.faint = dark ? QColor(0xA8, 0xA2, 0x97) : QColor(0x77, 0x71, 0x68);
    c.panel = design::GlassPalette::fillStrong(dark);
    c.panel.setAlphaF(std::max(0.92f, c.panel.alphaF()));
    c.tint = theme;
    c.tint.setAlphaF(dark ? 0.16f : 0.09f);
    return c;
  }
};

constexpr double kPad = 22;

void paintLines(QPainter& p, const QRectF& box, const QStringList& lines, const Colours& c,
                const QColor& theme, const QFont& font) {
  p.setPen(Qt::NoPen);
  p.setBrush(c.tint);
  p.drawRoundedRect(box, 12, 12);
  p.setFont(font);
  double y = box.top() + 12;
  for (const QString& line : lines) {
    p.setPen(Qt::NoPen);
    p.setBrush(theme);
    p.drawEllipse(QPointF(box.left() + 16, y + 10), 3, 3);
    p.setPen(c.ink);
    p.drawText(QRectF(box.left() + 28, y, box.width() - 40, 20), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += 26;
  }
}

void paintButtons(QPainter& p, const QRectF& text, const QString& textLabel, const QRectF& filled,
                  const QString& filledLabel, const QColor& theme, const Colours& c, const QFont& font) {
  p.setFont(font);
  p.setPen(c.faint);
  p.drawText(text, Qt::AlignCenter, textLabel);
  p.setPen(Qt::NoPen);
  p.setBrush(theme);
  p.drawRoundedRect(filled, filled.height() / 2, filled.height() / 2);
  // The fill's readable-on colour: white, or brought toward black as far as a light theme colour
  // needs (white read 2.2:1 on the default gold).
  p.setPen(design::readableOn(Qt::white, theme));
  p.drawText(filled, Qt::AlignCenter, filledLabel);
}

}  // namespace

const QList<OnboardingStep>& JianxiaOnboarding::steps() {
  static const QList<OnboardingStep> list{
      {QString::fromUtf8("\u2709\uFE0F"),
       QStringLiteral("写一件事，换一封笺匣"),
       QStringLiteral("在首页写下来就行，不用想得很完整。"),
       {QStringLiteral("点「妙计来」，等一封能照着做的回信"),
        QStringLiteral("不知道写什么：切到「主动触发」，它自己看着来")}},
      {QStringLiteral("👀"),
       QStringLiteral("它只看你用什么软件"),
       QStringLiteral("默认只记名字和时长，不读内容。"),
       {QStringLiteral("想更懂你：右键悬浮球 → 更多设置 → 重点观察"),
        QStringLiteral("不想被看：同一处逐路关掉，立即停采")}},
      {QStringLiteral("📱"),
       QStringLiteral("回信在哪看"),
       QStringLiteral("主界面「我的笺匣」，手机上也能收。"),
       {QStringLiteral("小程序搜「禾沃空间」，同一个账号登录"), QStringLiteral("有回复会推送到微信")}},
  };
  return list;
}

JianxiaOnboarding::JianxiaOnboarding(AppearanceService* appearance, std::function<void()> onClose,
                                     QWidget* parent)
    : QWidget(parent), appearance_(appearance), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("JianxiaOnboarding"));
  markAnim_.setDuration(240);
  connect(&markAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    marks_ = v.toDouble();
    update();
  });
  // It follows the appearance while open.
  if (appearance_) connect(appearance_, &AppearanceService::changed, this, [this] { update(); });
}

namespace {
constexpr double kLinesTop = 84;    // below the pad: header and subtitle
constexpr double kFooterGap = 20;   // between the lines' box and the footer's buttons
double linesHeight(qsizetype lines) { return 24 + 26 * double(lines) - 6; }
}  // namespace

QSize JianxiaOnboarding::sizeHint() const {
  // As tall as the step with the most lines needs, so the footer sits under the box (no empty
  // band) and stays in one place from step to step.
  qsizetype most = 0;
  for (const OnboardingStep& s : steps()) most = std::max(most, s.lines.size());
  return {440, int(std::ceil(kPad + kLinesTop + linesHeight(most) + kFooterGap + 36 + kPad))};
}

QRectF JianxiaOnboarding::linesRect() const {
  return {kPad, kPad + kLinesTop, width() - 2 * kPad, linesHeight(steps()[step_].lines.size())};
}

QString JianxiaOnboarding::counterText() const { return QStringLiteral("%1/3").arg(step_ + 1); }

QString JianxiaOnboarding::primaryLabel() const {
  return step_ < 2 ? QStringLiteral("下一步") : QStringLiteral("开始使用");
}

QRectF JianxiaOnboarding::primaryRect() const {
  return {width() - kPad - 104, height() - kPad - 36, 104, 36};
}

QRectF JianxiaOnboarding::skipRect() const {
  return {primaryRect().left() - 8 - 64, primaryRect().top(), 64, 36};
}

void JianxiaOnboarding::next() {
  if (step_ < 2) {
    markAnim_.stop();
    markAnim_.setStartValue(static_cast<double>(step_));
    ++step_;
    markAnim_.setEndValue(static_cast<double>(step_));
    markAnim_.start();
    update();
    return;
  }
  if (onClose_) onClose_();
}

void JianxiaOnboarding::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (primaryRect().contains(event->position())) {
    next();
  } else if (skipRect().contains(event->position())) {
    if (onClose_) onClose_();
  }
}

void JianxiaOnboarding::paintEvent(QPaintEvent*) {
  const bool dark = design::DQ::of(this).dark;  // the brightness of the window it is on
  const AppearanceSettings look = appearance_ ? appearance_->settings() : AppearanceSettings();
  const QColor theme = AppearanceSettings::hex(look.themeColor);
  const QColor secondary = AppearanceSettings::hex(look.secondaryColor);
  const Colours c = Colours::of(dark, theme);
  const OnboardingStep& s = steps()[step_];
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(dark ? QColor(255, 255, 255, 28) : QColor(255, 255, 255, 200), 1));
  p.setBrush(c.panel);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);

  // Header: the emoji on its emblem, the title, the counter.
  const QRectF emblem(kPad, kPad, 40, 40);
  QLinearGradient g(emblem.topLeft(), emblem.bottomRight());
  g.setColorAt(0, theme);
  g.setColorAt(1, secondary);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(emblem, 12, 12);
  p.setFont(pixelFont(font(), 20, QFont::Normal));
  p.setPen(Qt::white);
  p.drawText(emblem, Qt::AlignCenter, s.emoji);
  p.setFont(pixelFont(font(), 17, QFont::Bold));
  p.setPen(c.ink);
  p.drawText(QRectF(emblem.right() + 12, kPad, width() - emblem.right() - 12 - kPad - 40, 40),
             Qt::AlignLeft | Qt::AlignVCenter, s.title);
  p.setFont(pixelFont(font(), 12, QFont::DemiBold));
  p.setPen(c.faint);
  p.drawText(QRectF(width() - kPad - 40, kPad, 40, 40), Qt::AlignRight | Qt::AlignVCenter, counterText());

  p.setFont(pixelFont(font(), 13, QFont::Normal));
  p.setPen(c.faint);
  p.drawText(QRectF(kPad, kPad + 52, width() - 2 * kPad, 20), Qt::AlignLeft | Qt::AlignVCenter, s.subtitle);
  paintLines(p, linesRect(), s.lines, c, theme,
             pixelFont(font(), 13, QFont::Normal));

  // Footer: the step marks, then the buttons.
  const double markY = primaryRect().center().y() - 3;
  double x = kPad;
  for (int i = 0; i < 3; ++i) {
    const double current = std::max(0.0, 1 - std::abs(marks_ - i));  // 1 on the current step
    const double w = 6 + 12 * current;
    QColor mark = design::mixColor(c.faint, theme, current);
    mark.setAlphaF(static_cast<float>(0.4 + 0.6 * current));
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawRoundedRect(QRectF(x, markY, w, 6), 3, 3);
    x += w + 6;
  }
  paintButtons(p, skipRect(), QStringLiteral("跳过"), primaryRect(), primaryLabel(), theme, c,
               pixelFont(font(), 14, QFont::DemiBold));
}

const QStringList& MiniappBindView::lines() {
  static const QStringList list{QStringLiteral("在微信里搜索小程序「禾沃空间」"),
                                QStringLiteral("用同一个账号（手机号）登录一次"),
                                QStringLiteral("在小程序里允许「接收提醒」")};
  return list;
}

MiniappBindView::MiniappBindView(QColor theme, bool dark, DesktopSettings* settings,
                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), theme_(theme), dark_(dark), settings_(settings), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("MiniappBindDialog"));
}

QSize MiniappBindView::sizeHint() const { return {440, 330}; }

QRectF MiniappBindView::boundRect() const { return {width() - kPad - 150, height() - kPad - 36, 150, 36}; }

QRectF MiniappBindView::laterRect() const { return {boundRect().left() - 8 - 64, boundRect().top(), 64, 36}; }

Task<> MiniappBindView::confirm() {
  QPointer<MiniappBindView> self(this);
  if (settings_ && !settings_->miniappBound()) co_await settings_->setMiniappBound();
  if (self && self->onClose_) self->onClose_();
}

void MiniappBindView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (boundRect().contains(event->position())) {
    confirm();
  } else if (laterRect().contains(event->position())) {
    if (onClose_) onClose_();
  }
}

void MiniappBindView::paintEvent(QPaintEvent*) {
  const Colours c = Colours::of(dark_, theme_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(dark_ ? QColor(255, 255, 255, 28) : QColor(255, 255, 255, 200), 1));
  p.setBrush(c.panel);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
  const QRectF emblem(kPad, kPad, 40, 40);
  p.setPen(Qt::NoPen);
  p.setBrush(c.tint);
  p.drawRoundedRect(emblem, 12, 12);
  p.setFont(pixelFont(font(), 20, QFont::Normal));
  p.setPen(c.ink);
  p.drawText(emblem, Qt::AlignCenter, QStringLiteral("📱"));
  p.setFont(pixelFont(font(), 17, QFont::Bold));
  p.drawText(QRectF(emblem.right() + 12, kPad, width() - emblem.right() - 12 - kPad, 40),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("让笺匣提醒到手机上"));
  p.setFont(pixelFont(font(), 13, QFont::Normal));
  p.setPen(c.faint);
  p.drawText(QRectF(kPad, kPad + 52, width() - 2 * kPad, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("电脑端和手机端是同一份数据。分三步："));
  const QRectF box(kPad, kPad + 82, width() - 2 * kPad, 24 + 26 * 3 - 6);
  paintLines(p, box, lines(), c, theme_, pixelFont(font(), 13, QFont::Normal));
  const QRectF note(kPad, box.bottom() + 12, width() - 2 * kPad, 36);
  p.setPen(Qt::NoPen);
  p.setBrush(c.tint);
  p.drawRoundedRect(note, 10, 10);
  p.save();
  p.translate(note.left() + 10, note.center().y() - 9);
  GlazePainter{GlyphId::info, theme_, true, false, dark_}.paint(p, 18);
  p.restore();
  p.setFont(pixelFont(font(), 12, QFont::Normal));
  p.setPen(c.ink);
  p.drawText(note.adjusted(36, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("笺匣有回复时，小程序会推送给你。"));
  paintButtons(p, laterRect(), QStringLiteral("稍后"), boundRect(), QStringLiteral("我已在手机登录过"),
               theme_, c, pixelFont(font(), 14, QFont::DemiBold));
}

Task<> runJianxiaOnboarding(QWidget* context, bool onboarding) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  QPointer<DesktopSettings> settings = Provider::of<DesktopSettings>(view);
  auto* appearance = Provider::of<AppearanceService>(view);
  auto builder = [appearance](design::GlassDialog* dialog) -> QWidget* {
    QPointer<design::GlassDialog> d(dialog);
    return new JianxiaOnboarding(appearance, [d] {
      if (d) d->close(QVariant(true));
    });
  };
  co_await design::showGlassDialog(view, builder, 480, !onboarding);
  if (settings && !settings->onboardingDone()) co_await settings->setOnboardingDone();
}

Task<> showMiniappBindDialog(QWidget* context) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  auto* settings = Provider::of<DesktopSettings>(view);
  auto* appearance = Provider::of<AppearanceService>(view);
  const QColor theme =
      appearance ? AppearanceSettings::hex(appearance->settings().themeColor) : QColor(0xD9, 0xA4, 0x41);
  const bool dark = design::DQ::read(view).dark;
  auto builder = [theme, dark, settings](design::GlassDialog* dialog) -> QWidget* {
    QPointer<design::GlassDialog> d(dialog);
    return new MiniappBindView(theme, dark, settings, [d] {
      if (d) d->close(QVariant(true));
    });
  };
  co_await design::showGlassDialog(view, builder, 480, true);
}

}  // namespace halvo::desktop
