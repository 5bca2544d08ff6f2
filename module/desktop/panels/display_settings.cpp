#include "desktop/panels/display_settings.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "core/utf8.h"
#include "design/font_fallbacks.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/liquid_hover.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/ui_scale.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"

namespace halvo::desktop {

namespace {

PanelChip::Look chipLook(const PanelLook& l) {
  PanelChip::Look c;
  c.text = l.text;
  c.border = l.border;
  c.selectedBorder = l.accent;
  QColor fill = l.accent;
  fill.setAlphaF(l.dark ? 0.28f : 0.14f);
  c.selectedFill = fill;
  // The label in the accent, as far as it reads on the tinted chip (a dark theme colour on the
  // dark dialog is brought up toward white).
  c.selectedText = DisplaySettings::selectedChipText(l);
  c.selectedBorderWidth = 1.4;
  c.height = 32;
  c.radius = 12;
  c.changeMs = DisplaySettings::kChipChangeMs;
  return c;
}

// A chip with the shared hover (lift, growth, press) and, while selected, a soft accent shadow
// that comes and goes with the chip's change of look. The hover takes the pointer; the chip
// stays the button (a tap clicks it).
QWidget* hoverChip(PanelChip* chip, const QColor& accent) {
  design::LiquidHoverOptions o;
  o.radius = 12;
  o.lift = DisplaySettings::kChipLift;
  o.hoverScale = DisplaySettings::kChipHoverScale;
  o.pressScale = DisplaySettings::kChipPressScale;
  o.glow = false;
  QPointer<PanelChip> target(chip);
  o.onTap = [target] {
    if (target && target->isEnabled()) target->click();
  };
  chip->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* hover = new design::LiquidHover(chip, o);
  hover->setObjectName(chip->objectName() + QStringLiteral("_hover"));
  hover->setToolTip(chip->toolTip());
  if (!chip->isEnabled()) hover->setCursor(Qt::ArrowCursor);
  auto shadow = [hover, accent](double t) {
    QColor c = accent;
    c.setAlphaF(static_cast<float>(0.26 * t));
    hover->setShadows(t > 0 ? design::BoxShadows{{c, {0, 4}, 12, -2}} : design::BoxShadows{}, 12);
  };
  shadow(chip->selectedness());
  QObject::connect(chip, &PanelChip::selectednessChanged, hover, shadow);
  return hover;
}

// "完成": a pill of the theme's gradient with bold text, white or moved as far as it must to read on
// both ends of the gradient.
class GradientPill : public QAbstractButton {
public:
  GradientPill(const QString& text, QList<QColor> colours) : colours_(std::move(colours)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }
  QSize sizeHint() const override {
    QFont f = font();
    f.setPixelSize(qRound(14 * design::ui::fontScale()));
    f.setBold(true);
    return QSize(QFontMetrics(f).horizontalAdvance(text()) + 48, 38);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, colours_.value(0));
    g.setColorAt(1, colours_.value(1, colours_.value(0)));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    QFont f = font();
    f.setPixelSize(qRound(14 * design::ui::fontScale()));
    f.setBold(true);
    p.setFont(f);
    p.setPen(design::readableOnAll(Qt::white, {colours_.value(0), colours_.value(1, colours_.value(0))}));
    p.drawText(r, Qt::AlignCenter, text());
  }

private:
  QList<QColor> colours_;
};

bool fontInstalled(const DesktopFont& font) { return !font.family || QFontDatabase::hasFamily(*font.family); }

// The row of the stored key, as the chips show it: the system's row for a font this computer
// lacks (the text is drawn in the system font then); none for a key the table does not know.
const DesktopFont* chosenRow(const QString& key) {
  for (const DesktopFont& f : desktopFonts())
    if (key == QLatin1String(f.key)) return fontInstalled(f) ? &f : &desktopFonts().front();
  return nullptr;
}

}  // namespace

const QList<double>& DisplaySettings::scales() {
  static const QList<double> list{0.85, 0.9, 1.0, 1.1, 1.25, 1.4};
  return list;
}

QString DisplaySettings::percentText(double scale) {
  return QString::number(std::lround(scale * 100)) + u("%");
}

bool DisplaySettings::scaleChosen(double chip, double stored) { return std::abs(chip - stored) < 0.001; }

