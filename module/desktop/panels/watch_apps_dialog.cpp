#include "desktop/panels/watch_apps_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/overlay_owner.h"
#include "design/overlay_popups.h"
#include "design/palette.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_context_service.h"

namespace halvo::desktop {

WatchAppsDialog::WatchAppsDialog(PanelServices services, design::GlassDialog* host, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), host_(host) {
  setObjectName(QStringLiteral("WatchAppsDialog"));
  look_ = PanelLook::of(s_.dark(host), s_.accent(host));
  if (s_.settings) draft_ = s_.settings->watchApps();
  setMaximumHeight(600);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(22, 18, 22, 14);
  col->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->addWidget(panelLabel(u("重点观察"), look_.text, 17, true, 1), 1);
  auto* close = new GlyphButton(PanelGlyph::Close, 15, look_.muted, u("关闭"));
  close->setObjectName(QStringLiteral("close"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (host_) host_->close();
  });
  header->addWidget(close);
  col->addLayout(header);
  col->addWidget(panelLabel(u("「读标题」只看窗口名；「定时截图」会把画面传到后端识别，并进当天记录。"),
                            look_.muted, 12.5));

  scanIdle_ = new QWidget;
  auto* idle = new QHBoxLayout(scanIdle_);
  idle->setContentsMargins(0, 0, 0, 0);
  auto* scan = new PanelButton(u("找不到？去打开它，我来认"), PanelButton::Kind::Text, look_.accent);
  scan->setObjectName(QStringLiteral("scan"));
  scan->setGlyph(PanelGlyph::Explore);
  connect(scan, &QAbstractButton::clicked, this, &WatchAppsDialog::startScan);
  idle->addWidget(scan);
  idle->addStretch(1);
  idle->addWidget(panelLabel(u("默认全不选"), look_.muted, 11.5, false, 1));
  col->addWidget(scanIdle_);
  scanBusy_ = new QWidget;
  scanBusy_->setObjectName(QStringLiteral("scanBusy"));
  QColor tint = look_.accent;
  tint.setAlphaF(0.08f);
  scanBusy_->setStyleSheet(QStringLiteral("#scanBusy { background: rgba(%1,%2,%3,%4); border-radius: 10px; }")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alphaF()));
  auto* busy = new QHBoxLayout(scanBusy_);
  busy->setContentsMargins(10, 6, 6, 6);
  busy->addWidget(new Spinner(14, look_.accent));
  scanText_ = panelLabel(QString(), look_.text, 12.5, false, 1);
  scanText_->setObjectName(QStringLiteral("scanText"));
  busy->addWidget(scanText_, 1);
  auto* stop = new PanelButton(u("停止"), PanelButton::Kind::Text, look_.accent);
  stop->setObjectName(QStringLiteral("stop"));
  connect(stop, &QAbstractButton::clicked, this, &WatchAppsDialog::stopScan);
  busy->addWidget(stop);
  col->addWidget(scanBusy_);

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(u("搜应用名或进程名，如 code.exe"));
  styleField(search_, look_, 10, 13);
  connect(search_, &QLineEdit::textChanged, this, [this] { render(); });
  col->addWidget(search_);

  auto* scroll = clearScrollArea();
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* body = new QWidget;
  auto* bodyCol = new QVBoxLayout(body);
  bodyCol->setContentsMargins(0, 0, 8, 0);
  bodyCol->setSpacing(6);
  list_ = new QVBoxLayout;
  list_->setSpacing(6);
  bodyCol->addLayout(list_);
  manual_ = new QLineEdit;
  manual_->setObjectName(QStringLiteral("manual"));
  manual_->setPlaceholderText(u("或手填进程名，如 code.exe"));
  styleField(manual_, look_, 10, 13);
  connect(manual_, &QLineEdit::returnPressed, this, [this] {
    const QString p = manual_->text().trimmed().toLower();
    if (!p.isEmpty()) toggle(p);
  });
  bodyCol->addWidget(manual_);
  bodyCol->addStretch(1);
  scroll->setWidget(body);
  scroll->setMinimumHeight(260);
  col->addWidget(scroll, 1);

