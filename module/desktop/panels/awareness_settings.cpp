#include "desktop/panels/awareness_settings.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/overlay_owner.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/watch_apps_dialog.h"
#include "desktop/services/context_sampling_service.h"

namespace halvo::desktop {

namespace {


void dim(QWidget* w, bool dimmed, double opacity) {
  if (dimmed) {
    auto* e = new QGraphicsOpacityEffect(w);
    e->setOpacity(opacity);
    w->setGraphicsEffect(e);
  } else {
    w->setGraphicsEffect(nullptr);
  }
}

class TapBox : public QWidget {
public:
  explicit TapBox(std::function<void()> tap) : tap_(std::move(tap)) { setCursor(Qt::PointingHandCursor); }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        tap_)
      tap_();
  }

private:
  std::function<void()> tap_;
};

}  // namespace

QString AwarenessPanel::appsSummary(const DesktopWatchApps& apps) {
  if (apps.isEmpty()) return u("挑几个应用，单独授权");
  int shots = 0;
  QStringList labels;
  for (const auto& e : apps) {
    if (e.app.shots) ++shots;
    if (labels.size() < 3) labels << (e.app.name.isEmpty() ? e.app.process : e.app.name);
  }
  const QString n = QString::number(apps.size()) + u(" 个 · ");
  if (shots == 0) return n + labels.join(u(" · "));
  return n + QString::number(shots) + u(" 个在定时截图");
}

QString AwarenessPanel::paceText(const PaceSummary& pace) {
  if (!pace.firstAt) return {};
  return ContextSamplingService::humanMinutes(pace.activeTicks) + u(" · 离开 ") +
         QString::number(pace.rests) + u(" 次");
}

QString AwarenessPanel::blocklistLabel(const QString& stored, int effectiveCount) {
  return (stored.trimmed().isEmpty() ? u("不看的内容 · 默认 ") : u("不看的内容 · 已改 ")) +
         QString::number(effectiveCount) + u(" 条");
}

QString AwarenessPanel::editorText(const QString& stored, const QStringList& effective) {
  if (!stored.trimmed().isEmpty()) return effective.join(u("、"));
  return DesktopSettings::builtInBlocklist().join(u("、"));
}

std::optional<QString> AwarenessPanel::storedFrom(const std::optional<QString>& result) {
  if (!result) return std::nullopt;
  if (*result == QLatin1String(kReset)) return QString();
  static const QRegularExpression separators(QString::fromUtf8("[、，;；\\r\\n]"));
  QString text = *result;
  text.replace(separators, QStringLiteral(","));
  return text.trimmed();
}

Task<std::optional<QString>> showBlocklistEditor(QWidget* context, QString text) {
  QPointer<QWidget> view(context);
  if (!view) co_return std::nullopt;
  const PanelLook look = PanelLook::of(design::DQ::read(view).dark, design::DQ::read(view).accent);
  design::GlassDialog::Builder builder = [look, text](design::GlassDialog* dialog) -> QWidget* {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(22, 20, 22, 16);
    col->setSpacing(10);
    col->addWidget(panelLabel(u("不看的内容"), look.text, 17, true, 1));
    col->addWidget(
        panelLabel(u("这些软件只记「你在用它」，标题一律不留。用「、」分隔进程名。"), look.muted, 12.5));
    auto* field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("blocklist"));
    field->setPlainText(text);
    styleField(field, look, 10, 13);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * 4 + 20);
    field->setMaximumHeight(line * 8 + 20);
    col->addWidget(field);
    auto* buttons = new QHBoxLayout;
    auto* reset = new PanelButton(u("恢复默认"), PanelButton::Kind::Text, look.muted);
    reset->setObjectName(QStringLiteral("reset"));
    auto* cancel = new PanelButton(u("取消"), PanelButton::Kind::Text, look.muted);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* save = new PanelButton(u("保存"), PanelButton::Kind::Filled, look.accent);
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(reset, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->close(QVariant(QString::fromLatin1(AwarenessPanel::kReset))); });
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->close(); });
    QObject::connect(save, &QAbstractButton::clicked, dialog,
                     [dialog, field] { dialog->close(QVariant(field->toPlainText())); });
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    col->addLayout(buttons);
    return strongGlass(body);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(view, builder, 520);
  const std::optional<QVariant> result = co_await shown;
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

