// The to-do pages' states against a loopback server: reply shapes and pruning, chips, filters
// and the done percentage; quick add, ticking and deleting; the detail page's saves (user,
// automatic, on leaving), the done box, local changes stored as they happen, the deadline pick.
#include "features/todo/todo_detail_state.h"
#include "features/todo/todo_page_state.h"

#include "design/paper_field.h"
#include "module/features/tipcase/tipcase_fixture.h"

using namespace halvo;
using namespace halvo::todo;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

constexpr const char* kListPath = "/user/todo/list";
constexpr const char* kGroups = "/user/todo/groups";
constexpr const char* kAdd = "/user/todo/add";
constexpr const char* kUpdate = "/user/todo/update";
constexpr const char* kDetailPath = "/user/todo/update_detail";
constexpr const char* kDelete = "/user/todo/delete";
constexpr const char* kRefused = R"({"code":500,"message":"服务开小差了"})";

TEST(TodoRecords, ReplyShapesChipsFiltersAndPercent) {
  const std::pair<const char*, int> lists[] = {
      {R"({"data":{"todos":[{"id":1},{"id":2}]}})", 2},
      {R"({"data":{"list":[{"id":1},3]}})", 1},
      {R"({"data":[{"id":1}]})", 1},
  };
  for (const auto& [reply, n] : lists) {
    const auto todos = todosOf(obj(reply));
    ASSERT_TRUE(todos) << reply;
    EXPECT_EQ(todos->size(), n) << reply;
  }
  EXPECT_FALSE(todosOf(obj(R"({"data":{"items":[]}})")));
  EXPECT_FALSE(todosOf(obj(R"({"data":null})")));
  // A to-do without its own id takes its position among all elements.
  EXPECT_EQ(todosOf(obj(R"({"data":[1,{"title":"x"}]})"))->at(0).todoId, u("1"));

  const auto chips = groupChipsOf(obj(R"({"data":{"groups":[{"name":"工作","total":3.9},{"group_name":"家"},
                                                              {"name":""},"x"]}})"));
  ASSERT_TRUE(chips);
  EXPECT_EQ(*chips, (QList<GroupChipData>{{u("工作"), 3}, {u("家"), 0}}));
  EXPECT_FALSE(groupChipsOf(obj(R"({"data":[{"name":"a","total":"3"}]})")));
  EXPECT_TRUE(groupChipsOf(obj(R"({"data":["a","b"]})"))->isEmpty());
  EXPECT_EQ(*groupNamesOf(obj(R"({"data":["a",{"group_name":"b"},""]})")), (QStringList{u("a"), u("b")}));
  EXPECT_EQ(*groupNamesOf(obj(R"({"data":{"groups":null}})")), QStringList());
  EXPECT_FALSE(groupNamesOf(obj(R"({"data":"x"})")));

  auto todo = [](const char* id, const char* group, bool done) {
    TodoItem t;
    t.todoId = u(id);
    t.group = u(group);
    t.done = done;
    return t;
  };
  const QList<TodoItem> all{todo("1", "a", false), todo("2", "", true), todo("3", "a", true)};
  EXPECT_EQ(deriveGroups(all), (QList<GroupChipData>{{u("a"), 2}}));
  EXPECT_EQ(filterTodos(all, u(kUngrouped), u("all")).size(), 1);
  EXPECT_EQ(filterTodos(all, u("a"), u("done")).at(0).todoId, u("3"));
  EXPECT_EQ(filterTodos(all, u(kAllGroups), u("pending")).size(), 1);
  EXPECT_TRUE(filterTodos(all, u("gone"), u("all")).isEmpty());

  const std::pair<std::pair<int, int>, int> percents[] = {
      {{1, 3}, 33}, {{2, 3}, 67}, {{1, 8}, 13}, {{0, 0}, 0}};
  for (const auto& [doneOfAll, percent] : percents) {
    QList<TodoItem> list;
    for (int i = 0; i < doneOfAll.second; ++i) list << todo("x", "", i < doneOfAll.first);
    EXPECT_EQ(donePercent(list), percent);
  }
  EXPECT_EQ(groupColour(u("a")), QColor(0x45, 0xB5, 0xA3));   // 97 % 6 == 1
  EXPECT_EQ(groupColour(u("ab")), QColor(0x7C, 0x93, 0xA8));  // 195 % 6 == 3
}

