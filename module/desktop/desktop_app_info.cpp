#include "desktop/desktop_app_info.h"

#include "desktop/channel_read.h"

namespace halvo {

std::optional<DesktopAppInfo> DesktopAppInfo::fromNative(const channel::Value& value) {
  const channel::Map* map = value.mapIf();
  if (!map) return std::nullopt;
  DesktopAppInfo info;
  info.process = channelText(map, "p").trimmed().toLower();
  if (info.process.isEmpty()) return std::nullopt;
  info.name = channelText(map, "n").trimmed();
  info.running = channelText(map, "k") == QLatin1String("run");
  return info;
}

}  // namespace halvo
