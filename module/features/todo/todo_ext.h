// What this computer keeps of a to-do beyond the service's title, detail, group and done flag:
// a deadline, a checklist of steps, focus minutes and target, and a priority word. All records
// of one account are one JSON object in the preferences store under "todo_ext_<user number>",
// members in the order they were first saved; the list page and the detail page each hold a
// store of their own and share only that stored text.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/task.h"

namespace halvo {
class StorageService;
}

namespace halvo::todo {

struct OrderedJson;

struct TodoStep {
  QString text;
  bool done = false;

  OrderedJson toJson() const;
  bool operator==(const TodoStep& o) const { return text == o.text && done == o.done; }
};

struct TodoExt {
  static constexpr int kDefaultFocusTarget = 25;

  QString ddl;  // "YYYY-MM-DD HH:mm" local time; "" = no deadline
  QList<TodoStep> steps;
  int focusMinutes = 0;
  int focusTarget = kDefaultFocusTarget;
  QString priority = QStringLiteral("normal");

  // A record by the stored form's rules; none where the stored value counts as unreadable
  // ("steps" not an array, a focus member not a number).
  static std::optional<TodoExt> fromJson(const OrderedJson& object);
  OrderedJson toJson() const;

  int doneSteps() const;
  // None without steps.
  std::optional<double> stepRatio() const;
  bool hasDdl() const { return !ddl.trimmed().isEmpty(); }
  std::optional<QDateTime> ddlTime() const;
  bool overdue(const QDateTime& now = QDateTime::currentDateTime()) const;
  // "还剩 2 天 3 小时", "已超时 1 小时 5 分", "未设截止" without a readable deadline.
  QString ddlText(const QDateTime& now = QDateTime::currentDateTime()) const;

  bool operator==(const TodoExt& o) const {
    return ddl == o.ddl && steps == o.steps && focusMinutes == o.focusMinutes &&
           focusTarget == o.focusTarget && priority == o.priority;
  }
};

// The deadline text the detail page stores for a picked date and time.
QString ddlOf(const QDateTime& picked);

class TodoExtStore {
public:
  TodoExtStore(StorageService* storage, QString moruId);

  QString key() const { return QStringLiteral("todo_ext_") + moruId_; }
  // Where an unreadable stored value is kept before a save replaces it.
  QString damagedKey() const { return key() + QStringLiteral("_damaged"); }

  // Reads the stored value once; an unreadable value counts as no records.
  void load();
  // The record of a to-do id, or a new record with the defaults (not kept until saved).
  TodoExt of(const QString& id);
  QStringList ids() const { return order_; }

  // Each mutation reads the stored value afresh, changes it and stores the whole map; the
  // change to the copy is made before the first suspension.
  Task<> save(QString id, TodoExt ext);
  Task<> remove(QString id);
  Task<> prune(QStringList ids);

  // Decodes of the stored text so far (each load and each mutation's re-read).
  int decodes() const { return decodes_; }

private:
  void reread();
  Task<> write();

  StorageService* storage_;
  QString moruId_;
  QStringList order_;
  QHash<QString, TodoExt> map_;
  bool loaded_ = false;
  QString unreadable_;  // the stored text when it could not be read
  int decodes_ = 0;
};

}  // namespace halvo::todo
