// The desktop program's stored values on any text, as a damaged or hand-edited preferences or
// materials file would hold them: the watch list, the ball's rectangle, the setting names, the
// topics and their materials. Whatever reads back is stored again in the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include "desktop/desktop_constants.h"
#include "desktop/desktop_enums.h"
#include "desktop/desktop_settings.h"
#include "desktop/desktop_watch_app.h"
#include "desktop/services/topic_service.h"

using namespace halvo;

namespace {

// Every element that reads back writes a form that reads back as the same value.
template <typename T>
void readList(const QByteArray& bytes) {
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isArray()) return;
  for (const QJsonValue& element : doc.array()) {
    if (const auto item = T::fromJson(element)) {
      const auto again = T::fromJson(item->toJson());
      if (!again || !(*again == *item)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString text = QString::fromUtf8(bytes);

  const DesktopWatchApps apps = DesktopWatchApps::decode(text);
  if (!(DesktopWatchApps::decode(apps.encode()) == apps)) std::abort();
  for (const auto& entry : apps) (void)ContextApp::prettyName(entry.key);

  if (const auto rect = DesktopSettings::parseRect(text)) {
    if (!DesktopSettings::parseRect(DesktopSettings::rectText(*rect))) std::abort();
  }

  const double scale = DesktopSettings::fontScaleFrom(text);
  if (!(scale >= DesktopSettings::kMinFontScale && scale <= DesktopSettings::kMaxFontScale)) std::abort();

  (void)shellModeFromName(text);
  (void)captureKindFromName(text);
  (void)captureScopeFromName(text);

  readList<Topic>(bytes);
  readList<TopicMaterial>(bytes);
  return 0;
}