  auto* foot = new QHBoxLayout;
  footer_ = panelLabel(QString(), look_.muted, 12, false, 1);
  footer_->setObjectName(QStringLiteral("footer"));
  foot->addWidget(footer_, 1);
  auto* cancel = new PanelButton(u("取消"), PanelButton::Kind::Text, look_.muted);
  cancel->setObjectName(QStringLiteral("cancel"));
  connect(cancel, &QAbstractButton::clicked, this, [this] {
    if (host_) host_->close();
  });
  auto* saveButton = new PanelButton(u("保存"), PanelButton::Kind::Filled, look_.accent);
  saveButton->setObjectName(QStringLiteral("save"));
  connect(saveButton, &QAbstractButton::clicked, this, [this] { save(); });
  foot->addWidget(cancel);
  foot->addWidget(saveButton);
  col->addLayout(foot);

  if (s_.context) connect(s_.context, &DesktopContextService::changed, this, &WatchAppsDialog::onCtx);
  render();
  load();
}

WatchAppsDialog::~WatchAppsDialog() {
  if (scanning_ && s_.context) s_.context->setForegroundScan(false);
}

Task<> WatchAppsDialog::load() {
  QPointer<WatchAppsDialog> self(this);
  QPointer<DesktopController> controller = s_.controller;
  QList<DesktopAppInfo> apps;
  if (controller) {
    Task<QList<DesktopAppInfo>> listing = controller->listApps();
    apps = co_await listing;
  }
  if (!self) co_return;
  self->apps_ = apps;
  self->loading_ = false;
  self->render();
}

QString WatchAppsDialog::nameOf(const QString& process) const {
  for (const DesktopAppInfo& a : apps_)
    if (a.process == process && !a.name.isEmpty()) return a.name;
  return ContextApp::prettyName(process);
}

void WatchAppsDialog::toggle(const QString& process) {
  if (draft_.find(process)) {
    DesktopWatchApps next;
    for (const auto& e : draft_)
      if (e.key != process) next.insert(e.key, e.app);
    draft_ = next;
  } else {
    DesktopWatchApp app;
    app.process = process;
    app.name = nameOf(process);
    app.title = true;
    app.shots = false;
    app.intervalMin = 10;
    draft_.insert(process, app);
  }
  render();
}

void WatchAppsDialog::patch(const QString& process,
                            std::function<DesktopWatchApp(const DesktopWatchApp&)> change) {
  const DesktopWatchApp* app = draft_.find(process);
  if (!app) return;
  draft_.insert(process, change(*app));
  render();
}

void WatchAppsDialog::startScan() {
  if (scanning_) return;
  scanning_ = true;
  // The program the user opens next is reported whether or not the context watch is on.
  if (s_.context) s_.context->setForegroundScan(true);
  scanLeft_ = kScanSeconds;
  QPointer<WatchAppsDialog> self(this);
  scanTimer_ = s_.clockOrSystem()->startPeriodic(std::chrono::seconds(1), [self] {
    if (!self) return;
    self->scanLeft_ -= 1;
    if (self->scanLeft_ < 1) {
      self->stopScan();
      return;
    }
    self->render();
  });
  render();
}

void WatchAppsDialog::stopScan() {
  scanTimer_.reset();
  if (scanning_ && s_.context) s_.context->setForegroundScan(false);
  scanning_ = false;
  render();
}

void WatchAppsDialog::onCtx() {
  if (!scanning_ || !s_.context) return;
  const QString p = s_.context->foregroundApp().trimmed().toLower();
  if (p.isEmpty() || p.contains(QLatin1String("halvo")) || p.contains(u("禾沃")) || found_.contains(p))
    return;
  found_.prepend(p);
  render();
}

