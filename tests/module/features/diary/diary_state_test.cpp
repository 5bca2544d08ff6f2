// The diary page's and the detail page's states against a loopback server on a manual clock:
// list loads and their failure, the composer's save, mood replies, the start-up order; the
// detail's load, the unchanged-save rule, the edit that keeps mood, tags and picture, delete.
#include "features/diary/diary_detail_state.h"
#include "features/diary/diary_page_state.h"

#include "design/paper_field.h"
#include "module/features/tipcase/tipcase_fixture.h"

using namespace halvo;
using namespace halvo::diary;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr const char* kListPath = "/diary_v2/list";
constexpr const char* kMoods = "/diary_v2/mood_options";
constexpr const char* kSubmit = "/diary_v2/submit";
constexpr const char* kDetailPath = "/diary_v2/detail";
constexpr const char* kDelete = "/diary_v2/delete";
constexpr const char* kRefused = R"({"code":500,"message":"服务开小差了"})";

class DiaryStateTest : public TipcaseFixture {
protected:
  DiaryStateTest() { clock.setNow(QDateTime(QDate(2025, 6, 10), QTime(12, 0))); }

  std::unique_ptr<DiaryPageState> page(const char* mode = "") {
    DiaryPageState::Hooks hooks;
    hooks.api = [this] { return &api; };
    hooks.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    hooks.toast = [this](const QString& t) { pageToasts << t; };
    hooks.hasPendingShots = [this] { return pendingShots; };
    hooks.focusComposer = [this] { focusedAfterLoads = server.requestCount(); };
    return std::make_unique<DiaryPageState>(hooks, &clock, u(mode));
  }
  std::unique_ptr<DiaryDetailPageState> detail(const char* id) {
    DiaryDetailPageState::Hooks hooks;
    hooks.api = [this] { return &api; };
    hooks.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    hooks.toast = [this](const QString& t) { pageToasts << t; };
    hooks.success = [this](const QString& t) { successes << t; };
    hooks.confirm = [this](QString title, QString, QString) -> Task<bool> {
      confirmTitles << title;
      co_return confirmAnswer;
    };
    hooks.close = [this](bool r) { closedWith = r; };
    return std::make_unique<DiaryDetailPageState>(u(id), hooks);
  }
  void signOut() { signOutThroughSession(); }

  QStringList pageToasts;
  QStringList successes;
  QStringList confirmTitles;
  bool confirmAnswer = true;
  std::optional<bool> closedWith;
  bool pendingShots = false;
  std::optional<size_t> focusedAfterLoads;
};

TEST_F(DiaryStateTest, ListLoadGroupsCountsTodayAndKeepsOldItemsOnFailure) {
  answer(kListPath, R"({"code":0,"data":{"diaries":[
      {"diary_id":"1","created_at":"2025-06-10 00:10","content":"a"},
      {"diary_id":"2","created_at":"2025-06-09 23:50","content":"b"}]}})");
  auto s = page();
  waitFor(s->loadList());
  EXPECT_FALSE(s->loading);
  EXPECT_FALSE(s->failed);
  ASSERT_EQ(s->groups.size(), 2);
  EXPECT_EQ(s->groups[0].label, u("今天"));
  EXPECT_EQ(s->groups[1].label, u("昨天"));
  EXPECT_EQ(s->todayCount, 1);
  EXPECT_EQ(s->headerTitle(), u("今天记了 1 笔"));
  EXPECT_EQ(s->headerSubtitle(), u("共 2 篇手记，随手就能翻"));
  const QJsonObject sent = bodiesTo(kListPath).at(0);
  EXPECT_EQ(sent.value("page").toInt(), 1);
  EXPECT_EQ(sent.value("page_size").toInt(), 30);

  // A reload that fails keeps the timeline shown and says so.
  answer(kListPath, kRefused);
  waitFor(s->loadList());
  EXPECT_FALSE(s->failed) << "the failure view took the timeline's place";
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(pageToasts.last(), u("加载失败"));
  EXPECT_EQ(s->items.size(), 2);
  EXPECT_EQ(s->groups.size(), 2);

  // A first load that fails shows the failure view; its retry loads again.
  auto fresh = page();
  waitFor(fresh->loadList());
  EXPECT_TRUE(fresh->failed);
  answer(kListPath, R"({"code":0,"data":[]})");
  fresh->retry();
  ASSERT_TRUE(spinUntil([&] { return !fresh->loading && !fresh->failed; }));
  EXPECT_TRUE(fresh->groups.isEmpty());
}

