// The reflection and home page states against a loopback server: what each load sends and
// shows, what failures leave behind, the generation's reload, the parse and chat flows with
// their guards, and the home page's start and refresh.
#include "module/features/tipcase/tipcase_fixture.h"

#include "design/paper_field.h"
#include "features/home/home_page_state.h"
#include "features/reflection/context_state.h"
#include "features/reflection/growth_state.h"
#include "features/reflection/review_state.h"

using namespace halvo;
using namespace halvo::reflection;
using namespace halvo::test;
using halvo::home::HomePageState;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr const char* kStats = "/life_system/review_stats";
constexpr const char* kSummary = "/life_system/summary";
constexpr const char* kHistory = "/life_system/summary_history";
constexpr const char* kAdvice = "/life_system/advice";
constexpr const char* kGenerate = "/life_system/guidance/generate";
constexpr const char* kLifeStatus = "/life_system/status";
constexpr const char* kProgress = "/life_system/dimensions_progress";
constexpr const char* kQuote = "/life_system/daily_quote";
constexpr const char* kProfile = "/life_system/profile";
constexpr const char* kParse = "/context/parse";
constexpr const char* kCtxList = "/context/list";
constexpr const char* kCtxDetail = "/context/detail";
constexpr const char* kChat = "/context/chat";
constexpr const char* kSediment = "/context/sediment";
constexpr const char* kTodoList = "/user/todo/list";
constexpr const char* kFail = R"({"code":1,"message":"出错了"})";

class ReflectionStateTest : public TipcaseFixture {
protected:
  PageHooks hooks() {
    PageHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.toast = [this](const QString& t) { toasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.open = [this](QString route, QJsonObject args) -> Task<QVariant> {
      opened << qMakePair(route, args);
      co_return QVariant();
    };
    return h;
  }
  void signOut() { signOutThroughSession(); }
  int totalRequests() const { return int(server.requestCount()); }

  QStringList toasts;
  QStringList successes;
  QList<QPair<QString, QJsonObject>> opened;
};

// ---- Review

TEST_F(ReflectionStateTest, ReviewWithoutUserSendsNothing) {
  signOut();
  ReviewState s(hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_FALSE(s.reportLoaded);
  EXPECT_TRUE(s.stats.isEmpty());
  EXPECT_EQ(totalRequests(), 0);
}

TEST_F(ReflectionStateTest, ReviewLoadReadsCountsReportHistoryAndAdvice) {
  answer(kStats, R"({"code":0,"data":{"total_diaries":12,"total_days":"0","month_count":3}})");
  answer(kSummary, R"({"code":0,"data":{"data":{"period":"三月","letter":"信","diary_count":12}}})");
  answer(kHistory, R"({"code":0,"data":{"summaries":[{"title":"二月"},"x"]}})");
  answer(kAdvice, R"({"code":0,"data":{"text":" 慢一点 "}})");
  ReviewState s(hooks());
  waitFor(s.load());
  ASSERT_EQ(s.stats.size(), 2);
  EXPECT_TRUE(s.reportLoaded);
  EXPECT_EQ(s.report.letter, u("信"));
  EXPECT_EQ(s.history.size(), 1);
  EXPECT_EQ(s.advice, u("慢一点"));
  const auto summary = bodiesTo(kSummary);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].value("period").toString(), u("month"));
  EXPECT_EQ(summary[0].value("force").toBool(true), false);
  // The GETs carry the user number in their query.
  for (const auto& r : server.requests()) {
    if (r.path == kStats) {
      EXPECT_NE(r.query.find("moru_id=10001"), std::string::npos);
    }
  }
}

