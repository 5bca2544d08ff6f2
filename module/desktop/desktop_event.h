// One notification of the host program as the app module sees it. Kinds without arguments carry
// only their type; the other fields belong to the kinds named beside them.
#pragma once

#include <QString>

#include <optional>

#include "channel/method_call.h"

namespace halvo {

struct DesktopEvent {
  QString type;
  std::optional<QString> action;  // "tray": the menu item's id
  std::optional<QString> text;    // "clipboard": the copied text
  std::optional<QString> mode;    // "modeChanged": the mode's name
  std::optional<double> x, y;     // "boundsChanged": window position, logical pixels
  std::optional<QString> path;    // "clipboardImage": the image file
  std::optional<QString> app;     // "foreground": the application's process file name
  std::optional<QString> title;   // "foreground": its window title
  std::optional<double> seconds;  // "idle": seconds without input

  // "DesktopEvent(<type>, action: <action>, mode: <mode>)".
  QString toString() const;

  // The event for a call from the host; none for a method that is not an event, or for an
  // argument that is neither absent nor a map.
  static std::optional<DesktopEvent> fromCall(const channel::MethodCall& call);

  bool operator==(const DesktopEvent&) const = default;
};

}  // namespace halvo
