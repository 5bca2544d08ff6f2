// The foreground and idle side of the context watch on X11: the window manager's
// _NET_ACTIVE_WINDOW on the root window, the owner's _NET_WM_PID and /proc for its executable,
// and the screen-saver extension for the time since the last input.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <functional>
#include <optional>

#include "host/core/desktop_host.h"

namespace halvo::host {

// The executable file name of a process (the last part of /proc/<pid>/exe); empty when it
// cannot be read.
std::string ExecutableNameOfProcess(qint64 pid);

class X11ContextWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  // ownWindow: the host's window id, never reported.
  X11ContextWatch(std::function<DesktopHost*()> host, std::function<quintptr()> ownWindow,
                  QObject* parent = nullptr);
  ~X11ContextWatch() override;

  bool start();
  void stop();
  std::optional<ForegroundWindow> foreground() const;
  std::optional<InputTicks> inputTicks() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  std::function<DesktopHost*()> host_;
  std::function<quintptr()> ownWindow_;
  bool watching_ = false;
};

}  // namespace halvo::host