WatchAppsDialog::Sections WatchAppsDialog::sections() const {
  const QString q = search_->text().trimmed().toLower();
  std::map<QString, DesktopAppInfo> info;
  for (const DesktopAppInfo& a : apps_) info[a.process] = a;
  auto placeholder = [&](const QString& p) {
    if (!info.count(p)) info[p] = DesktopAppInfo{p, ContextApp::prettyName(p), false};
  };
  for (const QString& p : found_) placeholder(p);
  for (const auto& e : draft_) placeholder(e.key);
  auto hit = [&](const QString& p) {
    if (q.isEmpty() || p.contains(q)) return true;
    const DesktopAppInfo& a = info[p];
    return (a.name.isEmpty() ? a.process : a.name).toLower().contains(q);
  };
  Sections s;
  for (const QString& p : found_)
    if (hit(p)) s.found << p;
  for (const auto& e : draft_)
    if (!found_.contains(e.key) && hit(e.key)) s.chosen << e.key;
  QStringList seen;
  for (const DesktopAppInfo& a : apps_) {
    if (found_.contains(a.process) || draft_.find(a.process) || seen.contains(a.process) || !hit(a.process))
      continue;
    seen << a.process;
    (info[a.process].running ? s.running : s.installed) << a.process;
  }
  return s;
}

QString WatchAppsDialog::footerText() const {
  int shots = 0;
  for (const auto& e : draft_) shots += e.app.shots ? 1 : 0;
  return QString::number(draft_.size()) + u(" 个 · ") + QString::number(shots) + u(" 个截图");
}

QWidget* WatchAppsDialog::tile(const QString& process) {
  const DesktopWatchApp* chosen = draft_.find(process);
  QString name;
  for (const DesktopAppInfo& a : apps_)
    if (a.process == process) name = a.name;
  if (chosen && !chosen->name.isEmpty()) name = chosen->name;
  if (name.isEmpty()) name = ContextApp::prettyName(process);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("tile"));
  if (chosen) {
    QColor t = look_.accent;
    t.setAlphaF(0.08f);
    box->setStyleSheet(
        QStringLiteral("#tile { background: rgba(%1,%2,%3,%4); border: 1px solid %5; border-radius: 12px; }")
            .arg(t.red())
            .arg(t.green())
            .arg(t.blue())
            .arg(t.alphaF())
            .arg(look_.accent.name()));
  }
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(10, 6, 10, 6);
  auto* row = new QHBoxLayout;
  // The initial on the theme colour: white, or brought toward black as far as a light one needs.
  auto* badge = panelLabel(name.isEmpty() ? u("?") : name.left(1), design::readableOn(Qt::white, look_.accent),
                           12, true, 1);
  badge->setObjectName(QStringLiteral("initial"));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(26, 26);
  badge->setStyleSheet(
      QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(look_.accent.name()));
  row->addWidget(badge);
  auto* text = new QVBoxLayout;
  text->setSpacing(0);
  text->addWidget(panelLabel(name, look_.text, 13, true, 1));
  text->addWidget(panelLabel(process, look_.muted, 11, false, 1));
  row->addLayout(text, 1);
  auto* sw = new PanelSwitch(look_.accent);
  sw->setObjectName(QStringLiteral("pick_") + process);
  sw->setChecked(chosen != nullptr);
  connect(sw, &QAbstractButton::clicked, this, [this, process] { toggle(process); });
  row->addWidget(sw);
  col->addLayout(row);
  if (chosen) {
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    PanelChip::Look l;
    l.text = look_.muted;
    l.selectedText = look_.accent;
    l.border = look_.border;
    l.selectedBorder = look_.accent;
    QColor f = look_.accent;
    f.setAlphaF(0.12f);
    l.selectedFill = f;
    l.fontPx = 12;
    l.height = 26;
    auto* title = new PanelChip(u("读标题"), l);
    title->setObjectName(QStringLiteral("title_") + process);
    title->setSelected(chosen->title);
    title->setGlyph(chosen->title ? PanelGlyph::Check : PanelGlyph::Title);
    connect(title, &QAbstractButton::clicked, this, [this, process] {
      patch(process, [](const DesktopWatchApp& a) { return a.copyWith({}, !a.title); });
    });
    auto* shots = new PanelChip(u("定时截图"), l);
    shots->setObjectName(QStringLiteral("shots_") + process);
    shots->setSelected(chosen->shots);
    shots->setGlyph(chosen->shots ? PanelGlyph::Check : PanelGlyph::Camera);
    connect(shots, &QAbstractButton::clicked, this, [this, process] {
      patch(process, [](const DesktopWatchApp& a) { return a.copyWith({}, {}, !a.shots); });
    });
    chips->addWidget(title);
    chips->addWidget(shots);
    if (chosen->shots) {
      auto* interval = new PanelChip(u("每 ") + QString::number(chosen->intervalMin) + u(" 分钟 ▾"), l);
      interval->setObjectName(QStringLiteral("interval_") + process);
      interval->setToolTip(u("截图间隔"));
      interval->setSelected(true);
      connect(interval, &QAbstractButton::clicked, this, [this, process, interval] {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("intervalMenu"));
        for (int n : {3, 5, 10, 15, 30})
          menu->addAction(u("每 ") + QString::number(n) + u(" 分钟"))->setData(n);
        design::popupMenu(menu, this, interval->mapToGlobal(QPoint(0, interval->height())),
                          [this, process](QAction* a) {
                            const int n = a->data().toInt();
                            patch(process, [n](const DesktopWatchApp& app) { return app.copyWith({}, {}, {}, n); });
                          });
      });
      chips->addWidget(interval);
    }
    chips->addStretch(1);
    col->addLayout(chips);
  }
  return box;
}