// The headline counts what the service holds, not the first page the timeline loaded; a reply
// without a usable total counts the entries it brought.
TEST_F(DiaryStateTest, TheHeadlineCountsWhatTheServiceHolds) {
  QString page30;
  for (int i = 0; i < 30; ++i)
    page30 += QStringLiteral(R"(%1{"diary_id":"%2","created_at":"2025-06-0%3 08:00","content":"x"})")
                  .arg(i ? "," : "")
                  .arg(i + 1)
                  .arg(1 + i % 9);
  struct Case {
    const char* total;  // the reply's "total" as JSON, or nullptr for none
    const char* headline;
  } cases[] = {
      {"365", "共 365 篇手记，随手就能翻"},
      {"\"365\"", "共 365 篇手记，随手就能翻"},
      {nullptr, "共 30 篇手记，随手就能翻"},
      {"12", "共 30 篇手记，随手就能翻"},     // never fewer than shown
      {"-4", "共 30 篇手记，随手就能翻"},
      {"\"很多\"", "共 30 篇手记，随手就能翻"},
  };
  for (const Case& c : cases) {
    const QString total = c.total ? QStringLiteral(R"(,"total":%1)").arg(QString::fromUtf8(c.total)) : QString();
    answer(kListPath, QStringLiteral(R"({"code":0,"data":{"diaries":[%1]%2,"has_more":true}})")
                          .arg(page30, total)
                          .toStdString());
    auto s = page();
    waitFor(s->loadList());
    EXPECT_EQ(s->items.size(), 30);
    EXPECT_EQ(s->headerSubtitle(), u(c.headline)) << (c.total ? c.total : "none");
  }
}

TEST_F(DiaryStateTest, SignedOutLoadsNothing) {
  signOut();
  auto s = page();
  waitFor(s->loadList());
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DiaryStateTest, StartRevealsReadsTheBadgeAndFocusesOnlyAfterTheListForWrite) {
  answer(kListPath, R"({"code":0,"data":[{"diary_id":"1","created_at":"2025-06-10 08:00"}]})");
  answer(kMoods, R"({"code":0,"data":["晴"]})");
  pendingShots = true;
  auto s = page("write");
  waitFor(s->start());
  EXPECT_TRUE(spinUntil([&] { return s->moods.size() == 1; }));
  EXPECT_EQ(s->reveal, 1);
  EXPECT_EQ(s->pendingShots, 1);
  ASSERT_TRUE(focusedAfterLoads);
  EXPECT_GE(*focusedAfterLoads, 1u);
  EXPECT_EQ(s->moods.size(), 1);

  focusedAfterLoads.reset();
  auto plain = page();
  waitFor(plain->start());
  EXPECT_FALSE(focusedAfterLoads);
}

TEST_F(DiaryStateTest, MoodRepliesReplaceTheChipsOnlyWhenTheyYieldSome) {
  auto s = page();
  s->tapMood(u("开心"));
  answer(kMoods, R"({"code":0,"data":[]})");
  waitFor(s->loadMoods());
  EXPECT_EQ(s->moods, defaultMoods());
  answer(kMoods, kRefused);
  waitFor(s->loadMoods());
  EXPECT_EQ(s->moods, defaultMoods());
  answer(kMoods, R"({"code":0,"data":{"moods":[{"key":"calm","label":"安"}]}})");
  waitFor(s->loadMoods());
  EXPECT_EQ(s->moods, (QList<MoodOption>{{u("calm"), u("安")}}));
  EXPECT_EQ(s->mood, u("开心"));
  s->tapMood(u("开心"));
  EXPECT_EQ(s->mood, QString());
}

TEST_F(DiaryStateTest, SaveSendsTheComposerClearsItAndToastsAfterTheDelay) {
  auto s = page();
  s->noteCtrl->setText(u("   "));
  waitFor(s->submit());
  EXPECT_EQ(pageToasts, QStringList{u("先写点什么吧")});
  EXPECT_EQ(server.requestCount(), 0u);

  answer(kSubmit, R"({"code":0,"data":{"diary_id":"9"}})");
  s->noteCtrl->setText(u("  今天晴  "));
  s->tagCtrl->setText(u(" 散步,晚饭 "));
  s->tapMood(u("开心"));
  Task<> saving = s->submit();
  ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() > 0; }));  // saved, waiting to say so
  EXPECT_TRUE(s->submitting);
  EXPECT_EQ(s->noteCtrl->text(), QString());
  EXPECT_EQ(s->tagCtrl->text(), QString());
  EXPECT_EQ(s->mood, QString());
  EXPECT_FALSE(pageToasts.contains(u("已记下")));
  clock.advance(350ms);
  waitFor(std::move(saving));
  EXPECT_TRUE(pageToasts.contains(u("已记下")));
  EXPECT_FALSE(s->submitting);
  EXPECT_EQ(started(kListPath), 1);
  const QJsonObject sent = bodiesTo(kSubmit).at(0);
  EXPECT_EQ(sent.value("content").toString(), u("今天晴"));
  EXPECT_EQ(sent.value("mood").toString(), u("开心"));
  EXPECT_EQ(sent.value("tags").toString(), u("散步,晚饭"));
  EXPECT_EQ(sent.value("moru_id").toString(), u("10001"));
}

