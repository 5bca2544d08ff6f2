#include "features/todo/todo_page_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "widgets/records_support.h"

namespace halvo::todo {

TodoPageState::TodoPageState(Hooks hooks, QObject* parent)
    : QObject(parent), input(new design::TextController(QString(), this)), hooks_(std::move(hooks)) {}

TodoPageState::~TodoPageState() = default;

void TodoPageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString TodoPageState::moruId() const { return hooks_.moruId ? hooks_.moruId() : QString(); }

TodoExt TodoPageState::extOf(const QString& todoId) const {
  return extStore_ ? extStore_->of(todoId) : TodoExt{};
}

QString TodoPageState::statusLabel() const {
  if (statusKey == QLatin1String("pending")) return u("进行中");
  if (statusKey == QLatin1String("done")) return u("已完成");
  return u("全部");
}

QString TodoPageState::countLine() const {
  return u("共 ") + QString::number(todos.size()) + u(" 项 · 未完成 ") + QString::number(pendingCount());
}

QString TodoPageState::emptyHint() const {
  return todos.isEmpty() ? u("写下第一件要做的事") : u("这个筛选下暂无内容");
}

Task<> TodoPageState::start() {
  QPointer<TodoPageState> self(this);
  extStore_ = std::make_unique<TodoExtStore>(hooks_.storage ? hooks_.storage() : nullptr, moruId());
  co_await loadAll();
  if (!self) co_return;
}

Task<> TodoPageState::loadAll() {
  QPointer<TodoPageState> self(this);
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  // Only the first load shows the loading view: a reload (a to-do added from a letter, a save in
  // the detail) leaves the list where the reader is until the answer replaces the rows.
  if (load_.showsLoading()) {
    loading = true;
    emit changed();
  }
  std::optional<QList<TodoItem>> list;
  bool ok = true;
  try {
    list = todosOf(co_await api->getTodoList(id));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  if (!ok) {
    // A failed reload keeps the list shown and the reader's place; only a page with nothing to
    // show yet shows the failure view.
    loading = false;
    loadFailed = load_.showsFailure();
    toast(u("加载失败"));
    emit changed();
    co_return;
  }
  // A reply of a shape we do not know says nothing about which to-dos exist: nothing is pruned.
  if (list && extStore_) {
    QStringList ids;
    for (const TodoItem& t : *list) ids << t.todoId;
    extStore_->prune(ids);
  }
  loading = false;
  loadFailed = false;
  load_.answered();
  recompute(list.value_or(QList<TodoItem>{}));
  std::optional<QList<GroupChipData>> chips;
  try {
    chips = groupChipsOf(co_await api->getTodoGroups(id));
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  if (chips && !chips->isEmpty()) {
    groups = *chips;
    recompute(todos);
  }
}

void TodoPageState::recompute(const QList<TodoItem>& list) {
  todos = list;
  if (groups.isEmpty()) groups = deriveGroups(list);
  visible = filterTodos(todos, groupKey, statusKey);
  emit changed();
}

Task<> TodoPageState::add() {
  QPointer<TodoPageState> self(this);
  if (adding) co_return;
  design::SentText sent(input);
  const QString title = sent.trimmed();
  if (title.isEmpty()) {
    toast(u("先写下要做的事"));
    co_return;
  }
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return;
  }
  adding = true;
  emit changed();
  const bool noGroup = groupKey == QLatin1String(kAllGroups) || groupKey == QLatin1String(kUngrouped);
  QString group;
  if (!noGroup) group = groupKey;
  try {
    co_await api->addTodo(id, title, group, QString());
    if (!self) co_return;
    sent.removeFromField();
    toast(u("已添加"));
    co_await loadAll();
  } catch (const std::exception& e) {
    if (self) toast(records::failureText(e));
  }
  if (!self) co_return;
  adding = false;
  emit changed();
}

Task<> TodoPageState::toggle(TodoItem item) {
  QPointer<TodoPageState> self(this);
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return;
  }
  const bool wasDone = item.done;
  QList<TodoItem> flipped;
  for (const TodoItem& t : todos) flipped.append(t.todoId == item.todoId ? t.withDone(!t.done) : t);
  recompute(flipped);
  bool ok = true;
  try {
    const QString status = u(wasDone ? "pending" : "done");
    co_await api->updateTodoStatus(id, item, status);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self || ok) co_return;
  toast(u("操作失败"));
  co_await loadAll();
}

Task<> TodoPageState::remove(TodoItem item) {
  QPointer<TodoPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool ok = co_await hooks_.confirm(u("删除待办"), u("确定删除「") + item.title + u("」吗？"));
  if (!self || !ok) co_return;
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return;
  }
  try {
    co_await api->deleteTodo(id, item);
    if (!self) co_return;
    if (extStore_) co_await extStore_->remove(item.todoId);
  } catch (const std::exception&) {
    if (self) toast(u("删除失败"));
    co_return;
  }
  if (!self) co_return;
  toast(u("已删除"));
  QList<TodoItem> rest;
  for (const TodoItem& t : todos)
    if (t.todoId != item.todoId) rest.append(t);
  recompute(rest);
}

Task<> TodoPageState::openDetail(TodoItem item) {
  QPointer<TodoPageState> self(this);
  if (!hooks_.openDetail) co_return;
  co_await hooks_.openDetail(item);
  if (!self) co_return;
  co_await loadAll();
}

void TodoPageState::onSeg(int index) {
  segIndex = index;
  statusKey = statusKeyOf(index);
  visible = filterTodos(todos, groupKey, statusKey);
  emit changed();
}

void TodoPageState::tapGroup(const QString& key) {
  groupKey = key;
  visible = filterTodos(todos, groupKey, statusKey);
  emit changed();
}

void TodoPageState::toggleDoneSection() {
  doneCollapsed = !doneCollapsed;
  emit changed();
}

void TodoPageState::retry() {
  loadFailed = false;
  loadAll();
}

}  // namespace halvo::todo
