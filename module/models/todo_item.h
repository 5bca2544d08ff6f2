// One entry of the service's to-do list as the to-do pages hold it.
#pragma once

#include <QJsonObject>
#include <QString>

namespace halvo {

struct TodoItem {
  QString todoId;  // the service's id; the list position when the entry carried none
  QString title;
  QString group;
  QString detail;
  bool done = false;
  QString createdAt;
  // False when todoId is only the list position: such an item must not be sent to update or
  // delete calls, which would change whatever to-do has that number.
  bool hasOwnId = true;

  static TodoItem fromJson(const QJsonObject& map, int index);
  TodoItem withDone(bool value) const {
    TodoItem copy = *this;
    copy.done = value;
    return copy;
  }
};

}  // namespace halvo