TEST_F(ReflectionStateTest, ReviewFailuresOnTheFirstLoadShowTheEmptyStates) {
  answer(kStats, kFail);
  answer(kSummary, R"({"code":0,"data":{"letter":"x","diary_count":"7"}})");  // unreadable: empty report
  answer(kHistory, kFail);
  answer(kAdvice, kFail);
  ReviewState s(hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_TRUE(s.reportLoaded);
  EXPECT_FALSE(s.report.hasAny());
  EXPECT_TRUE(s.history.isEmpty());
  EXPECT_TRUE(s.advice.isEmpty());
}

TEST_F(ReflectionStateTest, AFailedReloadAfterGenerationKeepsWhatIsShown) {
  answer(kStats, R"({"code":0,"data":{"total_diaries":3}})");
  answer(kSummary, R"({"code":0,"data":{"letter":"旧信"}})");
  answer(kHistory, R"({"code":0,"data":{"list":[{"title":"一月"}]}})");
  answer(kAdvice, R"({"code":0,"data":{"advice":"建议"}})");
  ReviewState s(hooks());
  waitFor(s.load());
  answer(kStats, kFail);
  answer(kSummary, kFail);
  answer(kHistory, kFail);
  answer(kAdvice, kFail);
  answer(kGenerate, R"({"code":0,"data":{}})");
  waitFor(s.generate());
  EXPECT_EQ(successes, QStringList{u("已生成新的周期回顾")});
  EXPECT_EQ(s.report.letter, u("旧信"));
  EXPECT_EQ(s.history.size(), 1);
  EXPECT_EQ(s.advice, u("建议"));
  EXPECT_EQ(s.stats.size(), 1);
  EXPECT_FALSE(s.generating);
}

TEST_F(ReflectionStateTest, AFailedGenerationToastsAndTouchesNothing) {
  answer(kSummary, R"({"code":0,"data":{"letter":"信"}})");
  ReviewState s(hooks());
  waitFor(s.load());
  answer(kGenerate, R"({"code":1,"message":"今天已经写过了"})");
  const int summaries = started(kSummary);
  waitFor(s.generate());
  EXPECT_EQ(toasts, QStringList{u("今天已经写过了")});
  EXPECT_EQ(started(kSummary), summaries);
  EXPECT_FALSE(s.generating);
  EXPECT_EQ(s.report.letter, u("信"));
}

// ---- Growth

TEST_F(ReflectionStateTest, GrowthWithoutUserShowsTheDefaults) {
  signOut();
  GrowthState s(hooks(), QDate(2025, 3, 7));
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.stageName, u("觉醒期"));
  EXPECT_EQ(s.quote, u("行到水穷处，坐看云起时。"));
  EXPECT_EQ(totalRequests(), 0);
}

TEST_F(ReflectionStateTest, GrowthLoadWithItsFallbacks) {
  answer(kLifeStatus,
         R"({"code":0,"data":{"current_stage_name":"显影期","available_points":12.6,"total_diaries":4}})");
  answer(kProgress, R"({"code":0,"data":{"dimensions":[{"name":"成长","progress":0.35},"x",{"label":"健康",
      "progress_percent":140,"cycle":1}],"hub_progress":{"total":0.5},"overall":0.8,"total_diaries":9}})");
  answer(kStats, R"({"code":0,"data":{"total_diaries":0,"total_words":300}})");
  answer(kAdvice, R"({"code":0,"data":{"advice":""},"advice":" 顶层建议 "})");
  answer(kQuote, R"({"code":0,"data":{"quote":"  "}})");
  answer(kProfile, R"({"code":0,"data":{},"profile":{}})");
  GrowthState s(hooks(), QDate(2025, 3, 7));
  waitFor(s.load());
  // The advice, quote and keywords arrive later, without being awaited.
  ASSERT_TRUE(spinUntil([&] { return !s.keywords.isEmpty(); }));
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.stageName, u("显影期"));
  EXPECT_EQ(s.stageDesc, u("继续记录，系统会慢慢显影。"));
  EXPECT_EQ(s.points, 13);
  ASSERT_EQ(s.dims.size(), 2);
  EXPECT_EQ(s.dims[0].percent, 35);
  EXPECT_DOUBLE_EQ(s.overall, 50);
  EXPECT_EQ(s.totalDiaries, 9) << "a first non-null 0 falls back to the progress count";
  EXPECT_EQ(s.totalDays, 0) << "no total_days: the first total_diaries found";
  EXPECT_EQ(s.totalWords, 300);
  EXPECT_EQ(s.advice, u("顶层建议"));
  EXPECT_EQ(s.quote, u("行到水穷处，坐看云起时。")) << "a blank quote keeps the line of the day";
  EXPECT_EQ(s.keywords, (QStringList{u("成长"), u("健康")})) << "no keywords: the dimension names";
}

TEST_F(ReflectionStateTest, GrowthKeywordsAreCutAtTwelve) {
  answer(
      kProfile,
      R"({"code":0,"profile":{"keywords":["1","2","3","4","5","6","7","8","9","10","11","12","13","14","15"]}})");
  GrowthState s(hooks(), QDate(2025, 3, 7));
  waitFor(s.load());
  ASSERT_TRUE(spinUntil([&] { return !s.keywords.isEmpty(); }));
  ASSERT_EQ(s.keywords.size(), 12);
  EXPECT_EQ(s.keywords.last(), u("12"));
}

