#include "features/todo/todo_detail_state.h"

#include <QPointer>
#include <QScopeGuard>

#include "core/async/signal.h"
#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "features/todo/todo_records.h"
#include "widgets/records_support.h"

namespace halvo::todo {

TodoDetailPageState::TodoDetailPageState(TodoItem todo, Hooks hooks, QObject* parent)
    : QObject(parent),
      titleCtrl(new design::TextController(todo.title, this)),
      detailCtrl(new design::TextController(todo.detail, this)),
      stepCtrl(new design::TextController(QString(), this)),
      groupName(todo.group),
      done(todo.done),
      todo_(std::move(todo)),
      hooks_(std::move(hooks)) {}

TodoDetailPageState::~TodoDetailPageState() = default;

void TodoDetailPageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString TodoDetailPageState::moruId() const { return hooks_.moruId ? hooks_.moruId() : QString(); }

QDateTime TodoDetailPageState::now() const {
  return hooks_.now ? hooks_.now() : QDateTime::currentDateTime();
}

double TodoDetailPageState::focusPercent() const {
  return ext.focusTarget > 0 ? double(ext.focusMinutes) / double(ext.focusTarget) * 100.0 : 0.0;
}

QString TodoDetailPageState::pageTitle() const { return done ? u("已完成") : u("待办详情"); }

void TodoDetailPageState::start() {
  extStore_ = std::make_unique<TodoExtStore>(hooks_.storage ? hooks_.storage() : nullptr, moruId());
  ext = extStore_->of(todo_.todoId);
  emit changed();
  loadGroups();
}

Task<> TodoDetailPageState::loadGroups() {
  QPointer<TodoDetailPageState> self(this);
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) co_return;
  std::optional<QStringList> names;
  try {
    names = groupNamesOf(co_await api->getTodoGroups(id));
  } catch (const std::exception&) {
  }
  if (!self || !names) co_return;
  groups = *names;
  emit changed();
}

void TodoDetailPageState::markDirty() {
  // Every edit counts, also one made while a save is on its way: that save carries older text.
  ++edits_;
  if (dirty) return;
  dirty = true;
  emit changed();
}

void TodoDetailPageState::chooseGroup(const QString& name) {
  groupName = name;
  ++edits_;
  dirty = true;
  emit changed();
}

void TodoDetailPageState::autoSave() {
  // A save on its way carries older text: this one goes after it.
  if (dirty) saveToServer(true);
}

Task<bool> TodoDetailPageState::saveToServer(bool automatic) {
  QPointer<TodoDetailPageState> self(this);
  // One save at a time; a save asked for meanwhile goes after it with the text as it is then.
  bool waited = false;
  while (saving) {
    co_await awaitSignal(this, &TodoDetailPageState::saveEnded);
    if (!self) co_return false;
    waited = true;
  }
  if (waited && !dirty) co_return true;  // the save before took every edit along
  const QString title = titleCtrl->text().trimmed();
  if (title.isEmpty()) {
    if (!automatic) toast(u("标题不能为空"));
    co_return false;
  }
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return false;
  }
  QJsonObject fields;
  fields.insert(QString::fromUtf8("title"), title);
  fields.insert(QString::fromUtf8("detail"), detailCtrl->text().trimmed());
  fields.insert(QString::fromUtf8("group_name"), groupName);
  const int sent = edits_;
  saving = true;
  emit changed();
  try {
    co_await api->updateTodoDetail(id, todo_, fields);
  } catch (const std::exception& e) {
    if (!self) co_return false;
    saving = false;
    toast(records::failureText(e));
    emit changed();
    emit saveEnded();
    co_return false;
  }
  if (!self) co_return true;
  saving = false;
  // Edits made while this save was on its way are not in it: they stay unsaved and go next.
  dirty = edits_ != sent;
  if (!automatic && hooks_.success) hooks_.success(u("已保存"));
  emit changed();
  emit saveEnded();
  if (dirty && !closing_) autoSave();
  co_return true;
}

