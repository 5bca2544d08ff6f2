#include "features/todo/todo_records.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

#include "models/json_read.h"

namespace halvo::todo {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }
}  // namespace

std::optional<QList<TodoItem>> todosOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(s("data"));
  QJsonArray list;
  if (data.isArray()) {
    list = data.toArray();
  } else if (data.isObject() && data.toObject().value(s("todos")).isArray()) {
    list = data.toObject().value(s("todos")).toArray();
  } else if (data.isObject() && data.toObject().value(s("list")).isArray()) {
    list = data.toObject().value(s("list")).toArray();
  } else {
    return std::nullopt;
  }
  QList<TodoItem> out;
  for (int i = 0; i < list.size(); ++i)
    if (list[i].isObject()) out.append(TodoItem::fromJson(list[i].toObject(), i));
  return out;
}

std::optional<QList<GroupChipData>> groupChipsOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(s("data"));
  QJsonArray list;
  if (data.isArray())
    list = data.toArray();
  else if (data.isObject() && data.toObject().value(s("groups")).isArray())
    list = data.toObject().value(s("groups")).toArray();
  else
    return std::nullopt;
  QList<GroupChipData> out;
  for (const QJsonValue& v : list) {
    if (!v.isObject()) continue;
    const QJsonObject m = v.toObject();
    const QString name = json::firstText(m, {s("name"), s("group_name")});
    if (name.isEmpty()) continue;
    const QJsonValue total = m.value(s("total"));
    int n = 0;
    if (total.isDouble()) {
      const double t = std::trunc(total.toDouble());
      if (!std::isfinite(t) || std::abs(t) > 2e9) return std::nullopt;
      n = int(t);
    } else if (!total.isUndefined() && !total.isNull()) {
      return std::nullopt;  // a total that is not a number spoils the reply
    }
    out.append({name, n});
  }
  return out;
}

std::optional<QStringList> groupNamesOf(const QJsonObject& reply) {
  QJsonValue data = reply.value(s("data"));
  if (data.isObject()) data = data.toObject().value(s("groups"));
  if (data.isNull() || data.isUndefined()) return QStringList();
  if (!data.isArray()) return std::nullopt;
  QStringList out;
  for (const QJsonValue& v : data.toArray()) {
    const QString name =
        v.isObject() ? json::firstText(v.toObject(), {s("name"), s("group_name")}) : json::text(v);
    if (!name.isEmpty()) out.append(name);
  }
  return out;
}

QList<GroupChipData> deriveGroups(const QList<TodoItem>& todos) {
  QList<GroupChipData> out;
  for (const TodoItem& t : todos) {
    if (t.group.isEmpty()) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const GroupChipData& g) { return g.name == t.group; });
    if (it == out.end())
      out.append({t.group, 1});
    else
      ++it->total;
  }
  return out;
}

QList<TodoItem> filterTodos(const QList<TodoItem>& todos, const QString& groupKey, const QString& statusKey) {
  QList<TodoItem> out;
  for (const TodoItem& t : todos) {
    if (groupKey == QLatin1String(kUngrouped) && !t.group.isEmpty()) continue;
    if (groupKey != QLatin1String(kUngrouped) && groupKey != QLatin1String(kAllGroups) && t.group != groupKey)
      continue;
    if (statusKey == QLatin1String("pending") && t.done) continue;
    if (statusKey == QLatin1String("done") && !t.done) continue;
    out.append(t);
  }
  return out;
}

int doneCountOf(const QList<TodoItem>& todos) {
  return int(std::count_if(todos.begin(), todos.end(), [](const TodoItem& t) { return t.done; }));
}

int donePercent(const QList<TodoItem>& todos) {
  if (todos.isEmpty()) return 0;
  const long p = std::lround(double(doneCountOf(todos)) * 100.0 / double(todos.size()));
  return int(std::clamp(p, 0L, 100L));
}

QColor groupColour(const QString& name) {
  static const QColor colours[] = {QColor(0x8B, 0x7B, 0xC4), QColor(0x45, 0xB5, 0xA3),
                                   QColor(0xC4, 0x6B, 0x84), QColor(0x7C, 0x93, 0xA8),
                                   QColor(0xB8, 0x9A, 0x7C), QColor(0xC9, 0xA0, 0x63)};
  unsigned sum = 0;
  for (const QChar c : name) sum += c.unicode();
  return colours[sum % 6];
}

QString statusKeyOf(int segIndex) {
  return segIndex == 1 ? s("pending") : segIndex == 2 ? s("done") : s("all");
}

}  // namespace halvo::todo
