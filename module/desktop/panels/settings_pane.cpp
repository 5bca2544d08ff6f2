#include "desktop/panels/settings_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/palette.h"
#include "design/ui_scale.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/quick_capture_panel.h"
#include "desktop/services/desktop_update_service.h"

namespace halvo::desktop {

namespace {

const QColor kSwitchRed{0xB0, 0x39, 0x2E};

// A row that runs `tap` when clicked anywhere.
class TapRow : public QWidget {
public:
  explicit TapRow(std::function<void()> tap) : tap_(std::move(tap)) { setCursor(Qt::PointingHandCursor); }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
  }

private:
  std::function<void()> tap_;
};

PanelChip::Look choiceLook(const PanelLook& l) {
  PanelChip::Look c;
  c.text = l.muted;
  c.selectedText = l.text;
  c.border = l.border;
  c.selectedBorder = l.accent;
  QColor fill = l.accent;
  fill.setAlphaF(l.dark ? 0.32f : 0.16f);
  c.selectedFill = fill;
  c.boldWhenSelected = false;
  c.height = 30;
  c.radius = 10;
  c.fontPx = 12.5;
  return c;
}

}  // namespace

QString SettingsPane::hotkeyText(const QString& captureKey) {
  QString text = u("Ctrl + Alt + Q　唤起／收起速记\n");
  if (captureKey.isEmpty()) {
    text += u("（截屏热键被其它软件占用了）");
  } else {
    text += u("Ctrl + Alt + ") + captureKey + u("　截屏 → 自动变日记");
  }
  return text;
}

QString SettingsPane::updateText(const QString& latestVersion) {
  if (!latestVersion.isEmpty()) return u("发现新版本 v") + latestVersion + u("，点这里更新");
  return u("禾沃笺匣 v") + DesktopUpdateService::currentVersion() + u(" · Windows 桌面版");
}

Task<> SettingsPane::checkUpdateInFull(QPointer<DesktopController> controller) {
  if (!controller) co_return;
  co_await controller->toFull();
  if (!controller || !controller->manualUpdateCheck) co_return;
  auto check = controller->manualUpdateCheck;
  std::function<void(QString)> onNoUpdate = [](QString message) { AppUi::toast(message); };
  Task<> running = check(onNoUpdate);
  co_await running;
}

Task<> SettingsPane::openAboutInFull(QPointer<DesktopController> controller) {
  if (controller) co_await controller->toFull();
  if (Navigator* navigator = Navigator::app()) {
    Task<QVariant> page = navigator->pushNamed(QStringLiteral("/pages/about/about"));
    co_await page;
  }
}