class TodoStateTest : public TipcaseFixture {
protected:
  TodoPageState::Hooks pageHooks() {
    TodoPageState::Hooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.storage = [this] { return &storage; };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.confirm = [this](QString title, QString content) -> Task<bool> {
      confirmTexts << title + u("|") + content;
      co_return confirmAnswer;
    };
    h.openDetail = [this](TodoItem item) -> Task<> {
      opened << item.todoId;
      co_return;
    };
    return h;
  }
  TodoDetailPageState::Hooks detailHooks() {
    TodoDetailPageState::Hooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.storage = [this] { return &storage; };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.confirm = [this](QString title, QString content, QString) -> Task<bool> {
      confirmTexts << title + u("|") + content;
      co_return confirmAnswer;
    };
    h.pickDateTime = [this](QDateTime initial, QDateTime first,
                            QDateTime last) -> Task<std::optional<QDateTime>> {
      pickerRange = {initial, first, last};
      co_return picked;
    };
    h.openTimer = [this](QJsonObject args) -> Task<> {
      timerArgs = args;
      co_return;
    };
    h.close = [this](std::optional<bool> r) {
      closed = true;
      closedWith = r;
    };
    h.now = [] { return QDateTime(QDate(2025, 3, 1), QTime(10, 0)); };
    return h;
  }
  TodoItem item(const char* json) { return TodoItem::fromJson(obj(json), 0); }
  QString stored() const { return storage.getString(QStringLiteral("todo_ext_10001")); }

  QStringList pageToasts;
  QStringList successes;
  QStringList confirmTexts;
  bool confirmAnswer = true;
  QStringList opened;
  std::optional<QDateTime> picked;
  std::tuple<QDateTime, QDateTime, QDateTime> pickerRange;
  QJsonObject timerArgs;
  bool closed = false;
  std::optional<bool> closedWith;
};

TEST_F(TodoStateTest, LoadPrunesByTheListButNotOnAnUnknownShape) {
  waitFor(storage.setString(QStringLiteral("todo_ext_10001"), u(R"({"1":{"focus_minutes":5},"9":{}})")));
  answer(kListPath,
         R"({"code":0,"data":{"todos":[{"id":1,"title":"a","group_name":"工作"},{"id":2,"title":"b"}]}})");
  answer(kGroups, R"({"code":0,"data":["工作"]})");
  TodoPageState s(pageHooks());
  waitFor(s.start());
  settle();
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.todos.size(), 2);
  EXPECT_EQ(s.groups, (QList<GroupChipData>{{u("工作"), 1}}));  // derived: the reply had no objects
  EXPECT_EQ(s.extStore()->ids(), QStringList{u("1")});
  EXPECT_EQ(s.extOf(u("1")).focusMinutes, 5);

  answer(kListPath, R"({"code":0,"data":{"count":0}})");
  waitFor(s.loadAll());
  settle();
  EXPECT_TRUE(s.todos.isEmpty());
  EXPECT_EQ(s.emptyHint(), u("写下第一件要做的事"));
  EXPECT_EQ(s.extStore()->ids(), QStringList{u("1")});

  answer(kListPath, R"({"code":0,"data":[]})");
  waitFor(s.loadAll());
  settle();
  EXPECT_EQ(stored(), u("{}"));

  // A reload that fails keeps what is shown (here the empty list) and says so.
  answer(kListPath, kRefused);
  waitFor(s.loadAll());
  EXPECT_FALSE(s.loadFailed) << "the failure view took the list's place";
  EXPECT_EQ(pageToasts.last(), u("加载失败"));
  EXPECT_EQ(started(kGroups), 3);
}