TEST_F(ReflectionStateTest, GrowthNumberAsTextFailsTheLoadUnlessDimensionsAreShown) {
  answer(kProgress, R"({"code":0,"data":{"dimensions":[{"name":"成长","progress_percent":"35"}]}})");
  GrowthState s(hooks(), QDate(2025, 3, 7));
  waitFor(s.load());
  settle();
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.errorText, u("成长数据加载失败，请稍后重试"));
  EXPECT_EQ(started(kAdvice), 0) << "no secondary load after a failure";

  answer(kProgress, R"({"code":0,"data":{"dimensions":[{"name":"成长","progress":0.2}]}})");
  waitFor(s.load());
  settle();
  EXPECT_FALSE(s.failed);
  answer(kProgress, R"({"code":0,"data":{"dimensions":[{"name":"成长","progress":"0.2"}]}})");
  waitFor(s.load());
  EXPECT_FALSE(s.failed) << "dimensions already shown stay";
  EXPECT_EQ(s.dims.size(), 1);
}

// ---- Context parse

TEST_F(ReflectionStateTest, ParseGuardsAndTheDetectedPlatform) {
  ContextParseState s(hooks());
  s.input->setText(u("   "));
  waitFor(s.parse());
  EXPECT_EQ(toasts, QStringList{u("先粘贴一个链接或一段内容")});
  EXPECT_EQ(started(kParse), 0);

  // A long text picks its chip; deselecting it still sends the detected label.
  s.input->setText(u("https://www.bilibili.com/video/1"));
  EXPECT_EQ(s.platform, u("B站"));
  s.tapChip(u("B站"));
  EXPECT_TRUE(s.platform.isEmpty());
  answer(kParse, R"({"code":0,"data":{"id":42}})");
  waitFor(s.parse());
  ASSERT_EQ(bodiesTo(kParse).size(), 1u);
  EXPECT_EQ(bodiesTo(kParse)[0].value("platform").toString(), u("B站"));
  EXPECT_EQ(bodiesTo(kParse)[0].value("url").toString(), u("https://www.bilibili.com/video/1"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, u("/pkgFeature/pages/context/context-detail"));
  EXPECT_EQ(opened[0].second.value("context_id").toString(), u("42"));
  EXPECT_TRUE(s.input->text().isEmpty());
  EXPECT_FALSE(s.parsing);
}

TEST_F(ReflectionStateTest, ParseChipRules) {
  ContextParseState s(hooks());
  s.input->setText(u("短文字"));
  EXPECT_TRUE(s.platform.isEmpty()) << "six characters or fewer leave the chips";
  s.tapChip(u("公众号"));
  s.input->setText(u("一段超过六个字的文字"));
  EXPECT_EQ(s.platform, u("网页")) << "an edit of a long text replaces the chosen chip";
  s.tapChip(u("小红书"));
  EXPECT_EQ(s.platform, u("小红书"));
  answer(kParse, R"({"code":0,"data":{}})");
  waitFor(s.parse());
  EXPECT_EQ(bodiesTo(kParse)[0].value("platform").toString(), u("小红书"))
      << "a chip chosen after the edit is sent";
  EXPECT_EQ(toasts.last(), u("解析完成，但没有返回分析编号"));
  EXPECT_GE(started(kCtxList), 1) << "the history is reloaded";
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReflectionStateTest, FailedParseKeepsTheInput) {
  ContextParseState s(hooks());
  s.input->setText(u("https://example.com/a"));
  answer(kParse, R"({"code":1,"message":"链接打不开"})");
  waitFor(s.parse());
  EXPECT_EQ(toasts.last(), u("链接打不开"));
  EXPECT_EQ(s.input->text(), u("https://example.com/a"));
  EXPECT_EQ(s.platform, u("网页"));
}

TEST_F(ReflectionStateTest, HistoryLoadAndItsFailure) {
  answer(kCtxList, R"({"code":0,"data":{"list":[{"context_id":"a","title":"t"}]}})");
  ContextParseState s(hooks());
  waitFor(s.loadHistory());
  EXPECT_FALSE(s.loadingHistory);
  ASSERT_EQ(s.history.size(), 1);
  const QJsonObject body = bodiesTo(kCtxList)[0];
  EXPECT_EQ(body.value("page").toInt(), 1);
  EXPECT_EQ(body.value("page_size").toInt(), 20);
  answer(kCtxList, kFail);
  waitFor(s.loadHistory());
  EXPECT_TRUE(s.history.isEmpty());
}

// ---- Context detail

TEST_F(ReflectionStateTest, DetailWithoutIdSendsNothing) {
  ContextDetailState s(QString(), hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.title, u("分析结果"));
  EXPECT_TRUE(s.messages.isEmpty());
  EXPECT_EQ(totalRequests(), 0);
}

TEST_F(ReflectionStateTest, DetailDerivesTheAnalysis) {
  answer(kCtxDetail, R"({"code":0,"data":{"organized":{"topic":"主题","summary":"摘要","key_points":["甲",2]},
      "platform":"B站","sedimented":1,"messages":[{"content":"问"},{"role":"system","content":"系统"},"x"]}})");
  ContextDetailState s(u("c1"), hooks());
  waitFor(s.load());
  EXPECT_EQ(bodiesTo(kCtxDetail)[0].value("with_messages").toBool(), true);
  EXPECT_EQ(s.title, u("主题"));
  EXPECT_EQ(s.platform, u("B站"));
  EXPECT_EQ(s.summary, u("摘要"));
  EXPECT_EQ(s.keyPoints, (QStringList{u("甲"), u("2")}));
  EXPECT_FALSE(s.sedimented) << "only the boolean true counts";
  ASSERT_EQ(s.messages.size(), 2);
  EXPECT_EQ(s.messages[0].role, u("user")) << "no role: the user's";
  EXPECT_EQ(s.messages[1].role, u("system"));
}