TEST_F(DiaryStateTest, FailedOrSignedOutSaveKeepsTheComposer) {
  auto s = page();
  answer(kSubmit, kRefused);
  s->noteCtrl->setText(u("留着"));
  s->tapMood(u("平静"));
  waitFor(s->submit());
  EXPECT_EQ(pageToasts.last(), u("保存失败"));
  EXPECT_EQ(s->noteCtrl->text(), u("留着"));
  EXPECT_EQ(s->mood, u("平静"));
  EXPECT_FALSE(s->submitting);

  signOut();
  server.clearRequests();
  waitFor(s->submit());
  EXPECT_EQ(pageToasts.last(), u("请先登录"));
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(s->noteCtrl->text(), u("留着"));
}

TEST_F(DiaryStateTest, DetailLoadTakesDataOrTheWholeReply) {
  answer(kDetailPath,
         R"({"code":0,"data":{"content":null,"ai_summary":"总结","created_at":"2025-06-01 09:30"}})");
  auto d = detail("7");
  waitFor(d->load());
  ASSERT_TRUE(d->data);
  EXPECT_EQ(d->bodyMarkdown(), u("总结"));
  EXPECT_EQ(d->countText(), u("2 字"));
  EXPECT_EQ(bodiesTo(kDetailPath).at(0).value("diary_id").toString(), u("7"));

  answer(kDetailPath, R"({"code":0,"data":"x","content":"顶层"})");
  auto top = detail("8");
  waitFor(top->load());
  ASSERT_TRUE(top->data);
  EXPECT_EQ(top->content(), u("顶层"));

  answer(kDetailPath, kRefused);
  auto missing = detail("");
  waitFor(missing->load());
  EXPECT_FALSE(missing->loading);
  EXPECT_FALSE(missing->data);
  EXPECT_EQ(bodiesTo(kDetailPath).back().value("diary_id").toString(), QString());
}

TEST_F(DiaryStateTest, DetailSaveRules) {
  answer(kDetailPath, R"({"code":0,"data":{"content":"正文","mood":"开心","tags":["工作","学习"],
                      "image_url":"https://img.example/a.jpg"}})");
  auto d = detail("7");
  waitFor(d->load());
  d->startEdit();
  EXPECT_EQ(d->editCtrl->text(), u("正文"));

  d->editCtrl->setText(u("   "));
  waitFor(d->save());
  EXPECT_TRUE(d->editing);
  EXPECT_EQ(pageToasts.last(), u("正文不能为空"));

  d->editCtrl->setText(u("  正文 \n"));
  waitFor(d->save());
  EXPECT_FALSE(d->editing);
  EXPECT_EQ(started(kSubmit), 0);

  d->startEdit();
  answer(kSubmit, kRefused);
  d->editCtrl->setText(u("新的正文"));
  waitFor(d->save());
  EXPECT_TRUE(d->editing);
  EXPECT_FALSE(d->saving);
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_EQ(d->editCtrl->text(), u("新的正文"));

  answer(kSubmit, R"({"code":0})");
  waitFor(d->save());
  EXPECT_FALSE(d->editing);
  EXPECT_EQ(successes.last(), u("已保存修改"));
  EXPECT_EQ(d->content(), u("新的正文"));
  EXPECT_EQ(entry::mood(*d->data), u("开心"));
  // The update carries what the entry has, never empty values that would wipe it.
  const QJsonObject sent = bodiesTo(kSubmit).back();
  EXPECT_EQ(sent.value("diary_id").toString(), u("7"));
  EXPECT_EQ(sent.value("content").toString(), u("新的正文"));
  EXPECT_EQ(sent.value("mood").toString(), u("开心"));
  EXPECT_EQ(sent.value("tags").toString(), u("工作,学习"));
  EXPECT_EQ(sent.value("image_url").toString(), u("https://img.example/a.jpg"));
}

TEST_F(DiaryStateTest, DetailDeleteAsksFirstAndClosesWithTrue) {
  answer(kDetailPath, R"({"code":0,"data":{"content":"x"}})");
  auto d = detail("7");
  waitFor(d->load());
  confirmAnswer = false;
  waitFor(d->remove());
  EXPECT_EQ(confirmTitles, QStringList{u("删除日记")});
  EXPECT_EQ(started(kDelete), 0);

  confirmAnswer = true;
  answer(kDelete, kRefused);
  waitFor(d->remove());
  EXPECT_FALSE(closedWith);
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));

  answer(kDelete, R"({"code":0})");
  waitFor(d->remove());
  EXPECT_EQ(successes.last(), u("已删除"));
  EXPECT_EQ(closedWith, std::optional<bool>(true));
}

}  // namespace
