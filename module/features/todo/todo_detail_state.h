// The state of the to-do detail page: title, detail and group saved to the service (on demand,
// when a field loses the focus, and before leaving), the done flag sent at once, and the local
// record (deadline, steps, focus) stored at every change.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "features/todo/todo_ext.h"
#include "models/todo_item.h"

namespace halvo {
class Api;
class StorageService;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::todo {

class TodoDetailPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kFocusTargets[] = {15, 25, 45, 60, 90};

  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<StorageService*()> storage;
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> success;
    std::function<Task<bool>(QString title, QString content, QString okText)> confirm;
    // Asks for a date and time in [first, last]; none when cancelled.
    std::function<Task<std::optional<QDateTime>>(QDateTime initial, QDateTime first, QDateTime last)>
        pickDateTime;
    // Opens the focus timer and completes when it closes.
    std::function<Task<>(QJsonObject args)> openTimer;
    std::function<void(std::optional<bool> result)> close;
    std::function<QDateTime()> now;
  };

  TodoDetailPageState(TodoItem todo, Hooks hooks, QObject* parent = nullptr);
  ~TodoDetailPageState() override;

  design::TextController* titleCtrl;
  design::TextController* detailCtrl;
  design::TextController* stepCtrl;
  TodoExt ext;
  QString groupName;
  bool done = false;
  QStringList groups;
  bool saving = false;
  bool dirty = false;

  const TodoItem& todo() const { return todo_; }
  TodoExtStore* extStore() const { return extStore_.get(); }
  double focusPercent() const;
  QString pageTitle() const;

  // After the first frame: the store and the record, then the groups (not waited for).
  void start();
  Task<> loadGroups();
  void markDirty();
  void chooseGroup(const QString& name);
  // A field lost the focus.
  void autoSave();
  Task<bool> saveToServer(bool automatic = false);
  // Every way back (the back control, Esc, Alt+Left): waits for a save on its way, closes at once
  // when nothing is unsaved; otherwise saves first and stays when that fails or the title is
  // empty. Asked again while it runs, it does nothing more: the page closes once.
  Task<> requestBack();
  Task<> toggleDone(bool value);
  Task<> addStep();
  Task<> removeStep(int index);
  Task<> toggleStep(int index, bool value);
  Task<> clearDdl();
  Task<> addFocus();
  Task<> setFocusTarget(int minutes);
  Task<> pickDdl();
  Task<> startFocus();
  Task<> deleteTodo();

signals:
  void changed();
  // A save to the service has ended, saved or not.
  void saveEnded();

private:
  Task<> persistExt();
  void toast(const QString& text) const;
  QString moruId() const;
  QDateTime now() const;

  TodoItem todo_;
  Hooks hooks_;
  int edits_ = 0;         // edits made so far; a save knows how many it carries
  bool closing_ = false;  // the back control is saving before it closes
  bool backing_ = false;  // a way back is running
  std::unique_ptr<TodoExtStore> extStore_;
};

}  // namespace halvo::todo
