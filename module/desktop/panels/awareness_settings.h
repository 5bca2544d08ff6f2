// The awareness settings dialog of the full window: every background observation with its
// switch, the watched applications, the idle pace, the title block list, the clipboard, screenshot
// recognition and silent settling, and clearing the day's local trace. Every switch writes
// through the controller or the settings at once; closing changes nothing.
#pragma once

#include <QPointer>
#include <QStringList>

#include <optional>

#include "core/async/task.h"
#include "desktop/desktop_watch_app.h"
#include "desktop/panels/panel_kit.h"

namespace halvo {
class ContextSamplingService;
struct PaceSummary;
}  // namespace halvo

namespace halvo::design {
class GlassDialog;
}

namespace halvo::desktop {

class AwarenessPanel : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kReset = "__reset__";

  // The "重点观察" row's summary of the watched applications.
  static QString appsSummary(const DesktopWatchApps& apps);
  // "1 小时 35 分 · 离开 2 次"; empty without ticks.
  static QString paceText(const PaceSummary& pace);
  // "不看的内容 · 默认 15 条" while the stored list is empty, else "不看的内容 · 已改 N 条".
  static QString blocklistLabel(const QString& stored, int effectiveCount);
  // The editor's starting text: the effective list, or the built-in one, joined with "、".
  static QString editorText(const QString& stored, const QStringList& effective);
  // What the editor's result stores: none for no result, "" for the reset, else the text with
  // every "、", "，", ";", "；" and line break made a ",", trimmed.
  static std::optional<QString> storedFrom(const std::optional<QString>& result);

  AwarenessPanel(PanelServices services, design::GlassDialog* host, QWidget* parent = nullptr);
  void refresh();

  Task<> clearToday();
  Task<> editBlocklist();
  Task<> setSilentSettle(bool value);
  Task<> settleNow();
  // The block-list editor; replaceable for tests. Completes with the text, kReset, or none.
  std::function<Task<std::optional<QString>>(QWidget* over, QString text)> askBlocklist;
  // Opens the watch-apps dialog; none leaves the row without action.
  std::function<Task<>(QWidget* over)> openWatchApps;

private:
  struct SwitchRow {
    QWidget* row = nullptr;
    PanelSwitch* sw = nullptr;
    QLabel* hint = nullptr;
  };
  SwitchRow addRow(QLayout* col, const char* name, PanelGlyph glyph, const QString& title,
                   std::function<void(bool)> change, QWidget* trailing = nullptr);
  bool stillOpen() const;

  PanelServices s_;
  QPointer<design::GlassDialog> host_;
  QPointer<ContextSamplingService> sampling_;
  PanelLook look_;
  SwitchRow watch_, title_, pace_, clipboard_, parse_, settle_;
  QWidget* appsRow_ = nullptr;
  QLabel* appsSummary_ = nullptr;
  QLabel* paceLine_ = nullptr;
  QLabel* blocklist_ = nullptr;
  PanelButton* settleNow_ = nullptr;
  PanelButton* clear_ = nullptr;
};

// Opens the dialog over the window of `context`; completes when it closes.
Task<> showAwarenessSettings(QWidget* context);
Task<> showAwarenessSettings(QWidget* context, PanelServices services);
// The block-list editor over the window of `context`.
Task<std::optional<QString>> showBlocklistEditor(QWidget* context, QString text);

}  // namespace halvo::desktop
