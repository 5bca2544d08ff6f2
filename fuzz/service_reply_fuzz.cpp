// A service reply body on any bytes: the client's reply readers, then the records that pages
// build from the reply's data.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include "core/network/api_client.h"
#include "models/app_notification.h"
#include "models/todo_item.h"
#include "models/user_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace halvo;
  const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QJsonObject reply = ApiClient::withListAliases(ApiClient::asMap(body));
  const QJsonValue payload = reply.value(QStringLiteral("data"));
  const QJsonObject map = payload.toObject();
  (void)UserInfo::fromJson(map);
  (void)AppNotification::fromJson(map);
  (void)TodoItem::fromJson(map, 0);
  const QJsonArray list =
      payload.isArray() ? payload.toArray() : map.value(QStringLiteral("items")).toArray();
  (void)AppNotification::listFromJson(list);
  for (qsizetype i = 0; i < list.size() && i < 64; ++i)
    (void)TodoItem::fromJson(list.at(i).toObject(), int(i));
  return 0;
}
