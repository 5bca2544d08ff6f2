// The "重点观察" dialog: which applications the program watches closely, and for each whether
// its window titles may be read and whether it is captured on a timer. It edits a copy of the
// stored choice and saves it in one step through the controller; closing any other way discards
// the copy. An application the host's list misses can be typed in or recognised by a 90-second
// scan during which the user switches to it.
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "core/async/task.h"
#include "desktop/desktop_app_info.h"
#include "desktop/desktop_watch_app.h"
#include "desktop/panels/panel_kit.h"

class QLineEdit;
class QVBoxLayout;

namespace halvo {
class PeriodicTimer;
}

namespace halvo::design {
class GlassDialog;
}

namespace halvo::desktop {

class WatchAppsDialog : public QWidget {
  Q_OBJECT
public:
  static constexpr int kScanSeconds = 90;
  struct Sections {
    QStringList found, chosen, running, installed;
  };

  WatchAppsDialog(PanelServices services, design::GlassDialog* host, QWidget* parent = nullptr);
  ~WatchAppsDialog() override;

  // The four sections for the current state and search text.
  Sections sections() const;
  const DesktopWatchApps& draft() const { return draft_; }
  bool loading() const { return loading_; }
  bool scanning() const { return scanning_; }
  int scanLeft() const { return scanLeft_; }
  QStringList found() const { return found_; }
  QLineEdit* searchField() const { return search_; }
  QLineEdit* manualField() const { return manual_; }
  QString footerText() const;

  void toggle(const QString& process);
  void patch(const QString& process, std::function<DesktopWatchApp(const DesktopWatchApp&)> change);
  void startScan();
  void stopScan();
  Task<> load();
  Task<> save();

private:
  QString nameOf(const QString& process) const;
  void onCtx();
  void render();
  QWidget* tile(const QString& process);

  PanelServices s_;
  QPointer<design::GlassDialog> host_;
  PanelLook look_;
  DesktopWatchApps draft_;
  QList<DesktopAppInfo> apps_;
  bool loading_ = true;
  bool scanning_ = false;
  int scanLeft_ = 0;
  std::unique_ptr<PeriodicTimer> scanTimer_;
  QStringList found_;
  QLineEdit* search_ = nullptr;
  QLineEdit* manual_ = nullptr;
  QWidget* scanIdle_ = nullptr;
  QWidget* scanBusy_ = nullptr;
  QLabel* scanText_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QLabel* footer_ = nullptr;
};

Task<> showWatchAppsPicker(QWidget* context, PanelServices services);

}  // namespace halvo::desktop
