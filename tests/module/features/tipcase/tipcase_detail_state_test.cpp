// The reading page's state against a loopback server on a manual clock: when a letter counts as
// ready, the wait and its 41-request limit, tabs and brief cards, the solve-step parser, likes,
// to-do steps, and the follow-up question with its answers and refusals.
#include "features/tipcase/tipcase_detail_state.h"

#include "tipcase_fixture.h"

using namespace halvo;
using namespace halvo::tipcase;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

class TipcaseDetailTest : public TipcaseFixture {
protected:
  std::unique_ptr<TipcaseDetailPageState> make(const char* requestId, const char* recordId = "",
                                               const char* title = "") {
    TipcaseDetailPageState::Hooks hooks;
    hooks.api = [this] { return &api; };
    hooks.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    hooks.toast = [this](const QString& t) { pageToasts << t; };
    hooks.success = [this](const QString& t) { successes << t; };
    hooks.pickSteps = [this](QList<SolveStep> steps) -> Task<std::optional<QList<int>>> {
      offered = steps;
      co_return picked;
    };
    hooks.askFollowup = [this](QString prompt, QStringList options) -> Task<std::optional<FollowupAnswer>> {
      askedPrompt = prompt;
      offeredOptions = options;
      co_return followupAnswer;
    };
    return std::make_unique<TipcaseDetailPageState>(u(requestId), u(recordId), u(title), hooks, &clock);
  }
  void run(Task<> task) { waitFor(std::move(task)); }

  QStringList pageToasts;
  QStringList successes;
  QList<SolveStep> offered;
  std::optional<QList<int>> picked;
  QString askedPrompt;
  QStringList offeredOptions;
  std::optional<FollowupAnswer> followupAnswer;
};

TEST(TipcaseDetailRules, ReadyLetters) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"status":"ready"})", true},
      {R"({"status":"success"})", true},
      {R"({"status":"Generated"})", false},
      {R"({"status":"x","solve":"s"})", true},
      {R"({"summary":"s"})", true},
      {R"({"problem":12})", true},
      {R"({"deconstruct":"only this"})", false},
      {R"({})", false},
  };
  for (const auto& [data, ready] : cases)
    EXPECT_EQ(TipcaseDetailPageState::isReady(obj(data)), ready) << data;
}

TEST(TipcaseDetailRules, LetterTitleFallbacks) {
  EXPECT_EQ(TipcaseDetailPageState::letterOf(obj(R"({"title":""})"), u("开信人")).value("title").toString(),
            u(""));
  EXPECT_EQ(TipcaseDetailPageState::letterOf(obj(R"({})"), u("开信人")).value("title").toString(),
            u("开信人"));
  EXPECT_EQ(TipcaseDetailPageState::letterOf(obj(R"({"title":null})"), QString()).value("title").toString(),
            u("笺匣"));
  EXPECT_TRUE(
      TipcaseDetailPageState::letterOf(obj(R"({"is_liked":true})"), QString()).value("isLiked").toBool());
  EXPECT_FALSE(
      TipcaseDetailPageState::letterOf(obj(R"({"is_liked":1})"), QString()).value("isLiked").toBool());
}

TEST(TipcaseDetailRules, SolveSteps) {
  const QString solve =
      u("前言不算\n1. "
        "**先写三行**：只写最想说的（为什么对你有效：先有东西再改）\n接着这行\n\n2.找人看:发给朋友");
  const QList<SolveStep> steps = parseSolveSteps(solve);
  ASSERT_EQ(steps.size(), 2);
  EXPECT_EQ(steps[0], (SolveStep{u("先写三行"), u("只写最想说的\n接着这行")}));
  EXPECT_EQ(steps[1], (SolveStep{u("找人看"), u("发给朋友")}));
  QString twelve;
  for (int i = 1; i <= 12; ++i) twelve += QString::number(i) + u(". 第") + QString::number(i) + u("步：做\n");
  EXPECT_EQ(parseSolveSteps(twelve).size(), 8);
  EXPECT_TRUE(parseSolveSteps(u("没有编号的一段话")).isEmpty());
}

