// The to-do list's reading rules and derived values: the list and group replies, the chips,
// the filters, the done percentage and a group's colour.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/todo_item.h"

namespace halvo::todo {

inline const QColor kTodoTone{0x8B, 0x7B, 0xC4};
inline const QColor kRedAccent{0xE0, 0x5D, 0x4A};

inline constexpr const char* kAllGroups = "__all__";
inline constexpr const char* kUngrouped = "__ungrouped__";

struct GroupChipData {
  QString name;
  int total = 0;
  bool operator==(const GroupChipData& o) const { return name == o.name && total == o.total; }
};

// The to-dos of a list reply; none when the reply has none of the known shapes ("data" an
// array, or an object with a "todos" or "list" array), so that nothing is pruned on a guess.
std::optional<QList<TodoItem>> todosOf(const QJsonObject& reply);
// The chips of a groups reply for the list page (objects only); none when unusable.
std::optional<QList<GroupChipData>> groupChipsOf(const QJsonObject& reply);
// The group names of a groups reply for the detail page (objects and plain texts); none when
// the reply is unusable.
std::optional<QStringList> groupNamesOf(const QJsonObject& reply);
// Distinct non-empty groups in order of first appearance, with their counts.
QList<GroupChipData> deriveGroups(const QList<TodoItem>& todos);
QList<TodoItem> filterTodos(const QList<TodoItem>& todos, const QString& groupKey, const QString& statusKey);
int doneCountOf(const QList<TodoItem>& todos);
int donePercent(const QList<TodoItem>& todos);
QColor groupColour(const QString& name);
// The status segment's key: 0 "all", 1 "pending", 2 "done".
QString statusKeyOf(int segIndex);

}  // namespace halvo::todo
