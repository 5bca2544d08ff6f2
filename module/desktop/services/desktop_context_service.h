// What the desktop core needs of the foreground and idle sampler. The sampler itself (subscribed
// to the bridge's foreground, idle and session events) is built by the awareness services; the
// controller and the views see it through this interface.
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

namespace halvo {

class DesktopContextService : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // The current application's process file name (trimmed), "" when none.
  virtual QString currentApp() const = 0;
  // The application in front whenever the host reports one: with the context watch, only the
  // clipboard watch or a foreground scan on. Kept for the clipboard's block-list and for the
  // scan the user started, never stored; "" when none.
  virtual QString foregroundApp() const = 0;
  // The current window title after masking, "" when none.
  virtual QString currentTitle() const = 0;
  // Counted foreground switches (one per change of application, 1.2 s apart at least).
  virtual int switchCount() const = 0;

  // Subscribes to the bridge's events once, then syncs the host switch. Never throws.
  virtual Task<> attach() = 0;
  // Tells the host what to watch (context watch, pace or the clipboard watch; titles; the title
  // allow-list) and clears the current application when watching is off.
  virtual Task<> syncSwitch() = 0;
  // A foreground scan (the watch list's "find the program I open next"): while at least one
  // runs, the host reports the application in front whatever the watch switches say, and
  // `changed` follows each report. Calls pair: on once, then off once.
  virtual Task<> setForegroundScan(bool on) = 0;
  // Empties the pace ticks.
  virtual void clearPace() = 0;
  // Empties today's samples and pace ticks.
  virtual void clearToday() = 0;

  // The category label of the current application, "" when there is none.
  QString currentCategory() const;

signals:
  void changed();
};

}  // namespace halvo