QColor DisplaySettings::selectedChipText(const PanelLook& look) {
  QColor fill = look.accent;
  fill.setAlphaF(look.dark ? 0.28f : 0.14f);
  // The selected chip's tint is translucent and lies over its own accent shadow (hoverChip), on the
  // dialog's card (the dialog's own look has no fill: it was measured over a transparent ground,
  // i.e. black, and the label read at 2.8:1 in light).
  QColor shadow = look.accent;
  shadow.setAlphaF(0.26f);
  QColor text = look.accent;
  for (const QColor& card :
       {PanelLook::of(look.dark, look.accent).fill, design::DPalette(look.dark, look.accent).card}) {
    for (const QColor& ground :
         {card, design::over(fill, card), design::over(fill, design::over(shadow, card))})
      text = design::readableOn(text, ground);
  }
  return text;
}

double DisplaySettings::previewScale(double fontScale) const {
  // The app's own text scale for the stored one (the display's width counts too), so the sample
  // shows the size the app's text takes.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  return desktopTextScale(fontScale, screen ? screen->geometry().width() : 0, 1.0);
}

DisplaySettings::DisplaySettings(PanelServices services, design::GlassDialog* host, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
  setObjectName(QStringLiteral("DisplaySettings"));
  // The look is taken once, when the dialog opens.
  look_ = PanelLook::of(s_.dark(host), s_.accent(host));
  look_.fill = Qt::transparent;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(22, 20, 22, 16);
  outer->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->addWidget(new GlyphMark(PanelGlyph::Text, 18, look_.accent));
  header->addWidget(panelLabel(u("桌面设置"), look_.text, 17, true, 1), 1);
  outer->addLayout(header);

  auto* scroll = clearScrollArea();
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 6, 0);
  col->setSpacing(10);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  QPointer<DesktopController> controller = s_.controller;
  QPointer<DesktopSettings> settings = s_.settings;
  auto section = [&](const char* text) { col->addWidget(panelLabel(u(text), look_.muted, 12, true, 1)); };
  auto switchRow = [&](const char* name, const char* title, QLabel** hint, std::function<void(bool)> change) {
    auto* row = new QHBoxLayout;
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(panelLabel(u(title), look_.text, 14, true, 1));
    *hint = panelLabel(QString(), look_.muted, 12, false, 1);
    text->addWidget(*hint);
    row->addLayout(text, 1);
    auto* sw = new PanelSwitch(look_.accent);
    sw->setObjectName(QString::fromLatin1(name));
    connect(sw, &QAbstractButton::clicked, this, [this, change](bool v) {
      change(v);
      refresh();
    });
    row->addWidget(sw, 0, Qt::AlignVCenter);
    col->addLayout(row);
    return sw;
  };

  section("启动");
  autoStart_ = switchRow("autoStart", "开机自动启动", &autoStartHint_, [controller](bool v) {
    if (controller) controller->setAutoStart(v);
  });
  showBall_ = switchRow("showBall", "显示悬浮球", &showBallHint_, [controller](bool v) {
    if (controller) controller->setShowBall(v);
  });

  section("字体大小");
  auto* sizes = new QHBoxLayout;
  sizes->setSpacing(6);
  for (double sc : scales()) {
    auto* chip = new PanelChip(percentText(sc), chipLook(look_));
    chip->setObjectName(QStringLiteral("size_") + percentText(sc));
    connect(chip, &QAbstractButton::clicked, this, [settings, sc] {
      if (settings) settings->setFontScale(sc);
    });
    sizes->addWidget(hoverChip(chip, look_.accent));
    sizeChips_ << chip;
  }
  sizes->addStretch(1);
  col->addLayout(sizes);
  current_ = panelLabel(QString(), look_.muted, 12, false, 1);
  current_->setObjectName(QStringLiteral("current"));
  col->addWidget(current_);

  section("字体");
  auto* fonts = new QGridLayout;
  fonts->setSpacing(6);
  int i = 0;
  for (const DesktopFont& f : desktopFonts()) {
    const QString key = QString::fromLatin1(f.key);
    auto* chip = new PanelChip(f.label, chipLook(look_));
    chip->setObjectName(QStringLiteral("font_") + key);
    // A font this computer does not have cannot be chosen: the text would stay in the system's.
    if (!fontInstalled(f)) {
      chip->setEnabled(false);
      chip->setToolTip(u("这台电脑没有这个字体"));
    }
    connect(chip, &QAbstractButton::clicked, this, [settings, key] {
      if (settings) settings->setFontFamily(key);
    });
    fonts->addWidget(hoverChip(chip, look_.accent), i / 3, i % 3);
    fontChips_ << chip;
    ++i;
  }
  col->addLayout(fonts);
  auto* previewBox = new QWidget;
  previewBox->setObjectName(QStringLiteral("previewBox"));
  QColor tint = look_.accent;
  tint.setAlphaF(0.06f);
  previewBox->setStyleSheet(
      QStringLiteral("#previewBox { background: rgba(%1,%2,%3,%4); border-radius: 12px; }")
          .arg(tint.red())
          .arg(tint.green())
          .arg(tint.blue())
          .arg(tint.alphaF()));
  auto* pv = new QVBoxLayout(previewBox);
  pv->setContentsMargins(14, 10, 14, 12);
  pv->addWidget(panelLabel(u("预览"), look_.muted, 11, false, 1));
  preview_ = new QLabel(u("今天也认真记了一笔，成长看得见。"));
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setTextFormat(Qt::PlainText);
  pv->addWidget(preview_);
  col->addWidget(previewBox);

  section("内容区宽度");
  compact_ = switchRow("compactContent", "收成阅读列（推荐）", &compactHint_, [settings](bool v) {
    if (settings) settings->setCompactContent(v);
  });
  col->addStretch(1);

  auto* line = new FillBox(look_.border, QSize(0, 1));
  outer->addWidget(line);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // The theme's gradient as the dialog opens (two colours in the duo mode, else the one).
  const QList<QColor> gradient =
      s_.appearance ? s_.appearance->settings().themeGradient() : QList<QColor>{look_.accent, look_.accent};
  auto* done = new GradientPill(u("完成"), gradient);
  done->setObjectName(QStringLiteral("done"));
  done->setMinimumWidth(96);
  QPointer<design::GlassDialog> dialog(host);
  connect(done, &QAbstractButton::clicked, this, [dialog] {
    if (dialog) dialog->close();
  });
  // The press shrinks the pill (the wrapper takes the pointer; the pill stays the button).
  done->setAttribute(Qt::WA_TransparentForMouseEvents);
  QPointer<GradientPill> pill(done);
  auto* press = new design::PressableScale(done, kDonePressScale, [pill] {
    if (pill) pill->click();
  });
  press->setObjectName(QStringLiteral("doneScale"));
  press->setCursor(Qt::PointingHandCursor);
  buttons->addWidget(press);
  outer->addLayout(buttons);

  if (s_.settings) connect(s_.settings, &DesktopSettings::changed, this, &DisplaySettings::refresh);
  refresh();
}