TEST(TipcaseDetailRules, FollowupWords) {
  const std::pair<const char*, const char*> answers[] = {
      {R"({"status":"SKIPPED","answered_option":"做到了"})", "那天没答"},
      {R"({"answered_option":" 自己的话 ","response":"done"})", "自己的话"},
      {R"({"response":"DONE"})", "做到了"},
      {R"({"response":"partial"})", "做了一部分"},
      {R"({"response":"not_yet"})", "还没开始"},
      {R"({"response":"blocked"})", "卡住了"},
      {R"({"response":"skip"})", "那天没答"},
      {R"({"response":"other"})", "答过了"},
  };
  for (const auto& [item, words] : answers)
    EXPECT_EQ(TipcaseDetailPageState::fuAnswer(obj(item)), u(words)) << item;
  const std::pair<const char*, const char*> stages[] = {
      {"Immediate", "当天那一问"}, {"next_day", "次日那一问"}, {"review", "三天后那一问"}, {"", "回填"}};
  for (const auto& [stage, words] : stages) {
    EXPECT_EQ(TipcaseDetailPageState::fuStageLabel(QJsonObject{{"stage", u(stage)}}), u(words)) << stage;
  }
  EXPECT_EQ(TipcaseDetailPageState::fuOptions(obj(R"({"options":[" A ",{"label":"B"},{"x":1},"",3]})")),
            (QStringList{u("A"), u("B")}));

  struct Refusal {
    const char* detail;
    const char* message;
    bool answered;
    bool reload;
  };
  const Refusal refusals[] = {
      {"already_answered", "这句之前已经记过了", true, true},
      {"not_found", "这一阶段的回填已经结束了", true, true},
      {"not_ready", "还没到回填的时候，到时候它会来问你", false, false},
      {"invalid_option", "这个选项没对上，换一个试试", false, false},
      {"missing_param", "这封笺匣的编号不全，晚点再试", false, false},
      {"other", "服务说的话", false, false},
  };
  for (const Refusal& r : refusals) {
    const auto action = TipcaseDetailPageState::followupRefusal(u(r.detail), u("服务说的话"));
    EXPECT_EQ(action.message, u(r.message)) << r.detail;
    EXPECT_EQ(action.markAnswered, r.answered) << r.detail;
    EXPECT_EQ(action.reload, r.reload) << r.detail;
  }
  EXPECT_EQ(TipcaseDetailPageState::followupRefusal(u("x"), QString()).message, u("没记上，稍后再试"));
}

TEST_F(TipcaseDetailTest, WaitsUpToFortyOneRequestsThenOffersARetry) {
  answer(kDetail, R"({"code":0,"data":{"status":"generating","deconstruct":"only"}})");
  auto state = make("", "rec-9");
  run(state->load());
  EXPECT_EQ(bodiesTo(kDetail).at(0).value("request_id").toString(), u("rec-9"));  // the record id stands in
  EXPECT_TRUE(state->generating);
  for (int i = 1; i <= 40; ++i) {
    clock.advance(2999ms);
    ASSERT_EQ(started(kDetail), i);
    clock.advance(1ms);
    ASSERT_EQ(started(kDetail), i + 1);
    ASSERT_TRUE(spinUntil([&] { return !state->loading; }));
  }
  EXPECT_FALSE(state->generating);
  EXPECT_EQ(state->error, u("笺匣还在生成中，稍等片刻再来拆"));
  EXPECT_TRUE(state->canRetry);
  clock.advance(10s);
  EXPECT_EQ(started(kDetail), 41);

  answer(kDetail, R"({"code":0,"data":{"status":"ready"}})");
  run(state->load());  // "再来一次"
  EXPECT_TRUE(state->error.isEmpty());
  EXPECT_EQ(state->titleLine(), u("笺匣"));
  EXPECT_TRUE(state->tabList().isEmpty());
  EXPECT_TRUE(state->briefCards().isEmpty());

  answer(kDetail, R"({"code":1,"message":"不在了"})");
  run(state->load());
  EXPECT_EQ(state->error, u("不在了"));
}

