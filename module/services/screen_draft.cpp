#include "services/screen_draft.h"

#include "models/json_read.h"

#include <QJsonArray>

namespace halvo {

ScreenDraft ScreenDraft::fromJson(const QJsonObject& map) {
  ScreenDraft d;
  d.draftId = json::text(map.value(QStringLiteral("draft_id")));
  d.status = json::text(map.value(QStringLiteral("status")));
  d.title = json::text(map.value(QStringLiteral("draft_title")));
  d.content = json::text(map.value(QStringLiteral("draft_content")));
  d.mood = json::text(map.value(QStringLiteral("draft_mood")));
  d.tags = json::text(map.value(QStringLiteral("draft_tags")));
  const QJsonValue urls = map.value(QStringLiteral("image_urls"));
  if (urls.isArray()) {
    for (const QJsonValue& url : urls.toArray()) {
      const QString text = json::text(url);
      if (!text.isEmpty()) d.imageUrls << text;
    }
  }
  d.ocrText = json::text(map.value(QStringLiteral("ocr_text")));
  d.errorMsg = json::text(map.value(QStringLiteral("error_msg")));
  d.modelUsed = json::text(map.value(QStringLiteral("model_used")));
  return d;
}

}  // namespace halvo