void DisplaySettings::refresh() {
  DesktopSettings* st = s_.settings;
  if (!st) return;
  autoStart_->setChecked(st->autoStart());
  autoStartHint_->setText(st->autoStart() ? u("开机后在后台待命，不弹窗") : u("开机不自动运行"));
  showBall_->setChecked(st->showBall());
  showBallHint_->setText(st->showBall() ? u("收起时缩成小球，随时点开")
                                        : u("收起后不留窗口，记录照常；托盘可随时叫回"));
  compact_->setChecked(st->compactContent());
  compactHint_->setText(st->compactContent() ? u("内容居中，最大 900px") : u("铺满整窗"));
  for (int i = 0; i < sizeChips_.size(); ++i)
    sizeChips_[i]->setSelected(scaleChosen(scales()[i], st->fontScale()));
  current_->setText(u("当前 ") + percentText(st->fontScale()) + u("，大屏建议 110%~125%"));
  // The font the text is drawn in shows as chosen: the system's for a font this computer lacks
  // (the default "微软雅黑" on Linux), not the stored name; no chip for a key the table does not
  // know (the text is drawn in the system font then).
  const DesktopFont* chosen = chosenRow(st->fontFamily());
  int i = 0;
  for (const DesktopFont& f : desktopFonts()) fontChips_[i++]->setSelected(&f == chosen);
  QFont font = preview_->font();
  font.setFamilies(design::familiesWithFallbacks(chosen && chosen->family ? *chosen->family : QFont().family()));
  // The sample follows the size chosen at once, as the app's text will: 14 at the chosen scale.
  font.setPixelSize(qRound(kPreviewPx * previewScale(st->fontScale())));
  preview_->setFont(font);
  QPalette pal = preview_->palette();
  pal.setColor(QPalette::WindowText, look_.text);
  preview_->setPalette(pal);
}

Task<> showDesktopDisplaySettings(QWidget* context) {
  return showDesktopDisplaySettings(context, PanelServices::fromTree(context));
}

Task<> showDesktopDisplaySettings(QWidget* context, PanelServices services) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  design::GlassDialog::Builder builder = [services](design::GlassDialog* dialog) -> QWidget* {
    auto* body = new DisplaySettings(services, dialog);
    body->setMaximumHeight(600);
    return strongGlass(body);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(view, builder, 520);
  co_await shown;
}

}  // namespace halvo::desktop