TEST_F(TipcaseDetailTest, TabsAndBriefCards) {
  answer(kDetail, R"({"code":0,"data":{"status":"done","title":"信","problem":"","deconstruct":"**拆开**",
      "solve":"# 做\n第一步","brief":{"solve":" 短的 ","quote":" 一句话 ","case":"有人"}}})");
  auto state = make("r1");
  run(state->load());
  EXPECT_EQ(state->tabList(), (QStringList{u("deconstruct"), u("solve")}));
  EXPECT_EQ(state->shownTab(), u("deconstruct"));
  EXPECT_EQ(state->currentContent(), u("**拆开**"));
  const QList<BriefCard> cards = state->briefCards();
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0].count, 2);  // emphasis marks do not count
  EXPECT_EQ(cards[0].heading, u("拆开来看"));
  EXPECT_EQ(cards[0].shortText, u("拆开"));
  EXPECT_EQ(cards[1].shortText, u("短的"));
  EXPECT_EQ(cards[1].count, 5);  // "做\n第一步"
  EXPECT_EQ(state->quote(), u("一句话"));
  EXPECT_EQ(state->caseText(), u("有人"));
}

TEST_F(TipcaseDetailTest, LikeNamesTheLetterByItsRecordId) {
  auto state = make("", "rec-3");
  run(state->toggleLike());  // the letter has not loaded: a like
  ASSERT_EQ(bodiesTo(kLike).size(), 1u);
  EXPECT_EQ(bodiesTo(kLike)[0].value("request_id").toString(), u("rec-3"));
  EXPECT_TRUE(bodiesTo(kLike)[0].value("is_liked").toBool());
  EXPECT_TRUE(state->isLiked());
  EXPECT_EQ(pageToasts.last(), u("已收藏这个笺匣"));
  run(state->toggleLike());
  EXPECT_FALSE(bodiesTo(kLike)[1].value("is_liked").toBool());
  EXPECT_EQ(pageToasts.last(), u("已取消收藏"));
  answer(kLike, R"({"code":1,"message":"no"})");
  run(state->toggleLike());
  EXPECT_FALSE(state->isLiked());
}

TEST_F(TipcaseDetailTest, TodoStepsCountEveryReplyThatDidNotFail) {
  answer(kDetail, R"({"code":0,"data":{"status":"done","title":"信",
      "solve":"1. A：a\n2. B：b\n3. C：c"}})");
  auto state = make("r1");
  run(state->load());
  picked = QList<int>{2, 0};
  answer(kTodoAdd, R"({"code":200,"message":"ok"})");
  run(state->addToTodo());
  ASSERT_EQ(offered.size(), 3);
  const auto sent = bodiesTo(kTodoAdd);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value("title").toString(), u("【笺匣】C"));
  EXPECT_EQ(sent[0].value("group_name").toString(), u("禾沃笺匣"));
  EXPECT_EQ(sent[1].value("detail").toString(), u("a"));
  EXPECT_EQ(successes.last(), u("已同步 2 项到待办"));
  EXPECT_FALSE(state->todoRunning);

  picked = QList<int>{};
  run(state->addToTodo());
  EXPECT_EQ(bodiesTo(kTodoAdd).size(), 2u);  // nothing chosen: nothing sent, nothing said

  picked = QList<int>{0, 1};
  answer(kTodoAdd, R"({"code":1,"message":"满了"})");
  run(state->addToTodo());
  EXPECT_EQ(bodiesTo(kTodoAdd).size(), 3u);  // the first failure stops the run
  EXPECT_EQ(pageToasts.last(), u("满了"));
}

TEST_F(TipcaseDetailTest, TodoWithoutStepsTakesTheLayerOnShow) {
  auto state = make("r1");
  run(state->addToTodo());  // not loaded yet
  ASSERT_EQ(bodiesTo(kTodoAdd).size(), 1u);
  EXPECT_EQ(bodiesTo(kTodoAdd)[0].value("title").toString(), u("【笺匣解读】笺匣"));
  EXPECT_EQ(bodiesTo(kTodoAdd)[0].value("detail").toString(), QString());
  EXPECT_EQ(successes.last(), u("已加入待办"));
}

