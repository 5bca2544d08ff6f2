// The state of the to-do list page: the service's to-dos with the group and status filters,
// the chips, quick add, ticking and deleting, and the page's own extension store. Plain logic;
// the page draws it and redraws on changed().
#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "core/async/task.h"
#include "core/list_load.h"
#include "features/todo/todo_ext.h"
#include "features/todo/todo_records.h"

namespace halvo {
class Api;
class StorageService;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::todo {

class TodoPageState : public QObject {
  Q_OBJECT
public:
  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<StorageService*()> storage;
    std::function<void(const QString&)> toast;
    std::function<Task<bool>(QString title, QString content)> confirm;
    // Opens the detail page for a to-do and completes when it closes.
    std::function<Task<>(TodoItem item)> openDetail;
  };

  TodoPageState(Hooks hooks, QObject* parent = nullptr);
  ~TodoPageState() override;

  design::TextController* input;
  QList<TodoItem> todos;
  QList<TodoItem> visible;
  QList<GroupChipData> groups;
  bool loading = true;
  bool loadFailed = false;
  bool adding = false;
  QString groupKey = QString::fromLatin1(kAllGroups);
  QString statusKey = QStringLiteral("all");
  int segIndex = 0;
  bool doneCollapsed = false;

  TodoExtStore* extStore() const { return extStore_.get(); }
  // The record a row shows: the store's, or the defaults before the store exists.
  TodoExt extOf(const QString& todoId) const;

  int doneCount() const { return doneCountOf(todos); }
  int pendingCount() const { return int(todos.size()) - doneCount(); }
  int percent() const { return donePercent(todos); }
  QString statusLabel() const;
  QString countLine() const;
  QString emptyHint() const;

  // After the first frame: the store for the signed-in account, then the first load.
  Task<> start();
  Task<> loadAll();
  void recompute(const QList<TodoItem>& list);
  Task<> add();
  Task<> toggle(TodoItem item);
  Task<> remove(TodoItem item);
  Task<> openDetail(TodoItem item);
  void onSeg(int index);
  void tapGroup(const QString& key);
  void toggleDoneSection();
  void retry();

signals:
  void changed();

private:
  ListLoad load_;
  void toast(const QString& text) const;
  QString moruId() const;

  Hooks hooks_;
  std::unique_ptr<TodoExtStore> extStore_;
};

}  // namespace halvo::todo
