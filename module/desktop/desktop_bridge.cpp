#include "desktop/desktop_bridge.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <utility>

#include "channel/method_channel.h"
#include "desktop/channel_read.h"

namespace halvo {

using channel::List;
using channel::Map;
using channel::MethodReply;
using channel::Value;

namespace {

struct ReplyState {
  std::optional<MethodReply> reply;
  std::coroutine_handle<> waiting;
};

// Waits for the host's answer to one call. The answer may come at once (inside invokeMethod)
// or later on the event loop; the channel always answers exactly once.
struct ReplyWait {
  std::shared_ptr<ReplyState> state;
  bool await_ready() const noexcept { return state->reply.has_value(); }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept { state->waiting = awaiting; }
  MethodReply await_resume() { return std::move(*state->reply); }
};

Value boolMap(const char* key, bool value) { return Map{{key, value}}; }

}  // namespace

QString DesktopBridge::trayTip() { return QStringLiteral("禾沃笺匣 · 点球速记 · Ctrl+Alt+Q"); }

DesktopBridge& DesktopBridge::instance() {
  // Lives until the process ends; never destroyed, so no late event reaches a dead bridge.
  static auto* bridge = new DesktopBridge;
  return *bridge;
}

DesktopBridge::DesktopBridge(channel::BinaryMessenger* messenger, QObject* parent) : QObject(parent) {
  attach(messenger);
}

DesktopBridge::~DesktopBridge() = default;

void DesktopBridge::attach(channel::BinaryMessenger* messenger) {
  messenger_ = messenger;
  channel_ = messenger ? std::make_unique<channel::MethodChannel>(*messenger, kChannelName) : nullptr;
  if (channel_ && initialised_) {
    channel_->setMethodCallHandler(
        [this](const channel::MethodCall& c, std::unique_ptr<channel::MethodResult>) { onNativeCall(c); });
  }
}

Task<std::optional<Value>> DesktopBridge::call(std::string method, Value arguments) {
  if (!channel_) co_return std::nullopt;
  auto state = std::make_shared<ReplyState>();
  channel_->invokeMethod(method, std::move(arguments), [state](const MethodReply& answer) {
    state->reply = answer;
    if (auto waiting = std::exchange(state->waiting, {})) waiting.resume();
  });
  ReplyWait wait{state};
  MethodReply reply = co_await wait;
  if (!reply.isSuccess()) co_return std::nullopt;
  co_return std::move(reply.value);
}

Task<> DesktopBridge::send(std::string method, Value arguments) {
  if (!available_) co_return;
  co_await call(std::move(method), std::move(arguments));
}

Task<bool> DesktopBridge::boolCall(std::string method, Value arguments) {
  if (!available_) co_return false;
  std::optional<Value> reply = co_await call(std::move(method), std::move(arguments));
  co_return reply && reply->isBool() && reply->asBool();
}

Task<> DesktopBridge::init() {
  if (initialised_) co_return;
  initialised_ = true;
  if (channel_) {
    channel_->setMethodCallHandler(
        [this](const channel::MethodCall& c, std::unique_ptr<channel::MethodResult>) { onNativeCall(c); });
  }
  QPointer<DesktopBridge> self(this);
  std::optional<Value> reply = co_await call("init");
  if (!self) co_return;
  available_ = reply.has_value();
}

void DesktopBridge::onNativeCall(const channel::MethodCall& call) {
  std::optional<DesktopEvent> event = DesktopEvent::fromCall(call);
  if (!event) {
    if (call.method.rfind("on", 0) == 0) qDebug("desktop bridge: %s is not an event", call.method.c_str());
    return;
  }
  // Delivered after the handler has returned, in arrival order.
  QTimer::singleShot(0, this, [this, e = std::move(*event)] { emit events(e); });
}

Task<> DesktopBridge::sendAlways(std::string method, Value arguments) {
  co_await call(std::move(method), std::move(arguments));
}

// GCC 12 miscompiles braced initialisers inside coroutine bodies: the argument maps are built
// in plain functions that hand them to the coroutines.

Task<> DesktopBridge::setTitlebarTheme(bool dark, int rgb) {
  return sendAlways("setTitlebarTheme", Map{{"dark", dark}, {"rgb", static_cast<int32_t>(rgb)}});
}

Task<> DesktopBridge::opaqueReady() { return sendAlways("opaqueReady"); }

Task<> DesktopBridge::setMode(ShellMode mode) {
  return send("setMode", Map{{"mode", toChannel(shellModeName(mode))}});
}

Task<> DesktopBridge::setBounds(BoundsUpdate bounds) {
  Map args;
  if (bounds.x) args.set("x", *bounds.x);
  if (bounds.y) args.set("y", *bounds.y);
  if (bounds.width) args.set("width", *bounds.width);
  if (bounds.height) args.set("height", *bounds.height);
  return send("setBounds", std::move(args));
}

Task<> DesktopBridge::startDrag() { return send("startDrag"); }
Task<> DesktopBridge::setAlwaysOnTop(bool value) { return send("setAlwaysOnTop", boolMap("value", value)); }
Task<> DesktopBridge::focusWindow() { return send("focusWindow"); }

Task<> DesktopBridge::notify(QString title, QString body) {
  return send("notify", Map{{"title", toChannel(title)}, {"body", toChannel(body)}});
}

Task<> DesktopBridge::setTrayTip() { return send("setTrayTip", Map{{"tip", toChannel(trayTip())}}); }

Task<> DesktopBridge::updateTrayMenu(QList<TrayItem> items) {
  List list;
  for (const TrayItem& item : items) {
    if (item.separator) {
      list.push_back(Map{{"separator", true}});
      continue;
    }
    Map entry{{"id", toChannel(item.id)}, {"label", toChannel(item.label)}};
    if (item.checkable) {
      entry.set("checkable", true);
      entry.set("checked", item.checked);
    }
    list.push_back(std::move(entry));
  }
  return send("updateTrayMenu", Map{{"items", std::move(list)}});
}

Task<> DesktopBridge::setClipboardWatch(bool value) {
  return send("setClipboardWatch", boolMap("value", value));
}

Task<> DesktopBridge::setContextWatch(bool value, bool title, QStringList titleAllow) {
  List allow;
  for (const QString& p : titleAllow) allow.push_back(toChannel(p));
  return send("setContextWatch", Map{{"value", value}, {"title", title}, {"titleAllow", std::move(allow)}});
}

Task<> DesktopBridge::setVisible(bool visible) { return send("setVisible", boolMap("visible", visible)); }
Task<> DesktopBridge::quit() { return send("quit"); }

std::optional<QRectF> DesktopBridge::rectFromReply(const Value& reply) {
  const Map* map = reply.mapIf();
  if (!map) return std::nullopt;
  const double x = channelNumber(map, "x").value_or(0);
  const double y = channelNumber(map, "y").value_or(0);
  const double w = channelNumber(map, "width").value_or(0);
  const double h = channelNumber(map, "height").value_or(0);
  return QRectF(x, y, w, h);
}

Task<std::optional<QRectF>> DesktopBridge::getBounds() {
  if (!available_) co_return std::nullopt;
  std::optional<Value> reply = co_await call("getBounds");
  co_return reply ? rectFromReply(*reply) : std::nullopt;
}

Task<std::optional<QRectF>> DesktopBridge::screenWorkArea() {
  if (!available_) co_return std::nullopt;
  std::optional<Value> reply = co_await call("screenWorkArea");
  co_return reply ? rectFromReply(*reply) : std::nullopt;
}

Task<QList<DesktopAppInfo>> DesktopBridge::listApps() {
  QList<DesktopAppInfo> apps;
  if (!available_) co_return apps;
  std::optional<Value> reply = co_await call("listApps");
  if (!reply || !reply->listIf()) co_return apps;
  for (const Value& entry : reply->asList()) {
    if (std::optional<DesktopAppInfo> app = DesktopAppInfo::fromNative(entry)) apps.append(*app);
  }
  co_return apps;
}

Task<ScreenCaptureResult> DesktopBridge::captureScreen(QString mode) {
  return captureWith(Map{{"mode", toChannel(mode)}});
}

Task<ScreenCaptureResult> DesktopBridge::captureWith(Value arguments) {
  ScreenCaptureResult result;
  if (!available_) {
    result.reason = QString::fromUtf8("no_bridge");
    co_return result;
  }
  std::optional<Value> reply = co_await call("captureScreen", std::move(arguments));
  if (!reply) {
    result.reason = QString::fromUtf8("exception");
    co_return result;
  }
  const Map* map = reply->mapIf();
  result.path = channelText(map, "path");
  result.windowTitle = channelText(map, "window_title");
  result.appName = channelText(map, "app_name");
  result.reason = channelText(map, "reason");
  co_return result;
}

Task<QString> DesktopBridge::captureHotkeyKey() {
  if (!available_) co_return QString();
  std::optional<Value> reply = co_await call("captureHotkey");
  if (!reply) co_return QString();
  const Map* map = reply->mapIf();
  const Value* id = map ? map->find("id") : nullptr;
  if (id && id->isInt32() && id->asInt32() == 0) co_return QString();
  if (id && id->isInt64() && id->asInt64() == 0) co_return QString();
  co_return channelText(map, "key");
}

Task<bool> DesktopBridge::setAutoStart(bool value) {
  return boolCall("setAutoStart", boolMap("value", value));
}
Task<bool> DesktopBridge::getAutoStart() { return boolCall("getAutoStart", Value()); }

Task<AppDirResult> DesktopBridge::appDir() {
  AppDirResult result;
  if (!available_) co_return result;
  std::optional<Value> reply = co_await call("getAppDir");
  if (!reply) co_return result;
  result.dir = channelText(reply->mapIf(), "dir");
  result.exe = channelText(reply->mapIf(), "exe");
  co_return result;
}

Task<bool> DesktopBridge::applyUpdate(QString zip, QString dir, QString exe, QString sha256) {
  return boolCall("applyUpdate", Map{{"zip", toChannel(zip)},
                                     {"dir", toChannel(dir)},
                                     {"exe", toChannel(exe)},
                                     {"sha256", toChannel(sha256)}});
}

Task<bool> DesktopBridge::runInstaller(QString exe, QString sha256) {
  return boolCall("runInstaller", Map{{"exe", toChannel(exe)}, {"sha256", toChannel(sha256)}});
}

}  // namespace halvo