TEST_F(TodoStateTest, SignedOutSendsNothing) {
  waitFor(storage.setString(QStringLiteral("moru_id"), QString()));
  TodoPageState s(pageHooks());
  waitFor(s.start());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.emptyHint(), u("写下第一件要做的事"));
  s.input->setText(u("买菜"));
  waitFor(s.add());
  EXPECT_EQ(pageToasts.last(), u("请先登录"));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(TodoStateTest, ServiceChipsFiltersAndAddUnderAGroup) {
  answer(
      kListPath,
      R"({"code":0,"data":[{"id":1,"title":"a","group_name":"工作"},{"id":2,"title":"b","status":"done"}]})");
  answer(kGroups, R"({"code":0,"data":{"groups":[{"name":"工作","total":7}]}})");
  TodoPageState s(pageHooks());
  waitFor(s.start());
  settle();
  EXPECT_EQ(s.groups, (QList<GroupChipData>{{u("工作"), 7}}));
  EXPECT_EQ(s.percent(), 50);
  EXPECT_EQ(s.countLine(), u("共 2 项 · 未完成 1"));
  s.onSeg(2);
  EXPECT_EQ(s.statusLabel(), u("已完成"));
  EXPECT_EQ(s.visible.size(), 1);
  s.tapGroup(u("工作"));
  EXPECT_TRUE(s.visible.isEmpty());
  EXPECT_EQ(s.emptyHint(), u("这个筛选下暂无内容"));

  s.input->setText(u("  写周报 "));
  answer(kAdd, R"({"code":0})");
  Task<> first = s.add();
  Task<> second = s.add();  // a second Enter while the first runs
  waitFor(std::move(first));
  waitFor(std::move(second));
  settle();
  ASSERT_EQ(bodiesTo(kAdd).size(), 1u);
  EXPECT_EQ(bodiesTo(kAdd)[0].value("title").toString(), u("写周报"));
  EXPECT_EQ(bodiesTo(kAdd)[0].value("group_name").toString(), u("工作"));
  EXPECT_EQ(s.input->text(), QString());
  EXPECT_TRUE(pageToasts.contains(u("已添加")));

  s.tapGroup(u(kUngrouped));
  s.input->setText(u("x"));
  answer(kAdd, kRefused);
  waitFor(s.add());
  EXPECT_EQ(bodiesTo(kAdd).back().value("group_name").toString(), QString());
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_EQ(s.input->text(), u("x"));
  EXPECT_FALSE(s.adding);
}

TEST_F(TodoStateTest, ToggleMovesAtOnceAndReloadsWhenRefused) {
  answer(kListPath, R"({"code":0,"data":[{"id":1,"title":"a"},{"id":2,"title":"b","status":"done"}]})");
  TodoPageState s(pageHooks());
  waitFor(s.start());
  settle();
  answer(kUpdate, R"({"code":0})");
  Task<> t = s.toggle(s.todos[0]);
  EXPECT_TRUE(s.todos[0].done);
  waitFor(std::move(t));
  waitFor(s.toggle(s.todos[1]));
  const auto sent = bodiesTo(kUpdate);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value("status").toString(), u("done"));
  EXPECT_EQ(sent[1].value("status").toString(), u("pending"));

  answer(kUpdate, kRefused);
  const int loads = started(kListPath);
  waitFor(s.toggle(s.todos[0]));
  settle();
  EXPECT_EQ(pageToasts.last(), u("操作失败"));
  EXPECT_EQ(started(kListPath), loads + 1);
  EXPECT_FALSE(s.todos[0].done);  // the service's state again
}

TEST_F(TodoStateTest, RemoveAsksDeletesTheRecordAndKeepsChipTotals) {
  waitFor(storage.setString(QStringLiteral("todo_ext_10001"), u(R"({"1":{"focus_minutes":5}})")));
  answer(
      kListPath,
      R"({"code":0,"data":[{"id":1,"title":"a","group_name":"g"},{"id":2,"title":"b","group_name":"g"}]})");
  TodoPageState s(pageHooks());
  waitFor(s.start());
  settle();
  confirmAnswer = false;
  waitFor(s.remove(s.todos[0]));
  EXPECT_EQ(confirmTexts.last(), u("删除待办|确定删除「a」吗？"));
  EXPECT_EQ(started(kDelete), 0);
  confirmAnswer = true;
  answer(kDelete, kRefused);
  waitFor(s.remove(s.todos[0]));
  EXPECT_EQ(pageToasts.last(), u("删除失败"));
  EXPECT_EQ(s.todos.size(), 2);
  answer(kDelete, R"({"code":0})");
  waitFor(s.remove(s.todos[0]));
  EXPECT_EQ(s.todos.size(), 1);
  EXPECT_EQ(s.groups.at(0).total, 2);
  EXPECT_EQ(stored(), u("{}"));

  waitFor(s.openDetail(s.todos[0]));
  EXPECT_EQ(opened, QStringList{u("2")});
}