TEST_F(ReflectionStateTest, DetailGreetingAndLoadFailure) {
  answer(kCtxDetail, R"({"code":0,"data":{"title":"T","organized":{"key_points":["p"]},"sedimented":true}})");
  ContextDetailState s(u("c1"), hooks());
  waitFor(s.load());
  ASSERT_EQ(s.messages.size(), 1);
  EXPECT_EQ(s.messages[0].content, ContextDetailState::greeting(u("T"), {u("p")}));
  EXPECT_TRUE(s.sedimented);
  EXPECT_EQ(s.platform, u("网页"));

  answer(kCtxDetail, R"({"code":0,"data":{"title":"T","messages":{"a":1}}})");
  ContextDetailState bad(u("c2"), hooks());
  waitFor(bad.load());
  EXPECT_EQ(toasts.last(), u("分析结果加载失败"));
  EXPECT_EQ(bad.title, u("分析结果"));
  EXPECT_TRUE(bad.messages.isEmpty());
  EXPECT_FALSE(bad.loading);
}

TEST_F(ReflectionStateTest, ChatAnswersFallbacksAndTheSendGuard) {
  ContextDetailState s(u("c1"), hooks());
  s.input->setText(u("   "));
  waitFor(s.send());
  EXPECT_EQ(s.input->text(), u("   ")) << "blanks only: ignored, kept";
  EXPECT_EQ(started(kChat), 0);

  // While an answer is pending, a second send (Enter in the field) does nothing.
  ReplyGate gate;
  server.setHandler([w = gate.waiter()](const RecordedRequest&) {
    w();
    return CannedResponse{200, R"({"code":0,"data":{"answer":""}})"};
  });
  s.input->setText(u(" 第一个问题 "));
  Task<> first = s.send();
  EXPECT_TRUE(s.sending);
  s.input->setText(u("第二个问题"));
  waitFor(s.send());
  EXPECT_EQ(s.input->text(), u("第二个问题"));
  gate.release();
  waitFor(std::move(first));
  ASSERT_EQ(s.messages.size(), 2);
  EXPECT_EQ(s.messages[0].content, u("第一个问题"));
  EXPECT_EQ(s.messages[1].content, u("暂时没有更多补充。"));
  EXPECT_FALSE(s.sending);
  EXPECT_EQ(server.requestCount(), 1u);

  server.setResponse(CannedResponse{200, kFail});
  waitFor(s.send());
  EXPECT_EQ(s.messages.last().content, u("回复失败，稍后再试试。"));
  EXPECT_EQ(s.messages[s.messages.size() - 2].content, u("第二个问题")) << "the question stays";
}

TEST_F(ReflectionStateTest, SedimentOnceAndItsFailure) {
  ContextDetailState s(u("c1"), hooks());
  answer(kSediment, kFail);
  waitFor(s.sediment());
  EXPECT_EQ(toasts.last(), u("沉淀失败"));
  EXPECT_FALSE(s.sedimented);
  answer(kSediment, R"({"code":0,"data":{}})");
  waitFor(s.sediment());
  EXPECT_TRUE(s.sedimented);
  EXPECT_EQ(toasts.last(), u("已沉淀到你的知识库"));
  EXPECT_EQ(bodiesTo(kSediment).back().value("full_rebuild").toBool(true), false);
  waitFor(s.sediment());
  EXPECT_EQ(started(kSediment), 2) << "settled: no further request";
}

// ---- Home

