// The to-do extension store: the record's reading rules and getters as tables, deadline texts
// against a fixed "now", and the store's stored text (order, numbers, when it writes, a second
// store of the same account, an unreadable value kept aside).
#include "features/todo/todo_ext.h"

#include <QTemporaryDir>

#include "core/async/task.h"
#include "core/storage/storage_service.h"
#include "features/todo/ordered_json.h"

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::todo;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

std::optional<TodoExt> read(const char* json) {
  const auto doc = parseOrderedJson(u(json));
  EXPECT_TRUE(doc && doc->isObject()) << json;
  return doc ? TodoExt::fromJson(*doc) : std::nullopt;
}

TEST(TodoExt, ReadingRules) {
  const auto defaults = read("{}");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(*defaults, TodoExt{});
  EXPECT_EQ(defaults->focusTarget, 25);
  EXPECT_EQ(defaults->priority, u("normal"));

  const auto r =
      read(R"({"ddl":20250308,"steps":[{"text":"a","done":true},{"text":"b","done":"true"},"c",{"done":true}],
                         "focus_minutes":12.7,"focus_target":null,"priority":1.0,"extra":1})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ddl, u("20250308"));
  ASSERT_EQ(r->steps.size(), 3);
  EXPECT_TRUE(r->steps[0].done);
  EXPECT_FALSE(r->steps[1].done);
  EXPECT_EQ(r->steps[2].text, QString());
  EXPECT_EQ(r->focusMinutes, 12);
  EXPECT_EQ(r->focusTarget, 25);
  EXPECT_EQ(r->priority, u("1.0"));
  EXPECT_EQ(read(R"({"focus_minutes":-3.9})")->focusMinutes, -3);

  for (const char* unreadable : {R"({"steps":"a"})", R"({"focus_minutes":"12"})", R"({"focus_target":true})"})
    EXPECT_FALSE(read(unreadable)) << unreadable;
}

TEST(TodoExt, StepsAndDeadlineGetters) {
  TodoExt e;
  EXPECT_FALSE(e.stepRatio());
  e.steps = {{u("a"), true}, {u("b"), false}, {u("c"), false}};
  EXPECT_EQ(e.doneSteps(), 1);
  EXPECT_DOUBLE_EQ(*e.stepRatio(), 1.0 / 3.0);

  const QDateTime now(QDate(2025, 3, 8), QTime(12, 0));
  struct Case {
    const char* ddl;
    bool has;
    bool time;
    bool overdue;
    const char* text;
  };
  const Case cases[] = {
      {"", false, false, false, "未设截止"},
      {"   ", false, false, false, "未设截止"},
      {"tomorrow", true, false, false, "未设截止"},
      {"2025-03-08 18:30", true, true, false, "还剩 6 小时 30 分"},
      {"2025-03-08", true, true, true, "已超时 12 小时 0 分"},
      {"2025-03-08 12:00", true, true, false, "还剩 0 分"},
  };
  for (const Case& c : cases) {
    TodoExt x;
    x.ddl = u(c.ddl);
    EXPECT_EQ(x.hasDdl(), c.has) << c.ddl;
    EXPECT_EQ(bool(x.ddlTime()), c.time) << c.ddl;
    EXPECT_EQ(x.overdue(now), c.overdue) << c.ddl;
    EXPECT_EQ(x.ddlText(now), u(c.text)) << c.ddl;
  }
  TodoExt x;
  x.ddl = u("2025-03-08 18:30");
  EXPECT_EQ(*x.ddlTime(), QDateTime(QDate(2025, 3, 8), QTime(18, 30)));
}

TEST(TodoExt, DeadlineTexts) {
  TodoExt x;
  x.ddl = u("2025-03-08 12:00");
  const QDateTime ddl = *x.ddlTime();
  const std::pair<qint64, const char*> cases[] = {
      {-(2 * 86400 + 3 * 3600 + 40 * 60), "还剩 2 天 3 小时"},
      {-90 * 60, "还剩 1 小时 30 分"},
      {-30, "还剩 0 分"},
      {0, "还剩 0 分"},
      {1, "已超时 0 分"},
      {3600 + 5 * 60, "已超时 1 小时 5 分"},
      {25 * 3600, "已超时 1 天 1 小时"},
      {-25 * 3600, "还剩 1 天 1 小时"},
  };
  // Seconds after the deadline (negative: before it).
  for (const auto& [after, text] : cases) EXPECT_EQ(x.ddlText(ddl.addSecs(after)), u(text)) << after;
  EXPECT_EQ(ddlOf(QDateTime(QDate(2025, 3, 8), QTime(8, 5))), u("2025-03-08 08:05"));
}

class TodoExtStoreTest : public ::testing::Test {
protected:
  TodoExtStoreTest() : storage(dir.filePath(QStringLiteral("prefs.json"))) { storage.initSync(); }
  QString stored() const { return storage.getString(QStringLiteral("todo_ext_42")); }
  void store(const char* text) { waitFor(storage.setString(QStringLiteral("todo_ext_42"), u(text))); }

  QTemporaryDir dir;
  StorageService storage;
};