TEST_F(TipcaseDetailTest, TodoRunIsNotStartedTwice) {
  answer(kDetail, R"({"code":0,"data":{"status":"done","solve":"1. A：a"}})");
  auto state = make("r1");
  run(state->load());
  picked = QList<int>{0};
  Task<> first = state->addToTodo();
  EXPECT_TRUE(state->todoRunning);
  run(state->addToTodo());  // a second press while the first run is going
  waitFor(std::move(first));
  EXPECT_EQ(bodiesTo(kTodoAdd).size(), 1u);
}

TEST_F(TipcaseDetailTest, FollowupBannerAndAnswers) {
  answer(kDetail, R"({"code":0,"data":{"status":"done","problem":"p","followups":[
      {"followup_id":"f1","status":"answered","stage":"immediate","response":"done","diary_id":" d1 "},
      {"followup_id":"f2","status":"SENT","stage":"next_day","prompt":" 做了吗？ ","options":[{"x":1},""]}]}})");
  auto state = make("", "rec-1");
  run(state->load());
  ASSERT_TRUE(state->hasFollowup());
  EXPECT_EQ(state->fuDone().size(), 1);
  followupAnswer = FollowupAnswer{u("做了一部分"), QString()};
  answer(kFollowup, R"({"code":0,"data":{"diary_id":"d9"}})");
  run(state->openFollow());
  EXPECT_EQ(askedPrompt, u("做了吗？"));
  EXPECT_EQ(offeredOptions, (QStringList{u("做到了"), u("做了一部分"), u("还没开始")}));
  const QJsonObject body = bodiesTo(kFollowup).at(0);
  EXPECT_EQ(body.value("request_id").toString(), u("rec-1"));
  EXPECT_EQ(body.value("response").toString(), u("partial"));
  EXPECT_EQ(body.value("stage").toString(), u("next_day"));
  EXPECT_FALSE(body.contains("note"));
  EXPECT_EQ(successes.last(), u("记下了，也写进手记了"));
  EXPECT_EQ(state->answeredFollowupId, u("f2"));
  ASSERT_TRUE(spinUntil([&] { return !state->loading; }));
  EXPECT_FALSE(state->hasFollowup());  // the reload still says open; this visit answered it

  // Refused as not ready: the banner stays.
  state->answeredFollowupId.clear();
  answer(kFollowup, R"({"code":1,"message":"m","error":"not_ready"})");
  followupAnswer = FollowupAnswer{u("我自己的说法"), u("  备注 ")};
  run(state->openFollow());
  EXPECT_EQ(pageToasts.last(), u("还没到回填的时候，到时候它会来问你"));
  EXPECT_TRUE(state->hasFollowup());
  const QJsonObject second = bodiesTo(kFollowup).at(1);
  EXPECT_FALSE(second.contains("response"));
  EXPECT_EQ(second.value("note").toString(), u("备注"));
}

TEST_F(TipcaseDetailTest, BannerRules) {
  auto state = make("r1");
  const std::pair<const char*, bool> cases[] = {
      {R"({"followup":{"followup_id":"a","status":"sent","prompt":"q"}})", true},
      {R"({"followup":{"status":"","question":"q"}})", true},
      {R"({"followup":{"status":"sent","prompt":"  "}})", false},
      {R"({"followup":{"status":"sent","prompt":"q","is_terminal":true}})", false},
      {R"({"followup":{"status":"sent","prompt":"q","visible":false}})", false},
      {R"({"followup":{"status":"sent","prompt":"q","can_respond":"true"}})", false},
      {R"({"followup":{"status":"answered","prompt":"q"}})", false},
  };
  for (const auto& [data, shown] : cases) {
    state->letter = TipcaseDetailPageState::letterOf(obj(data), QString());
    EXPECT_EQ(state->hasFollowup(), shown) << data;
  }
}

}  // namespace