AwarenessPanel::AwarenessPanel(PanelServices services, design::GlassDialog* host, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), host_(host) {
  setObjectName(QStringLiteral("AwarenessPanel"));
  sampling_ = qobject_cast<ContextSamplingService*>(s_.context.data());
  look_ = PanelLook::of(s_.dark(host), s_.accent(host));
  askBlocklist = [](QWidget* over, QString text) { return showBlocklistEditor(over, std::move(text)); };
  PanelServices forApps = s_;
  openWatchApps = [forApps](QWidget* over) { return showWatchAppsPicker(over, forApps); };
  setMaximumHeight(560);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(22, 18, 22, 14);
  outer->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->addWidget(panelLabel(u("感知设置"), look_.text, 17, true, 1), 1);
  auto* close = new GlyphButton(PanelGlyph::Close, 15, look_.muted, u("关闭"));
  close->setObjectName(QStringLiteral("close"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (host_) host_->close();
  });
  header->addWidget(close);
  outer->addLayout(header);
  outer->addWidget(panelLabel(u("都在本机汇总。关掉哪一路，哪一路立刻停。"), look_.muted, 12.5));

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  clearScrollBackground(scroll);
  // The bar's look is its own: the rest of the area is styled by the theme alone.
  scroll->verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; }"
                     "QScrollBar::handle:vertical { background: rgba(128,128,128,0.45); border-radius: 3px; }"
                     "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 4, 10, 4);
  col->setSpacing(10);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  auto group = [&](const char* text) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* bar = new FillBox(look_.accent, QSize(3, 12));
    bar->setObjectName(QStringLiteral("sectionMark"));
    row->addWidget(bar);
    row->addWidget(panelLabel(u(text), look_.text, 13.5, true, 1), 1);
    col->addLayout(row);
  };

  QPointer<DesktopController> controller = s_.controller;
  QPointer<DesktopSettings> settings = s_.settings;
  group("看到什么");
  watch_ = addRow(col, "contextWatch", PanelGlyph::Desktop, u("在用什么软件"), [controller](bool v) {
    if (controller) controller->setContextWatch(v);
  });
  title_ = addRow(col, "contextTitle", PanelGlyph::Title, u("窗口标题"), [controller, settings](bool v) {
    if (controller && settings && settings->contextWatch()) controller->setContextTitle(v);
  });

  appsRow_ = new TapBox([this] {
    if (openWatchApps && s_.settings && s_.settings->contextWatch()) openWatchApps(this);
  });
  appsRow_->setObjectName(QStringLiteral("watchApps"));
  QColor tint = look_.accent;
  tint.setAlphaF(0.06f);
  QColor edge = look_.accent;
  edge.setAlphaF(0.12f);
  appsRow_->setStyleSheet(
      QStringLiteral("#watchApps { background: rgba(%1,%2,%3,%4); border: 1px solid rgba(%5,%6,%7,%8);"
                     " border-radius: 12px; }")
          .arg(tint.red())
          .arg(tint.green())
          .arg(tint.blue())
          .arg(tint.alphaF())
          .arg(edge.red())
          .arg(edge.green())
          .arg(edge.blue())
          .arg(edge.alphaF()));
  auto* apps = new QHBoxLayout(appsRow_);
  apps->setContentsMargins(12, 8, 12, 8);
  apps->addWidget(new GlyphMark(PanelGlyph::Focus, 18, look_.accent));
  auto* appsText = new QVBoxLayout;
  appsText->setSpacing(1);
  appsText->addWidget(panelLabel(u("重点观察"), look_.text, 13, true, 1));
  appsSummary_ = panelLabel(QString(), look_.muted, 11.5, false, 1);
  appsSummary_->setObjectName(QStringLiteral("appsSummary"));
  appsText->addWidget(appsSummary_);
  apps->addLayout(appsText, 1);
  apps->addWidget(new GlyphMark(PanelGlyph::Chevron, 13, look_.muted));
  col->addWidget(appsRow_);

  paceLine_ = panelLabel(QString(), look_.accent, 11.5, false, 1);
  paceLine_->setObjectName(QStringLiteral("paceLine"));
  pace_ = addRow(
      col, "contextPace", PanelGlyph::Timer, u("活跃节奏"),
      [controller](bool v) {
        if (controller) controller->setContextPace(v);
      },
      paceLine_);

  auto* block = new TapBox([this] { editBlocklist(); });
  block->setObjectName(QStringLiteral("blocklistRow"));
  auto* blockLine = new QHBoxLayout(block);
  blockLine->setContentsMargins(34, 0, 0, 0);
  blockLine->setSpacing(6);
  blockLine->addWidget(new GlyphMark(PanelGlyph::EyeOff, 13, look_.muted));
  blocklist_ = panelLabel(QString(), look_.muted, 12, false, 1);
  blocklist_->setObjectName(QStringLiteral("blocklist"));
  blockLine->addWidget(blocklist_, 1);
  col->addWidget(block);

  group("顺手记下");
  clipboard_ = addRow(col, "clipboardWatch", PanelGlyph::Clipboard, u("剪贴板"), [controller](bool v) {
    if (controller) controller->setClipboardWatch(v);
  });
  parse_ = addRow(col, "screenAutoParse", PanelGlyph::Camera, u("截图识别"), [settings](bool v) {
    if (settings) settings->setScreenAutoParse(v);
  });
  settleNow_ = new PanelButton(u("现在写"), PanelButton::Kind::Text, look_.accent);
  settleNow_->setObjectName(QStringLiteral("settleNow"));
  settleNow_->setFontPx(12);
  connect(settleNow_, &QAbstractButton::clicked, this, [this] { settleNow(); });
  settle_ = addRow(
      col, "silentSettle", PanelGlyph::Merge, u("静默沉淀"), [this](bool v) { setSilentSettle(v); },
      settleNow_);
  col->addStretch(1);

  auto* line = new FillBox(look_.border, QSize(0, 1));
  line->setObjectName(QStringLiteral("bottomLine"));
  outer->addWidget(line);
  auto* bottom = new QHBoxLayout;
  clear_ = new PanelButton(QString(), PanelButton::Kind::Text, look_.muted);
  clear_->setObjectName(QStringLiteral("clearToday"));
  clear_->setGlyph(PanelGlyph::Bin);
  connect(clear_, &QAbstractButton::clicked, this, [this] { clearToday(); });
  bottom->addWidget(clear_);
  bottom->addStretch(1);
  auto* done = new PanelButton(u("完成"), PanelButton::Kind::Filled, look_.accent);
  done->setObjectName(QStringLiteral("done"));
  connect(done, &QAbstractButton::clicked, this, [this] {
    if (host_) host_->close();
  });
  bottom->addWidget(done);
  outer->addLayout(bottom);

  if (s_.settings) connect(s_.settings, &DesktopSettings::changed, this, &AwarenessPanel::refresh);
  if (s_.context) connect(s_.context, &DesktopContextService::changed, this, &AwarenessPanel::refresh);
  refresh();
}

