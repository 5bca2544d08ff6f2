#include "desktop/panels/display_settings.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "core/utf8.h"
#include "design/font_fallbacks.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"

namespace halvo::desktop {

namespace {

PanelChip::Look chipLook(const PanelLook& l) {
  PanelChip::Look c;
  c.text = l.text;
  c.selectedText = l.accent;
  c.border = l.border;
  c.selectedBorder = l.accent;
  QColor fill = l.accent;
  fill.setAlphaF(l.dark ? 0.28f : 0.14f);
  c.selectedFill = fill;
  c.selectedBorderWidth = 1.4;
  c.height = 32;
  c.radius = 12;
  return c;
}

bool fontInstalled(const DesktopFont& font) { return !font.family || QFontDatabase::hasFamily(*font.family); }

// The row whose font the text is drawn in (the program draws in the system font otherwise).
const DesktopFont& fontInUse(const QString& key) {
  const DesktopFont& chosen = desktopFontOf(key);
  return fontInstalled(chosen) ? chosen : desktopFonts().front();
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
    sizes->addWidget(chip);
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
    fonts->addWidget(chip, i / 3, i % 3);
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

  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, look_.border);
  line->setPalette(pal);
  outer->addWidget(line);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* done = new PanelButton(u("完成"), PanelButton::Kind::Filled, look_.accent);
  done->setObjectName(QStringLiteral("done"));
  done->setMinimumWidth(96);
  QPointer<design::GlassDialog> dialog(host);
  connect(done, &QAbstractButton::clicked, this, [dialog] {
    if (dialog) dialog->close();
  });
  buttons->addWidget(done);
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
  // The font the text is drawn in shows as chosen: the system's for an unknown key or a font this
  // computer lacks (the default "微软雅黑" on Linux), not the stored name.
  const DesktopFont& chosen = fontInUse(st->fontFamily());
  int i = 0;
  for (const DesktopFont& f : desktopFonts()) fontChips_[i++]->setSelected(&f == &chosen);
  QFont font = preview_->font();
  font.setFamilies(design::familiesWithFallbacks(chosen.family ? *chosen.family : QFont().family()));
  font.setPixelSize(14);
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
