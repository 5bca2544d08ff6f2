// The app module's side of the desktop channel "halvo/desktop": the only path to the host
// program. Each host method the app uses is an asynchronous call that never throws: while the
// host is missing (before init, or when it did not answer init) or when a call fails, it yields
// its fallback. Each event the host sends becomes a DesktopEvent on the `events` signal,
// delivered on the event loop after the channel handler has returned, to every listener in
// arrival order.
//
// One bridge per process (`instance()`), attached by the entry to the engine's messenger. Tests
// build their own over a MessengerPair.
#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "channel/binary_messenger.h"
#include "channel/value.h"
#include "core/async/task.h"
#include "desktop/desktop_app_info.h"
#include "desktop/desktop_enums.h"
#include "desktop/desktop_event.h"

namespace halvo {

namespace channel {
class MethodChannel;
}

struct ScreenCaptureResult {
  QString appName;
  QString path;
  QString reason;
  QString windowTitle;
};

struct AppDirResult {
  QString dir;
  QString exe;
};

// Only the given sides are sent.
struct BoundsUpdate {
  std::optional<double> x, y, width, height;
};

struct TrayItem {
  QString id;
  QString label;
  bool checkable = false;
  bool checked = false;
  bool separator = false;

  static TrayItem action(QString id, QString label) { return {std::move(id), std::move(label)}; }
  static TrayItem check(QString id, QString label, bool checked) {
    return {std::move(id), std::move(label), true, checked};
  }
  static TrayItem divider() { return {{}, {}, false, false, true}; }
  bool operator==(const TrayItem&) const = default;
};

class DesktopBridge : public QObject {
  Q_OBJECT

public:
  static constexpr const char* kChannelName = "halvo/desktop";
  static QString trayTip();  // "禾沃笺匣 · 点球速记 · Ctrl+Alt+Q"

  // The process-wide bridge, made on first use, attached to no messenger.
  static DesktopBridge& instance();

  explicit DesktopBridge(channel::BinaryMessenger* messenger = nullptr, QObject* parent = nullptr);
  ~DesktopBridge() override;

  // Puts the bridge on a messenger (the entry does this once with the engine's). The channel
  // handler is installed by init().
  void attach(channel::BinaryMessenger* messenger);

  bool initialised() const { return initialised_; }
  bool available() const { return available_; }

  // Runs once: installs the event handler, then calls "init"; the host's answer makes the
  // bridge available, a failure leaves it unavailable.
  Task<> init();

  // Sent even while unavailable; failures are ignored.
  Task<> setTitlebarTheme(bool dark, int rgb);
  Task<> opaqueReady();

  // Skipped while unavailable; failures are ignored.
  Task<> setMode(ShellMode mode);
  Task<> setBounds(BoundsUpdate bounds);
  Task<> startDrag();
  Task<> setAlwaysOnTop(bool value);
  Task<> focusWindow();
  Task<> notify(QString title, QString body);
  Task<> setTrayTip();
  Task<> updateTrayMenu(QList<TrayItem> items);
  Task<> setClipboardWatch(bool value);
  Task<> setContextWatch(bool value, bool title, QStringList titleAllow);
  Task<> setVisible(bool visible);
  Task<> quit();

  // Calls with a value: the fallback while unavailable or on failure.
  Task<std::optional<QRectF>> getBounds();                // none
  Task<std::optional<QRectF>> screenWorkArea();           // none
  Task<QList<DesktopAppInfo>> listApps();                 // empty
  Task<ScreenCaptureResult> captureScreen(QString mode);  // reason "no_bridge" / "exception"
  Task<QString> captureHotkeyKey();                       // ""
  Task<bool> setAutoStart(bool value);                    // false
  Task<bool> getAutoStart();                              // false
  Task<AppDirResult> appDir();                            // both ""
  // The host checks the package against `sha256` (the digest the service announced) before it
  // unpacks or starts anything, and refuses without it.
  Task<bool> applyUpdate(QString zip, QString dir, QString exe, QString sha256);  // false
  Task<bool> runInstaller(QString exe, QString sha256);                           // false

  // Reading replies, shared with tests: a rectangle from {"x","y","width","height"} (missing
  // sides 0), none when the reply is not a map.
  static std::optional<QRectF> rectFromReply(const channel::Value& reply);

signals:
  void events(const halvo::DesktopEvent& event);

private:
  // The host's reply, or none when the call failed (no handler, error, not implemented).
  Task<std::optional<channel::Value>> call(std::string method, channel::Value arguments = {});
  // Skips while unavailable and swallows every failure.
  Task<> send(std::string method, channel::Value arguments = {});
  // Sent even while unavailable; failures swallowed.
  Task<> sendAlways(std::string method, channel::Value arguments = {});
  Task<ScreenCaptureResult> captureWith(channel::Value arguments);
  Task<bool> boolCall(std::string method, channel::Value arguments);
  void onNativeCall(const channel::MethodCall& call);

  channel::BinaryMessenger* messenger_ = nullptr;
  std::unique_ptr<channel::MethodChannel> channel_;
  bool initialised_ = false;
  bool available_ = false;
};

}  // namespace halvo