TEST_F(TodoExtStoreTest, FirstSaveCreatesTheEntryInTheStoredForm) {
  TodoExtStore s(&storage, u("42"));
  EXPECT_EQ(s.key(), u("todo_ext_42"));
  EXPECT_EQ(s.of(u("7")), TodoExt{});
  EXPECT_TRUE(stored().isEmpty());
  TodoExt e = s.of(u("7"));
  e.ddl = u("2025-03-08 08:05");
  e.steps = {{u("买\"菜\""), true}};
  e.focusMinutes = 15;
  waitFor(s.save(u("7"), e));
  EXPECT_EQ(stored(), u(R"({"7":{"ddl":"2025-03-08 08:05","steps":[{"text":"买\"菜\"","done":true}],)"
                        R"("focus_minutes":15,"focus_target":25,"priority":"normal"}})"));
  EXPECT_EQ(s.of(u("7")), e);
}

TEST_F(TodoExtStoreTest, KeepsStoredOrderAndPlacesNewIdsLast) {
  store(R"({"b":{"focus_minutes":1},"a":{"focus_minutes":2}})");
  TodoExtStore s(&storage, u("42"));
  TodoExt e = s.of(u("a"));
  e.focusMinutes = 5;
  waitFor(s.save(u("a"), e));
  waitFor(s.save(u("c"), TodoExt{}));
  EXPECT_EQ(s.ids(), (QStringList{u("b"), u("a"), u("c")}));
  EXPECT_TRUE(stored().startsWith(u(R"({"b":{"ddl":"","steps":[],"focus_minutes":1,)")));
}

TEST_F(TodoExtStoreTest, RemoveAndPruneWriteOnlyWhenSomethingGoes) {
  store(R"({"a":{},"b":{}})");
  const QString before = u(R"({"a":{},"b":{}})");
  TodoExtStore s(&storage, u("42"));
  waitFor(s.remove(u("zz")));
  EXPECT_EQ(stored(), before);
  waitFor(s.prune({u("a"), u("b"), u("c")}));
  EXPECT_EQ(stored(), before);
  waitFor(s.prune({u("b")}));
  EXPECT_EQ(s.ids(), QStringList{u("b")});
  waitFor(s.prune({}));
  EXPECT_EQ(stored(), u("{}"));
}

TEST_F(TodoExtStoreTest, MutationsStartFromWhatAnotherStoreSaved) {
  TodoExtStore list(&storage, u("42"));
  TodoExtStore detail(&storage, u("42"));
  EXPECT_EQ(list.of(u("x")), TodoExt{});  // list has read the (empty) value
  TodoExt e;
  e.focusMinutes = 30;
  waitFor(detail.save(u("d"), e));
  waitFor(list.save(u("l"), TodoExt{}));
  EXPECT_EQ(list.of(u("d")).focusMinutes, 30);
  waitFor(list.remove(u("l")));
  EXPECT_EQ(detail.of(u("d")).focusMinutes, 30);
  EXPECT_EQ(list.ids(), QStringList{u("d")});
}

TEST_F(TodoExtStoreTest, UnreadableValueReadsAsNoRecordsAndIsKeptAsideWhenReplaced) {
  const char* unreadable[] = {"[1,2]", "7", "not json", R"({"a":{"steps":"x"},"b":{"focus_minutes":3}})"};
  for (const char* bad : unreadable) {
    store(bad);
    storage.setString(QStringLiteral("todo_ext_42_damaged"), QString());
    TodoExtStore s(&storage, u("42"));
    EXPECT_EQ(s.of(u("b")), TodoExt{}) << bad;
    waitFor(s.remove(u("b")));
    waitFor(s.prune({}));
    EXPECT_EQ(stored(), u(bad)) << "remove and prune leave it untouched";
    waitFor(s.save(u("n"), TodoExt{}));
    EXPECT_EQ(stored(),
              u(R"({"n":{"ddl":"","steps":[],"focus_minutes":0,"focus_target":25,"priority":"normal"}})"));
    EXPECT_EQ(storage.getString(QStringLiteral("todo_ext_42_damaged")), u(bad));
  }
}

TEST_F(TodoExtStoreTest, AnotherAccountsValueIsNeverRead) {
  store(R"({"a":{"focus_minutes":9}})");
  TodoExtStore other(&storage, u("43"));
  EXPECT_EQ(other.of(u("a")).focusMinutes, 0);
}

TEST_F(TodoExtStoreTest, RowsReadFromTheCopyDecodingOncePerStoreAndMutation) {
  store(R"({"a":{"focus_minutes":1},"b":{"focus_minutes":2}})");
  TodoExtStore s(&storage, u("42"));
  for (int i = 0; i < 200; ++i) s.of(i % 2 ? u("a") : u("b"));
  EXPECT_EQ(s.decodes(), 1);
  waitFor(s.save(u("a"), s.of(u("a"))));
  for (int i = 0; i < 200; ++i) s.of(u("a"));
  EXPECT_EQ(s.decodes(), 2);
}

TEST(OrderedJson, ParsesStrictlyAndWritesBackInOrder) {
  const char* good = R"({"z":1,"a":[true,null,-0.5e1,"\u4e2d\n"],"m":{}})";
  const auto v = parseOrderedJson(u(good));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->dump(), u(R"({"z":1,"a":[true,null,-0.5e1,"中\n"],"m":{}})"));
  EXPECT_EQ(v->member(u("a"))->items[2].text(), u("-5.0"));
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "01", "1 2", "\"a", "tru", "{\"a\":1,}"})
    EXPECT_FALSE(parseOrderedJson(u(bad))) << bad;
  QString deep;
  for (int i = 0; i < 100; ++i) deep += QLatin1Char('[');
  EXPECT_FALSE(parseOrderedJson(deep));
}

}  // namespace
