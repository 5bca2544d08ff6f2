// One application of the host's list: running now, or only installed.
#pragma once

#include <QString>

#include <optional>

#include "channel/value.h"

namespace halvo {

struct DesktopAppInfo {
  QString process;  // lower-case executable file name
  QString name;     // display name, trimmed; may be empty
  bool running = false;

  // From the host's {"p", "n", "k"} map; none for anything else or an empty process name.
  static std::optional<DesktopAppInfo> fromNative(const channel::Value& value);
  bool operator==(const DesktopAppInfo&) const = default;
};

}  // namespace halvo