Task<> TodoDetailPageState::requestBack() {
  if (backing_) co_return;
  QPointer<TodoDetailPageState> self(this);
  // Until this way back ends, however it ends, another one does nothing.
  backing_ = true;
  const auto done = qScopeGuard([self] {
    if (self) self->backing_ = false;
  });
  bool saved = false;
  while (saving) {
    co_await awaitSignal(this, &TodoDetailPageState::saveEnded);
    if (!self) co_return;
    saved = !dirty;
  }
  if (!dirty) {
    if (hooks_.close) hooks_.close(saved ? std::optional<bool>(true) : std::nullopt);
    co_return;
  }
  // Leaving must not drop the edits: an empty title keeps the page open with the reason.
  if (titleCtrl->text().trimmed().isEmpty()) {
    toast(u("标题不能为空"));
    co_return;
  }
  closing_ = true;
  saved = co_await saveToServer(true);
  // Typed while that save was on its way: save again before leaving.
  while (self && saved && dirty) saved = co_await saveToServer(true);
  if (!self) co_return;
  closing_ = false;
  if (!saved) co_return;
  if (hooks_.close) hooks_.close(true);
}

Task<> TodoDetailPageState::toggleDone(bool value) {
  QPointer<TodoDetailPageState> self(this);
  done = value;
  emit changed();
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  try {
    if (id.isEmpty() || !api) throw ApiException(u(records::kSignedOut));
    const QString status = u(value ? "done" : "undone");
    co_await api->updateTodoStatus(id, todo_, status);
  } catch (const std::exception& e) {
    if (!self) co_return;
    done = !value;
    toast(records::failureText(e));
    emit changed();
  }
}

Task<> TodoDetailPageState::persistExt() {
  if (extStore_) co_await extStore_->save(todo_.todoId, ext);
}

Task<> TodoDetailPageState::addStep() {
  const QString text = stepCtrl->text().trimmed();
  if (text.isEmpty()) co_return;
  TodoStep step;
  step.text = text;
  ext.steps.append(step);
  stepCtrl->setText(QString());
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::removeStep(int index) {
  if (index < 0 || index >= ext.steps.size()) co_return;
  ext.steps.removeAt(index);
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::toggleStep(int index, bool value) {
  if (index < 0 || index >= ext.steps.size()) co_return;
  ext.steps[index].done = value;
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::clearDdl() {
  ext.ddl.clear();
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::addFocus() {
  ext.focusMinutes += 5;
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::setFocusTarget(int minutes) {
  ext.focusTarget = minutes;
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::pickDdl() {
  QPointer<TodoDetailPageState> self(this);
  if (!hooks_.pickDateTime) co_return;
  const QDateTime current = now();
  const QDateTime initial = ext.ddlTime().value_or(current.addSecs(24 * 3600));
  const QDateTime first(QDate(current.date().year() - 1, 1, 1), QTime(0, 0));
  const QDateTime last(QDate(current.date().year() + 5, 1, 1), QTime(0, 0));
  const std::optional<QDateTime> picked = co_await hooks_.pickDateTime(initial, first, last);
  if (!self || !picked) co_return;
  ext.ddl = ddlOf(*picked);
  emit changed();
  co_await persistExt();
}

Task<> TodoDetailPageState::startFocus() {
  QPointer<TodoDetailPageState> self(this);
  if (!hooks_.openTimer) co_return;
  QJsonObject args;
  args.insert(QString::fromUtf8("todo_id"), todo_.todoId);
  args.insert(QString::fromUtf8("todo_title"), titleCtrl->text().trimmed());
  args.insert(QString::fromUtf8("preset"), ext.focusTarget);
  co_await hooks_.openTimer(args);
  if (!self || !extStore_) co_return;
  ext = extStore_->of(todo_.todoId);
  emit changed();
}

Task<> TodoDetailPageState::deleteTodo() {
  QPointer<TodoDetailPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool ok =
      co_await hooks_.confirm(u("删除待办"), u("确定删除「") + titleCtrl->text() + u("」吗？"), u("删除"));
  if (!self || !ok) co_return;
  const QString id = moruId();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  try {
    if (id.isEmpty() || !api) throw ApiException(u(records::kSignedOut));
    co_await api->deleteTodo(id, todo_);
    if (!self) co_return;
    if (extStore_) co_await extStore_->remove(todo_.todoId);
  } catch (const std::exception& e) {
    if (self) toast(records::failureText(e));
    co_return;
  }
  if (self && hooks_.close) hooks_.close(true);
}

}  // namespace halvo::todo