AwarenessPanel::SwitchRow AwarenessPanel::addRow(QLayout* col, const char* name, PanelGlyph glyph,
                                                 const QString& title, std::function<void(bool)> change,
                                                 QWidget* trailing) {
  SwitchRow r;
  r.row = new QWidget;
  auto* line = new QHBoxLayout(r.row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  auto* tile = new QWidget;
  tile->setFixedSize(26, 26);
  tile->setObjectName(QStringLiteral("tile"));
  QColor t = look_.accent;
  t.setAlphaF(0.12f);
  tile->setStyleSheet(QStringLiteral("#tile { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
                          .arg(t.red())
                          .arg(t.green())
                          .arg(t.blue())
                          .arg(t.alphaF()));
  auto* tileLayout = new QHBoxLayout(tile);
  tileLayout->setContentsMargins(5, 5, 5, 5);
  tileLayout->addWidget(new GlyphMark(glyph, 16, look_.accent));
  line->addWidget(tile, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->setSpacing(1);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(panelLabel(title, look_.text, 13.5, true, 1));
  if (trailing) head->addWidget(trailing);
  head->addStretch(1);
  text->addLayout(head);
  r.hint = panelLabel(QString(), look_.muted, 11.5, false, 1);
  text->addWidget(r.hint);
  line->addLayout(text, 1);
  r.sw = new PanelSwitch(look_.accent);
  r.sw->setObjectName(QString::fromLatin1(name));
  connect(r.sw, &QAbstractButton::clicked, this, [this, change](bool v) {
    // A switch speaks for the session the panel was opened under, never for the next one.
    if (!design::OverlayOwner::mayWrite(this)) return;
    change(v);
    refresh();
  });
  line->addWidget(r.sw, 0, Qt::AlignVCenter);
  col->addWidget(r.row);
  return r;
}

bool AwarenessPanel::stillOpen() const { return host_ != nullptr; }

void AwarenessPanel::refresh() {
  DesktopSettings* st = s_.settings;
  if (!st) return;
  const bool watch = st->contextWatch();
  watch_.sw->setChecked(watch);
  watch_.hint->setText(u("只记名字和时长"));
  title_.sw->setChecked(watch && st->contextTitle());
  title_.sw->setEnabled(watch);
  title_.hint->setText(st->contextTitle() ? u("所有应用都记标题") : u("未开 · 可在下面单独放行"));
  dim(title_.row, !watch, 0.42);
  appsSummary_->setText(appsSummary(st->watchApps()));
  appsRow_->setEnabled(watch);
  dim(appsRow_, !watch, 0.42);
  pace_.sw->setChecked(st->contextPace());
  pace_.hint->setText(u("在不在动，不记按键"));
  const QString pace = st->contextPace() && sampling_ ? paceText(sampling_->todayPace()) : QString();
  paceLine_->setText(pace);
  paceLine_->setVisible(!pace.isEmpty());
  blocklist_->setText(blocklistLabel(st->contextBlocklist(), st->effectiveBlocklist().size()));
  clipboard_.sw->setChecked(st->clipboardWatch());
  clipboard_.hint->setText(u("复制的字并进当天记录"));
  parse_.sw->setChecked(st->screenAutoParse());
  parse_.hint->setText(u("Win+Shift+S 截完自动识别"));
  const bool settle = st->silentSettle();
  const int waiting = s_.controller ? s_.controller->settleCount() : 0;
  settle_.sw->setChecked(settle);
  settle_.hint->setText(!settle        ? u("逐条确认后才存")
                        : waiting == 0 ? u("攒着合并成一条，不用逐条点")
                                       : u("已攒 ") + QString::number(waiting) + u(" 条，到点一起写"));
  settleNow_->setVisible(settle && waiting > 0);
  const bool any = sampling_ && (!sampling_->samples().isEmpty() || !sampling_->paceTicks().isEmpty());
  clear_->setText(any ? u("清空今天的记录") : u("今天还没有记录"));
  clear_->setEnabled(any);
}

Task<> AwarenessPanel::clearToday() {
  QPointer<AwarenessPanel> self(this);
  Task<bool> asking =
      AppUi::confirm(this, u("清空今天的记录？"), u("只清本机记录，不影响已存的手记。"), u("清空"));
  const bool ok = co_await asking;
  if (!ok || !self || !self->stillOpen()) co_return;
  if (self->s_.context) self->s_.context->clearToday();
  AppUi::toast(u("已清空"));
  self->refresh();
}

Task<> AwarenessPanel::editBlocklist() {
  QPointer<AwarenessPanel> self(this);
  QPointer<DesktopSettings> settings = s_.settings;
  if (!settings || !askBlocklist) co_return;
  Task<std::optional<QString>> asking =
      askBlocklist(this, editorText(settings->contextBlocklist(), settings->effectiveBlocklist()));
  const std::optional<QString> result = co_await asking;
  const std::optional<QString> stored = storedFrom(result);
  if (!stored || !settings || !self || !design::OverlayOwner::mayWrite(self)) co_return;
  co_await settings->setContextBlocklist(*stored);
  if (self) self->refresh();
}

Task<> AwarenessPanel::setSilentSettle(bool value) {
  QPointer<AwarenessPanel> self(this);
  QPointer<DesktopController> controller = s_.controller;
  if (!controller) co_return;
  co_await controller->setSilentSettle(value);
  if (!self || !self->stillOpen()) co_return;
  AppUi::toast(value ? u("已改成攒着一起写") : u("已改回逐条确认"));
  self->refresh();
}

Task<> AwarenessPanel::settleNow() {
  QPointer<AwarenessPanel> self(this);
  QPointer<DesktopController> controller = s_.controller;
  if (!controller) co_return;
  co_await controller->settleNow();
  if (!self || !self->stillOpen()) co_return;
  AppUi::toast(u("写好了"));
  self->refresh();
}

Task<> showAwarenessSettings(QWidget* context) {
  return showAwarenessSettings(context, PanelServices::fromTree(context));
}

Task<> showAwarenessSettings(QWidget* context, PanelServices services) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  design::GlassDialog::Builder builder = [services](design::GlassDialog* dialog) -> QWidget* {
    auto* body = new AwarenessPanel(services, dialog);
    body->setMinimumHeight(520);
    return strongGlass(body);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(view, builder, 560);
  co_await shown;
}

}  // namespace halvo::desktop