SettingsPane::SettingsPane(PanelServices services, std::function<void()> onBack, std::function<void()> onQuit,
                           QWidget* parent)
    : QWidget(parent), s_(std::move(services)), onBack_(std::move(onBack)), onQuit_(std::move(onQuit)) {
  setObjectName(QStringLiteral("SettingsPane"));
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 6, 8, 8);
  outer->setSpacing(6);

  auto* header = new QHBoxLayout;
  back_ = new GlyphButton(PanelGlyph::Chevron, 17, look_.muted, u("返回"));
  back_->setObjectName(QStringLiteral("back"));
  connect(back_, &QAbstractButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });
  header->addWidget(back_);
  auto* title = panelLabel(u("桌面设置"), look_.text, 15, true, 1);
  titles_ << title;
  header->addWidget(title);
  header->addStretch(1);
  outer->addLayout(header);

  auto* scroll = clearScrollArea();
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(6, 0, 6, 8);
  col->setSpacing(10);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  QPointer<DesktopController> controller = s_.controller;
  QPointer<DesktopSettings> settings = s_.settings;
  auto divider = [&] {
    auto* line = new FillBox(look_.border, QSize(0, 1));
    dividers_ << line;
    col->addWidget(line);
  };
  auto heading = [&](const QString& text) {
    auto* label = panelLabel(text, look_.text, 13, true, 1);
    titles_ << label;
    col->addWidget(label);
  };

  switches_.resize(5);
  col->addWidget(switchRow(
      QStringLiteral("autoStart"), u("开机自动启动"), u("开机后在后台静默驻留，不弹窗"),
      [controller](bool v) {
        if (controller) controller->setAutoStart(v);
      },
      &switches_[0]));
  col->addWidget(switchRow(
      QStringLiteral("clipboardWatch"), u("监听剪贴板"), clipboardHint(false, false),
      [controller](bool v) {
        if (controller) controller->setClipboardWatch(v);
      },
      &switches_[1]));
  col->addWidget(switchRow(
      QStringLiteral("screenAutoParse"), u("截屏后自动识别"),
      u("截屏后自动把图交给服务端「翻译成日记」。关掉就是纯截图，自己写两句再存"),
      [settings](bool v) {
        if (settings) settings->setScreenAutoParse(v);
      },
      &switches_[2]));
  col->addWidget(switchRow(
      QStringLiteral("autoCheckUpdate"), u("启动时自动检查更新"),
      u("一天最多查一次；有新版本才会弹出来打扰你"),
      [settings](bool v) {
        if (settings) settings->setAutoCheckUpdate(v);
      },
      &switches_[3]));
  col->addWidget(switchRow(
      QStringLiteral("alwaysOnTop"), u("悬浮球始终置顶"), u("关闭后悬浮球会被其它窗口盖住"),
      [controller](bool v) {
        if (controller) controller->setAlwaysOnTop(v);
      },
      &switches_[4]));

  divider();
  heading(u("默认速记类型"));
  auto* kinds = new QHBoxLayout;
  kinds->setSpacing(6);
  for (CaptureKind k : {CaptureKind::Diary, CaptureKind::Todo, CaptureKind::Ledger}) {
    auto* chip = new PanelChip(QuickCapturePanel::kindLabel(k), choiceLook(look_));
    chip->setObjectName(QStringLiteral("default_") + captureKindName(k));
    connect(chip, &QAbstractButton::clicked, this, [settings, k] {
      if (settings) settings->setDefaultKind(k);
    });
    kinds->addWidget(chip);
    kindChips_ << chip;
  }
  kinds->addStretch(1);
  col->addLayout(kinds);

  divider();
  heading(u("截屏范围"));
  auto* scopeHint = panelLabel(u("截屏记日记时默认抓哪一块；截屏面板里也能随时改这一次"), look_.muted, 11.5);
  hints_ << scopeHint;
  col->addWidget(scopeHint);
  auto* scopes = new QHBoxLayout;
  scopes->setSpacing(6);
  struct Scope {
    CaptureScope scope;
    const char* label;
    PanelGlyph glyph;
    const char* tip;
  };
  const Scope all[] = {
      {CaptureScope::Full, "全屏", PanelGlyph::Full, "一次抓下整块屏幕（多显示器也一起）"},
      {CaptureScope::Window, "选择窗口", PanelGlyph::SelectWindow, "鼠标移到哪个窗口就高亮哪个，点一下确定"},
      {CaptureScope::Region, "自由框选", PanelGlyph::Crop, "自己拖一个框，只截框里的内容"},
  };
  for (const Scope& sc : all) {
    auto* chip = new PanelChip(u(sc.label), choiceLook(look_));
    chip->setGlyph(sc.glyph);
    chip->setToolTip(u(sc.tip));
    chip->setObjectName(QStringLiteral("scope_") + captureScopeName(sc.scope));
    const CaptureScope scope = sc.scope;
    connect(chip, &QAbstractButton::clicked, this, [settings, scope] {
      if (settings) settings->setCaptureScope(scope);
    });
    scopes->addWidget(chip);
    scopeChips_ << chip;
  }
  scopes->addStretch(1);
  col->addLayout(scopes);

  divider();
  QLabel* aboutSub = nullptr;
  GlyphMark* aboutMark = nullptr;
  col->addWidget(linkRow(QStringLiteral("about"), u("关于与协议"), &aboutSub, &aboutMark,
                         [controller] { openAboutInFull(controller); }));
  aboutSub->setText(u("隐私政策 · 用户协议 · 账号注销 · 备案号"));
  col->addWidget(linkRow(QStringLiteral("checkUpdate"), u("检查更新"), &updateSub_, &updateMark_,
                         [controller] { checkUpdateInFull(controller); }));

  divider();
  GlyphMark* hotkeyMark = nullptr;
  col->addWidget(linkRow(QStringLiteral("hotkeys"), u("全局快捷键"), &hotkeySub_, &hotkeyMark, {}));
  hotkeyMark->hide();
  QLabel* ballSub = nullptr;
  GlyphMark* ballMark = nullptr;
  col->addWidget(linkRow(QStringLiteral("gestures"), u("悬浮球操作"), &ballSub, &ballMark, {}));
  ballMark->hide();
  ballSub->setText(
      u("单击＝速记　长按＝打开主界面　右键＝无感记录开关\n双击＝截屏记日记　中键＝直接回主界面　拖动＝换位"
        "置"));

  divider();
  auto* quit = new PanelButton(u("完全退出禾沃笺匣"), PanelButton::Kind::Text, kErrorRed);
  quit->setObjectName(QStringLiteral("quit"));
  quit->setGlyph(PanelGlyph::Power);
  connect(quit, &QAbstractButton::clicked, this, [this] {
    if (onQuit_) onQuit_();
  });
  auto* quitRow = new QHBoxLayout;
  quitRow->addWidget(quit);
  quitRow->addStretch(1);
  col->addLayout(quitRow);
  col->addStretch(1);

  if (s_.settings) connect(s_.settings, &DesktopSettings::changed, this, &SettingsPane::refresh);
  if (s_.controller) connect(s_.controller, &DesktopController::changed, this, &SettingsPane::refresh);
  if (s_.appearance) connect(s_.appearance, &AppearanceService::changed, this, &SettingsPane::refresh);
  refresh();
}