void WatchAppsDialog::render() {
  scanIdle_->setVisible(!scanning_);
  scanBusy_->setVisible(scanning_);
  scanText_->setText(u("切到那个应用用一下，再切回来 · ") + QString::number(scanLeft_) + u(" 秒"));
  clearPanelLayout(list_);
  if (loading_) {
    auto* row = new QHBoxLayout;
    row->addWidget(new Spinner(14, look_.accent));
    row->addWidget(panelLabel(u("正在读这台机器上的应用…"), look_.muted, 12.5, false, 1), 1);
    list_->addLayout(row);
  } else if (apps_.isEmpty() && found_.isEmpty()) {
    list_->addWidget(panelLabel(u("没读到应用清单。可以直接手填进程名："), look_.muted, 12.5));
  }
  const Sections s = sections();
  const std::pair<const char*, QStringList> parts[] = {
      {"刚认到的", s.found}, {"已选", s.chosen}, {"正在运行", s.running}, {"已安装", s.installed}};
  for (const auto& [title, processes] : parts) {
    if (processes.isEmpty()) continue;
    auto* heading = panelLabel(u(title), PanelButton::textOnPanel(look_.accent, look_.dark), 12, true, 1);
    heading->setObjectName(QStringLiteral("section"));
    list_->addWidget(heading);
    for (const QString& p : processes) list_->addWidget(tile(p));
  }
  footer_->setText(footerText());
}

Task<> WatchAppsDialog::save() {
  QPointer<WatchAppsDialog> self(this);
  QPointer<DesktopController> controller = s_.controller;
  // The list is the account's that opened the dialog: for any other session it is not saved.
  if (!controller || !design::OverlayOwner::mayWrite(this)) co_return;
  co_await controller->setWatchApps(draft_);
  if (self && self->host_) self->host_->close();
}

Task<> showWatchAppsPicker(QWidget* context, PanelServices services) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  design::GlassDialog::Builder builder = [services](design::GlassDialog* dialog) -> QWidget* {
    auto* body = new WatchAppsDialog(services, dialog);
    return strongGlass(body);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(view, builder, 560);
  co_await shown;
}

}  // namespace halvo::desktop
