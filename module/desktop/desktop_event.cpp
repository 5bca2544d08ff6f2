#include "desktop/desktop_event.h"

#include <array>

#include "desktop/channel_read.h"

namespace halvo {

namespace {

enum class Fields { None, Action, Text, Mode, Position, Path, Foreground, Seconds };

struct EventKind {
  const char* method;
  const char* type;
  Fields fields;
};

// Host method -> event kind, compared in this order.
constexpr std::array<EventKind, 15> kEvents{{
    {"onHotkey", "hotkey", Fields::None},
    {"onCaptureHotkey", "captureHotkey", Fields::None},
    {"onTipcaseHotkey", "tipcaseHotkey", Fields::None},
    {"onTray", "tray", Fields::Action},
    {"onClipboard", "clipboard", Fields::Text},
    {"onClipboardImage", "clipboardImage", Fields::Path},
    {"onSecondInstance", "secondInstance", Fields::None},
    {"onModeChanged", "modeChanged", Fields::Mode},
    {"onCloseRequested", "closeRequested", Fields::None},
    {"onBoundsChanged", "boundsChanged", Fields::Position},
    {"onForeground", "foreground", Fields::Foreground},
    {"onIdle", "idle", Fields::Seconds},
    {"onSession", "session", Fields::None},
    {"onSessionEnding", "sessionEnding", Fields::None},
    {"onHotkeysRegistered", "hotkeysRegistered", Fields::None},
}};

QString orNone(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

}  // namespace

QString DesktopEvent::toString() const {
  return QStringLiteral("DesktopEvent(%1, action: %2, mode: %3)").arg(type, orNone(action), orNone(mode));
}

std::optional<DesktopEvent> DesktopEvent::fromCall(const channel::MethodCall& call) {
  for (const EventKind& kind : kEvents) {
    if (call.method != kind.method) continue;
    const channel::Map* args = call.argumentsMap();
    if (!args && !call.arguments.isNull() && kind.fields != Fields::None) return std::nullopt;
    DesktopEvent e;
    e.type = QString::fromLatin1(kind.type);
    switch (kind.fields) {
      case Fields::None:
        break;
      case Fields::Action:
        e.action = channelText(args, "action");
        break;
      case Fields::Text:
        e.text = channelText(args, "text");
        break;
      case Fields::Mode:
        e.mode = channelText(args, "mode");
        break;
      case Fields::Path:
        e.path = channelText(args, "path");
        break;
      case Fields::Position:
        e.x = channelNumber(args, "x");
        e.y = channelNumber(args, "y");
        break;
      case Fields::Foreground:
        e.app = channelText(args, "app");
        e.title = channelText(args, "title");
        break;
      case Fields::Seconds:
        e.seconds = channelNumber(args, "seconds");
        break;
    }
    return e;
  }
  return std::nullopt;
}

}  // namespace halvo