QWidget* SettingsPane::switchRow(const QString& name, const QString& title, const QString& hint,
                                 std::function<void(bool)> change, SwitchRow* out) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  out->title = panelLabel(title, look_.text, 13.5, true, 1);
  out->hint = panelLabel(hint, look_.muted, 11.5);
  text->addWidget(out->title);
  text->addWidget(out->hint);
  line->addLayout(text, 1);
  out->sw = new PanelSwitch(kSwitchRed);
  out->sw->setObjectName(name);
  // A click asks for the opposite of what is shown; the switch shows the stored value again at
  // the next refresh (a refused start-with-Windows change flips back).
  PanelSwitch* sw = out->sw;
  connect(sw, &QAbstractButton::clicked, this, [this, sw, change](bool checked) {
    change(checked);
    refresh();
    Q_UNUSED(sw);
  });
  line->addWidget(out->sw, 0, Qt::AlignVCenter);
  return row;
}

QWidget* SettingsPane::linkRow(const QString& name, const QString& title, QLabel** subtitle, GlyphMark** mark,
                               std::function<void()> tap) {
  QWidget* row = tap ? new TapRow(std::move(tap)) : new QWidget;
  row->setObjectName(name);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  line->setSpacing(8);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  auto* t = panelLabel(title, look_.text, 13.5, true, 1);
  titles_ << t;
  *subtitle = panelLabel(QString(), look_.muted, 11.5);
  text->addWidget(t);
  text->addWidget(*subtitle);
  line->addLayout(text, 1);
  *mark = new GlyphMark(PanelGlyph::Chevron, 14, look_.muted);
  line->addWidget(*mark, 0, Qt::AlignVCenter);
  return row;
}

void SettingsPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void SettingsPane::refresh() {
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  back_->setGlyph(PanelGlyph::Chevron, look_.dark ? QColor(255, 255, 255, 179) : look_.muted, 0.5);
  for (QLabel* l : titles_) restyleLabel(l, look_.text, labelPx(l), true);
  for (SwitchRow& r : switches_) restyleLabel(r.title, look_.text, 13.5, true);
  for (FillBox* d : dividers_) d->setColour(look_.border);
  DesktopSettings* st = s_.settings;
  if (st) {
    const bool values[] = {st->autoStart(), st->clipboardWatch(), st->screenAutoParse(),
                           st->autoCheckUpdate(), st->alwaysOnTop()};
    for (int i = 0; i < 5; ++i) switches_[i].sw->setChecked(values[i]);
    switches_[1].hint->setText(clipboardHint(st->silentSettle(), false));
    const CaptureKind kinds[] = {CaptureKind::Diary, CaptureKind::Todo, CaptureKind::Ledger};
    for (int i = 0; i < 3; ++i) {
      kindChips_[i]->setLook(choiceLook(look_));
      kindChips_[i]->setSelected(st->defaultKind() == kinds[i]);
    }
    const CaptureScope scopes[] = {CaptureScope::Full, CaptureScope::Window, CaptureScope::Region};
    for (int i = 0; i < 3; ++i) {
      PanelChip::Look look = choiceLook(look_);
      scopeChips_[i]->setLook(look);
      scopeChips_[i]->setSelected(st->captureScope() == scopes[i]);
    }
  }
  const QString latest = s_.update && s_.update->latest() ? s_.update->latest()->version : QString();
  updateSub_->setText(updateText(latest));
  restyleLabel(updateSub_, latest.isEmpty() ? look_.muted : design::readableOn(look_.accent, look_.fill),
               11.5);
  updateMark_->set(latest.isEmpty() ? PanelGlyph::Chevron : PanelGlyph::Refresh,
                   latest.isEmpty() ? look_.muted : design::readableOn(look_.accent, look_.fill));
  hotkeySub_->setText(hotkeyText(s_.controller ? s_.controller->captureKey() : QString()));
}

}  // namespace halvo::desktop
