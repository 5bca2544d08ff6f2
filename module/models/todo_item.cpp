#include "models/todo_item.h"

#include "models/json_read.h"

namespace halvo {

namespace {

bool isOneOrTrue(const QJsonValue& v) {
  return (v.isDouble() && v.toDouble() == 1) || (v.isBool() && v.toBool());
}

}  // namespace

TodoItem TodoItem::fromJson(const QJsonObject& map, int index) {
  TodoItem item;
  const auto id = json::first(map, {QStringLiteral("id"), QStringLiteral("todo_id")});
  item.hasOwnId = id.has_value() && !json::text(*id).isEmpty();
  item.todoId = item.hasOwnId ? json::text(*id) : QString::number(index);
  const auto title = json::first(map, {QStringLiteral("title")});
  item.title = title ? json::text(*title) : QStringLiteral("未命名待办");
  item.group = json::firstText(map, {QStringLiteral("group_name"), QStringLiteral("group")});
  item.detail = json::firstText(map, {QStringLiteral("detail")});
  const QJsonValue status = map.value(QStringLiteral("status"));
  item.done = (status.isString() && status.toString() == QLatin1String("done")) || isOneOrTrue(status) ||
              isOneOrTrue(map.value(QStringLiteral("is_done")));
  item.createdAt = json::firstText(map, {QStringLiteral("created_at"), QStringLiteral("create_time")});
  return item;
}

}  // namespace halvo
