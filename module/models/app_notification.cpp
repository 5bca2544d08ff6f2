#include "models/app_notification.h"

#include "models/json_read.h"

namespace halvo {

AppNotification AppNotification::fromJson(const QJsonObject& map) {
  AppNotification n;
  n.id = json::integer(map.value(QStringLiteral("id"))).value_or(0);
  n.notifyId = json::firstText(map, {QStringLiteral("notify_id")});
  n.type = json::firstText(map, {QStringLiteral("msg_type"), QStringLiteral("type")});
  n.title = json::firstText(map, {QStringLiteral("title")});
  n.content = json::firstText(map, {QStringLiteral("text_content"), QStringLiteral("content")});
  const QJsonValue read = map.value(QStringLiteral("is_read"));
  n.isRead = (read.isBool() && read.toBool()) || (read.isDouble() && read.toDouble() == 1);
  n.createdAt = json::firstText(map, {QStringLiteral("created_at"), QStringLiteral("create_time")});
  n.relatedId = json::firstText(map, {QStringLiteral("related_id")});
  return n;
}

QList<AppNotification> AppNotification::listFromJson(const QJsonArray& list) {
  QList<AppNotification> out;
  for (const QJsonValue& v : list) {
    if (v.isObject()) out.append(fromJson(v.toObject()));
  }
  return out;
}

}  // namespace halvo
