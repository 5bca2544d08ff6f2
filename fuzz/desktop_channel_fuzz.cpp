// What the app side reads from the host over the desktop channel, on any bytes: a host call as a
// desktop event, and a reply's value as bounds, the application list and the capture's texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "channel/standard_codec.h"
#include "desktop/channel_read.h"
#include "desktop/desktop_app_info.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_event.h"

using namespace halvo;
using channel::StandardMethodCodec;

namespace {

void readReply(const channel::Value& value) {
  // Bounds come from a map and only from a map.
  if (DesktopBridge::rectFromReply(value).has_value() != (value.mapIf() != nullptr)) std::abort();
  if (value.listIf()) {
    for (const channel::Value& entry : value.asList()) {
      const auto app = DesktopAppInfo::fromNative(entry);
      if (app && (app->process.isEmpty() || app->process != app->process.trimmed().toLower())) std::abort();
    }
  }
  const channel::Map* map = value.mapIf();
  for (const char* key : {"path", "window_title", "app_name", "reason", "key", "dir", "exe"})
    (void)channelText(map, key);
  (void)channelNumber(map, "seconds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (const auto call = StandardMethodCodec::decodeMethodCall(data, size)) {
    if (const auto event = DesktopEvent::fromCall(*call.value)) {
      if (event->type.isEmpty()) std::abort();
      (void)event->toString();
    }
    readReply(call.value->arguments);
  }
  if (const auto reply = StandardMethodCodec::decodeEnvelope(data, size)) {
    if (reply.value->kind == channel::ReplyKind::Success) readReply(reply.value->value);
  }
  return 0;
}