class HomeStateTest : public ReflectionStateTest {
protected:
  std::unique_ptr<HomePageState> make() {
    return std::make_unique<HomePageState>(
        hooks(), &storage, [] { return QDate(2025, 3, 7); }, [] { return QColor(Qt::red); });
  }
};

TEST_F(HomeStateTest, SignedOutShowsTheEmptyCardsAndSendsNothing) {
  signOut();
  auto s = make();
  waitFor(s->boot());
  EXPECT_TRUE(s->loggedOut);
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(s->sealLetters, QStringList{u("R")});
  EXPECT_EQ(s->quickModules()->quick().size(), 4) << "the quick modules still come from the store";
  EXPECT_EQ(totalRequests(), 0);
}

TEST_F(HomeStateTest, BootLoadsEverythingAndRefreshSkipsGrowth) {
  answer(kProgress, R"({"code":0,"data":{"hub_progress":{"total":2.5},"total_diaries":"7"}})");
  answer(kList, R"({"code":0,"data":{"records":[{"request_id":"r1","title":"信一","created_at":"2025-02-01"},
      {"request_id":"r2"},{"request_id":"r3"}]}})");
  answer(kTodoList, R"({"code":0,"data":{"records":[{"title":"a"},{"title":"b","status":1}]}})");
  answer(kStatus, R"({"code":0,"data":{"pending":{"request_id":"r9","status":"asking"}}})");
  auto s = make();
  waitFor(s->boot());
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(s->growthPercent, 250);
  EXPECT_EQ(s->lap, 3);
  ASSERT_EQ(s->tubes.size(), 3);
  EXPECT_DOUBLE_EQ(s->tubes[2].percent, 50);
  EXPECT_EQ(s->totalDiaries, 7);
  EXPECT_EQ(s->velinCount, 6) << "active and completed answered the same list";
  EXPECT_EQ(s->recent.size(), 3);
  EXPECT_EQ(s->heroStamp(), u("02.01"));
  EXPECT_EQ(s->todoCount, 1);
  EXPECT_EQ(s->pendingHint, u("还有两句想问 · 答完就落笔"));
  const auto lists = bodiesTo(kList);
  ASSERT_EQ(lists.size(), 2u);

  waitFor(s->refresh());
  EXPECT_EQ(started(kProgress), 1) << "a refresh leaves the growth strip";
  EXPECT_EQ(started(kList), 4);
  EXPECT_EQ(started(kTodoList), 2);
}

TEST_F(HomeStateTest, FailuresKeepOrClearAsEachCardSays) {
  answer(kTodoList, R"({"code":0,"data":[{"title":"a"},{"title":"b"}]})");
  answer(kProgress, R"({"code":0,"data":{"overall":0.57}})");
  auto s = make();
  waitFor(s->boot());
  EXPECT_EQ(s->todoCount, 2);
  answer(kTodoList, kFail);
  answer(kStatus, kFail);
  waitFor(s->refresh());
  EXPECT_TRUE(s->todos.isEmpty());
  EXPECT_EQ(s->todoCount, 2) << "a failure keeps the count";
  EXPECT_TRUE(s->pendingHint.isEmpty());
  EXPECT_EQ(s->growthPercent, 57);
}

TEST_F(HomeStateTest, AskNeedsFiveCharactersAndOpensTheLetterPage) {
  auto s = make();
  s->askController->setText(u(" 一二三四 "));
  waitFor(s->onAsk());
  EXPECT_EQ(toasts, QStringList{u("问题至少写 5 个字")});
  EXPECT_EQ(s->askController->text(), u(" 一二三四 "));
  EXPECT_TRUE(opened.isEmpty());
  s->askController->setText(u(" 一二三四五 "));
  waitFor(s->onAsk());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, u("/pages/tipcase/tipcase"));
  EXPECT_EQ(opened[0].second.value("ask").toString(), u("一二三四五"));
  EXPECT_TRUE(s->askController->text().isEmpty());
  EXPECT_GE(started(kList), 2) << "returning refreshes";
}

TEST_F(HomeStateTest, OpeningTheNewestLetterNeedsAnId) {
  auto s = make();
  s->recent = {home::VelinRecent{}};
  waitFor(s->openVelin());
  EXPECT_TRUE(opened.isEmpty());
  s->recent[0].recordId = u("rec");
  s->recent[0].title = u("T");
  waitFor(s->openVelin());
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].first, u("/pkgFeature/pages/tipcase-detail/tipcase-detail"));
  EXPECT_EQ(opened[0].second.value("record_id").toString(), u("rec"));
  EXPECT_EQ(opened[0].second.value("recordId").toString(), u("rec"));
  EXPECT_EQ(opened[0].second.value("title").toString(), u("T"));
}

}  // namespace