TEST_F(TodoStateTest, DetailSavesAutomaticallyOnDemandAndOnLeaving) {
  answer(kGroups, R"({"code":0,"data":["工作","家"]})");
  TodoDetailPageState d(item(R"({"id":5,"title":"读书","group_name":"旅行","detail":"d"})"), detailHooks());
  d.start();
  ASSERT_TRUE(spinUntil([&] { return d.groups.size() == 2; }));
  EXPECT_EQ(d.groups, (QStringList{u("工作"), u("家")}));
  EXPECT_EQ(d.ext, TodoExt{});

  waitFor(d.requestBack());
  EXPECT_TRUE(closed);
  EXPECT_FALSE(closedWith);
  closed = false;

  d.titleCtrl->setText(u("读完一本书"));
  d.markDirty();
  answer(kDetailPath, R"({"code":0})");
  d.autoSave();
  ASSERT_TRUE(spinUntil([&] { return !d.saving; }));
  EXPECT_FALSE(d.dirty);
  EXPECT_TRUE(successes.isEmpty());
  EXPECT_EQ(bodiesTo(kDetailPath).back().value("group_name").toString(), u("旅行"));

  d.chooseGroup(QString());
  EXPECT_TRUE(d.dirty);
  EXPECT_TRUE(waitFor(d.saveToServer()));
  EXPECT_EQ(successes, QStringList{u("已保存")});
  EXPECT_EQ(bodiesTo(kDetailPath).back().value("group_name").toString(), QString());

  // Leaving with unsaved changes saves first and closes with true; a refusal keeps the page.
  d.detailCtrl->setText(u("新的说明"));
  d.markDirty();
  answer(kDetailPath, kRefused);
  waitFor(d.requestBack());
  EXPECT_FALSE(closed);
  EXPECT_TRUE(d.dirty);
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  answer(kDetailPath, R"({"code":0})");
  waitFor(d.requestBack());
  EXPECT_TRUE(closed);
  EXPECT_EQ(closedWith, std::optional<bool>(true));
}

// Text typed while a save is on its way is not in that save: it is saved after it, whether the
// page stays open or the user leaves at once.
TEST_F(TodoStateTest, EditsMadeDuringASaveAreSavedAfterIt) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "leaving" : "staying");
    server.clearRequests();
    closed = false;
    ReplyGate gate;
    server.setHandler([wait = gate.waiter()](const RecordedRequest& r) {
      if (r.path == kDetailPath) wait();
      return CannedResponse{200, R"({"code":0,"data":{}})"};
    });
    TodoDetailPageState d(item(R"({"id":5,"title":"读书","detail":""})"), detailHooks());
    d.start();
    d.detailCtrl->setText(u("第"));
    d.markDirty();
    d.autoSave();
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > 0 && !bodiesTo(kDetailPath).empty(); }));
    d.detailCtrl->setText(u("第一章读完"));
    d.markDirty();
    Task<> back = leave ? d.requestBack() : Task<>();
    gate.release();
    if (leave) {
      waitFor(std::move(back));
      EXPECT_TRUE(closed);
      EXPECT_EQ(closedWith, std::optional<bool>(true));
    } else {
      ASSERT_TRUE(spinUntil([&] { return bodiesTo(kDetailPath).size() == 2 && !d.saving; }));
      EXPECT_FALSE(d.dirty);
    }
    const auto bodies = bodiesTo(kDetailPath);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].value("detail").toString(), u("第"));
    EXPECT_EQ(bodies[1].value("detail").toString(), u("第一章读完"));
  }
}

TEST_F(TodoStateTest, LeavingWithAnEmptyTitleStaysWithTheReason) {
  TodoDetailPageState d(item(R"({"id":5,"title":"读书"})"), detailHooks());
  d.start();
  d.titleCtrl->setText(u("   "));
  d.markDirty();
  d.autoSave();
  settle();
  EXPECT_TRUE(pageToasts.isEmpty());
  waitFor(d.requestBack());
  EXPECT_FALSE(closed);
  EXPECT_EQ(pageToasts.last(), u("标题不能为空"));
  EXPECT_TRUE(d.dirty);
  EXPECT_FALSE(waitFor(d.saveToServer()));
  EXPECT_EQ(started(kDetailPath), 0);
}

TEST_F(TodoStateTest, DoneBoxSendsUndoneAndReturnsWhenRefused) {
  TodoDetailPageState d(item(R"({"id":5,"title":"读书","status":"done"})"), detailHooks());
  d.start();
  answer(kUpdate, R"({"code":0})");
  waitFor(d.toggleDone(false));
  EXPECT_EQ(bodiesTo(kUpdate).back().value("status").toString(), u("undone"));
  EXPECT_EQ(d.pageTitle(), u("待办详情"));
  answer(kUpdate, kRefused);
  waitFor(d.toggleDone(true));
  EXPECT_FALSE(d.done);
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_FALSE(d.dirty);
}

TEST_F(TodoStateTest, LocalChangesAreStoredAsTheyHappen) {
  TodoDetailPageState d(item(R"({"id":5,"title":"读书"})"), detailHooks());
  d.start();
  d.stepCtrl->setText(u("   "));
  waitFor(d.addStep());
  EXPECT_TRUE(d.ext.steps.isEmpty());
  for (const char* step : {"一", "二", "三"}) {
    d.stepCtrl->setText(u(step));
    waitFor(d.addStep());
  }
  EXPECT_EQ(d.stepCtrl->text(), QString());
  waitFor(d.toggleStep(1, true));
  waitFor(d.removeStep(0));
  for (int i = 0; i < 3; ++i) waitFor(d.addFocus());
  waitFor(d.setFocusTarget(45));
  picked = QDateTime(QDate(2025, 3, 8), QTime(8, 5));
  waitFor(d.pickDdl());
  EXPECT_EQ(std::get<0>(pickerRange), QDateTime(QDate(2025, 3, 2), QTime(10, 0)));
  EXPECT_EQ(std::get<1>(pickerRange), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
  EXPECT_EQ(std::get<2>(pickerRange), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
  EXPECT_EQ(stored(),
            u(R"({"5":{"ddl":"2025-03-08 08:05","steps":[{"text":"二","done":true},)"
              R"({"text":"三","done":false}],"focus_minutes":15,"focus_target":45,"priority":"normal"}})"));
  EXPECT_FALSE(d.dirty);
  EXPECT_DOUBLE_EQ(d.focusPercent(), 15.0 / 45.0 * 100.0);
  waitFor(d.clearDdl());
  EXPECT_FALSE(d.ext.hasDdl());

  waitFor(d.startFocus());
  EXPECT_EQ(timerArgs.value("todo_id").toString(), u("5"));
  EXPECT_EQ(timerArgs.value("todo_title").toString(), u("读书"));
  EXPECT_EQ(timerArgs.value("preset").toInt(), 45);
}

TEST_F(TodoStateTest, DeleteQuotesTheTypedTitleAndRemovesTheRecord) {
  waitFor(storage.setString(QStringLiteral("todo_ext_10001"), u(R"({"5":{},"6":{}})")));
  TodoDetailPageState d(item(R"({"id":5,"title":"读书"})"), detailHooks());
  d.start();
  d.titleCtrl->setText(u(" 读书 "));
  answer(kDelete, R"({"code":0})");
  waitFor(d.deleteTodo());
  EXPECT_EQ(confirmTexts.last(), u("删除待办|确定删除「 读书 」吗？"));
  EXPECT_EQ(closedWith, std::optional<bool>(true));
  EXPECT_EQ(stored(),
            u(R"({"6":{"ddl":"","steps":[],"focus_minutes":0,"focus_target":25,"priority":"normal"}})"));
}

TEST_F(TodoStateTest, AToDoWithoutItsOwnIdIsNotChanged) {
  TodoDetailPageState d(TodoItem::fromJson(obj(R"({"title":"无号"})"), 3), detailHooks());
  d.start();
  d.markDirty();
  EXPECT_FALSE(waitFor(d.saveToServer()));
  EXPECT_EQ(pageToasts.last(), u("这条待办还没有编号，请刷新后再试"));
  EXPECT_EQ(started(kDetailPath), 0);
}

}  // namespace
