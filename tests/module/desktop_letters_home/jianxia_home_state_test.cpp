// The letters home's state against a loopback server on a manual clock: loading the list and the
// waiting letter (overlapping loads, failures), asking with the wait for a letter written later,
// triggering, the generation steps, opening letters and saving the day's trace.
#include "module/desktop_letters_home/letters_home_fixture.h"

#include <QJsonArray>

#include "design/paper_field.h"

using namespace halvo;
using namespace halvo::test;
using desktop::JianxiaHomeState;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

std::string letters(int n, const char* prefix = "r") {
  std::string items;
  for (int i = 0; i < n; ++i) {
    if (i) items += ",";
    items += std::string(R"({"request_id":")") + prefix + std::to_string(i) + R"(","title":"T)" +
             std::to_string(i) + "\"}";
  }
  return R"({"code":0,"data":{"records":[)" + items + "]}}";
}

class JianxiaHomeStateTest : public LettersHomeFixture {
protected:
  // One ask-status poll of the wait: the clock moves 2.5 s and the request leaves.
  void poll(JianxiaHomeState&, int n) {
    // The generation steps' timer and the wait's pause.
    ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() >= 2; })) << "poll " << n;
    clock.advance(JianxiaHomeState::kStatusPollEvery);
    ASSERT_TRUE(waitForRequests(kStatus, n)) << "poll " << n;
    spinFor(20);
  }
  // Lets a reload the state started without waiting finish.
  static void settleLoads(JianxiaHomeState& state) {
    spinUntil([&] { return state.loadGeneration() == 0 || !state.loading; });
    spinFor(20);
  }
};

TEST_F(JianxiaHomeStateTest, LoadShowsTheFirstEightLettersAndTheWaitingOne) {
  answer(kList, letters(12));
  answer(kCheck, R"({"code":0,"data":{"pending":{"request_id":"p1","question":"怎么写简介"}}})");
  JianxiaHomeState state(hooks(), &clock);
  EXPECT_TRUE(state.loading);
  waitFor(state.load());
  EXPECT_FALSE(state.loading);
  ASSERT_EQ(state.bags.size(), 8);
  EXPECT_EQ(state.bags[0].id, u("r0"));
  EXPECT_EQ(state.bags[7].id, u("r7"));
  EXPECT_EQ(state.pendingId, u("p1"));
  EXPECT_EQ(state.pendingQuestion, u("怎么写简介"));
  const QJsonObject onlyUser{{QStringLiteral("moru_id"), QStringLiteral("10001")}};
  EXPECT_EQ(bodiesTo(kList), std::vector<QJsonObject>{onlyUser});
  EXPECT_EQ(bodiesTo(kCheck), std::vector<QJsonObject>{onlyUser});

  answer(kCheck, R"({"code":0,"data":{"pending":{"request_id":"","question":"Q"}}})");
  waitFor(state.load());
  EXPECT_TRUE(state.pendingId.isEmpty()) << "an empty request id shows no pending card";
}

TEST_F(JianxiaHomeStateTest, SignedOutLoadAsksNothing) {
  storage.setString(QStringLiteral("moru_id"), QString());
  JianxiaHomeState state(hooks(), &clock);
  waitFor(state.load());
  EXPECT_FALSE(state.loading);
  EXPECT_TRUE(state.bags.isEmpty());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(JianxiaHomeStateTest, FailedCallsKeepWhatIsShown) {
  answer(kList, letters(2));
  answer(kCheck, R"({"code":0,"data":{"pending":{"request_id":"p1"}}})");
  JianxiaHomeState state(hooks(), &clock);
  waitFor(state.load());
  ASSERT_EQ(state.bags.size(), 2);

  answer(kList, R"({"code":500,"message":"服务器开小差"})", 500);
  answer(kCheck, R"({"code":1,"message":"不行"})");
  waitFor(state.load());
  EXPECT_FALSE(state.loading);
  EXPECT_EQ(state.bags.size(), 2) << "a failed list call keeps the letters already shown";
  EXPECT_EQ(state.pendingId, u("p1"));
  EXPECT_FALSE(toasts.isEmpty()) << "the client said why";
}

TEST_F(JianxiaHomeStateTest, OnlyTheNewerOfTwoOverlappingLoadsIsApplied) {
  answer(kList, letters(1, "old"));
  holdNext(kList);
  JianxiaHomeState state(hooks(), &clock);
  auto first = state.load();
  ASSERT_TRUE(waitForRequests(kList, 1));
  answer(kList, letters(2, "new"));
  waitFor(state.load());
  ASSERT_EQ(state.bags.size(), 2);
  release();
  waitFor(std::move(first));
  ASSERT_EQ(state.bags.size(), 2) << "the older reply, arriving last, changes nothing";
  EXPECT_EQ(state.bags[0].id, u("new0"));
  EXPECT_FALSE(state.loading);
}

// What a load brought is kept per user: a later start of the same user shows it at once, with
// no request; another user on the same computer never sees it, and a failed load keeps nothing.
TEST_F(JianxiaHomeStateTest, TheLastListShownIsKeptPerUserAndShownAtOnceOnTheNextStart) {
  auto withStore = [this] {
    JianxiaHomeState::Hooks h = hooks();
    h.storage = [this] { return &storage; };
    return h;
  };
  answer(kList, letters(3));
  answer(kCheck, R"({"code":0,"data":{"pending":{"request_id":"p1","question":"Q1"}}})");
  {
    JianxiaHomeState first(withStore(), &clock);
    EXPECT_FALSE(first.restoreLastShown()) << "nothing kept yet";
    waitFor(first.load());
    ASSERT_EQ(first.bags.size(), 3);
  }
  const size_t asked = server.requestCount();
  {
    JianxiaHomeState next(withStore(), &clock);
    int changes = 0;
    QObject::connect(&next, &JianxiaHomeState::changed, [&] { ++changes; });
    ASSERT_TRUE(next.restoreLastShown());
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(next.bags.size(), 3);
    EXPECT_EQ(next.bags[2].id, u("r2"));
    EXPECT_EQ(next.bags[2].title, u("T2"));
    EXPECT_EQ(next.pendingId, u("p1"));
    EXPECT_EQ(next.pendingQuestion, u("Q1"));
    EXPECT_EQ(server.requestCount(), asked);
  }
  {
    JianxiaHomeState state(hooks(), &clock);  // no store: nothing kept, nothing shown
    EXPECT_FALSE(state.restoreLastShown());
  }

  storage.setString(QStringLiteral("moru_id"), QStringLiteral("10002"));
  {
    JianxiaHomeState other(withStore(), &clock);
    EXPECT_FALSE(other.restoreLastShown());
    EXPECT_TRUE(other.bags.isEmpty());
    EXPECT_TRUE(other.pendingId.isEmpty());
    // A value under this user's key that names someone else is not shown either.
    storage.setJson(QStringLiteral("desktop_home_last@10002"),
                    QJsonObject{{QStringLiteral("moru_id"), QStringLiteral("10001")},
                                {QStringLiteral("bags"), QJsonArray{QJsonObject{{QStringLiteral("id"), u("x")}}}}});
    EXPECT_FALSE(other.restoreLastShown());
    EXPECT_TRUE(other.bags.isEmpty());
    answer(kList, R"({"code":500,"message":"服务器开小差"})", 500);
    waitFor(other.load());
    EXPECT_FALSE(other.restoreLastShown()) << "a failed load keeps nothing";
    answer(kList, letters(1, "b"));
    waitFor(other.load());
  }
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
  JianxiaHomeState back(withStore(), &clock);
  ASSERT_TRUE(back.restoreLastShown());
  ASSERT_EQ(back.bags.size(), 3);
  EXPECT_EQ(back.bags[0].id, u("r0"));
}

TEST_F(JianxiaHomeStateTest, QuestionsShorterThanTwoAreRefused) {
  const std::pair<const char*, bool> cases[] = {
      {"好  ", false}, {"   ", false}, {"好的", true}, {"\xF0\x9F\x98\x80", true}};
  for (const auto& [text, sent] : cases) {
    server.clearRequests();
    messages.clear();
    answer(kAsk, R"({"code":0,"data":{"message":"M"}})");
    JianxiaHomeState state(hooks(), &clock);
    state.question->setText(u(text));
    waitFor(state.ask());
    EXPECT_EQ(requestsTo(kAsk), sent ? 1 : 0) << text;
    EXPECT_EQ(messages.contains(u("先写下你想问的事情")), !sent) << text;
    settleLoads(state);
  }
}

TEST_F(JianxiaHomeStateTest, SignedOutAskAndTriggerSayHowToGoOn) {
  storage.setString(QStringLiteral("moru_id"), QString());
  JianxiaHomeState state(hooks(), &clock);
  state.question->setText(u("我想问问"));
  waitFor(state.ask());
  waitFor(state.trigger());
  EXPECT_EQ(messages, (QStringList{u("请先登录"), u("请先登录")}));
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(JianxiaHomeStateTest, AnAnswerAtOnceFillsTheResultCard) {
  struct Case {
    const char* reply;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {R"({"code":0,"data":{"answer":"先睡一觉","title":"夜里的笺","request_id":"r9","dimension":"health","auspicious_time":"21:00"}})",
       "夜里的笺", "先睡一觉"},
      {R"({"code":0,"data":{"content":"只有内容"}})", "江湖笺匣", "只有内容"},
  };
  for (const Case& c : cases) {
    answer(kAsk, c.reply);
    server.clearRequests();
    JianxiaHomeState state(hooks(), &clock);
    state.question->setText(u("  要不要换工作  "));
    const qsizetype before = timeouts.size();
    waitFor(state.ask());
    EXPECT_FALSE(state.asking);
    EXPECT_FALSE(state.genTimerRunning());
    EXPECT_EQ(state.resultTitle, u(c.title));
    EXPECT_EQ(state.resultMessage, u(c.message));
    EXPECT_TRUE(state.note.isEmpty());
    const QJsonObject sent = bodiesTo(kAsk).at(0);
    EXPECT_EQ(sent.value(QStringLiteral("question")).toString(), u("要不要换工作"));
    EXPECT_EQ(sent.value(QStringLiteral("topic")).toString(), QString());
    EXPECT_EQ(timeouts.value(before), 60000) << "the ask waits up to a minute";
    EXPECT_TRUE(waitForRequests(kList, 1)) << "the lists reload";
    settleLoads(state);
  }
  JianxiaHomeState state(hooks(), &clock);
  answer(kAsk, cases[0].reply);
  state.question->setText(u("要不要换工作"));
  waitFor(state.ask());
  EXPECT_EQ(state.resultItem(),
            (desktop::WardrobeItem{u("r9"), u("夜里的笺"), u("先睡一觉"), u("刚刚"), u("health"), false}));
  EXPECT_EQ(state.resultAuspiciousTime, u("21:00"));
  EXPECT_TRUE(state.question->text().isEmpty()) << "a question the service took is no draft";
  // "收起来" hides the card; the next question, typed since, stays.
  state.question->setText(u("明天几点出门"));
  state.foldResult();
  EXPECT_TRUE(state.resultMessage.isEmpty());
  EXPECT_EQ(state.question->text(), u("明天几点出门"));
  settleLoads(state);
}

TEST_F(JianxiaHomeStateTest, AFailedAskWritesTheReasonIntoTheNote) {
  answer(kAsk, R"({"code":1,"message":"今天问得太多了"})");
  JianxiaHomeState state(hooks(), &clock);
  state.question->setText(u("再问一个"));
  waitFor(state.ask());
  EXPECT_FALSE(state.asking);
  EXPECT_FALSE(state.genTimerRunning());
  EXPECT_EQ(state.note, u("今天问得太多了"));
  EXPECT_EQ(state.question->text(), u("再问一个")) << "the question stays in the field";
}

TEST_F(JianxiaHomeStateTest, WaitFindsTheLetterOfThisQuestion) {
  answer(kAsk, R"({"code":0,"data":{"request_id":"r1"}})");
  answer(kStatus,
         R"({"code":0,"data":{"latest_generated":{"question":"别的事","request_id":"old"},"pending":{}}})");
  JianxiaHomeState state(hooks(), &clock);
  state.question->setText(u(" 我的事 "));
  auto asking = state.ask();
  ASSERT_TRUE(waitForRequests(kAsk, 1));
  spinFor(30);
  EXPECT_TRUE(state.asking);
  EXPECT_EQ(requestsTo(kStatus), 0) << "the first poll waits 2.5 s";
  poll(state, 1);
  EXPECT_TRUE(opened.isEmpty()) << "a letter of another question is not this one";
  answer(
      kStatus,
      R"({"code":0,"data":{"latest_generated":{"question":"我的事 ","request_id":"mine"},"pending":null}})");
  poll(state, 2);
  waitFor(std::move(asking));
  EXPECT_EQ(opened, QStringList{u("mine")});
  EXPECT_EQ(successes, QStringList{u("笺匣写好了")});
  EXPECT_FALSE(state.asking);
  EXPECT_TRUE(state.note.isEmpty());
  EXPECT_EQ(bodiesTo(kStatus).at(0), (QJsonObject{{QStringLiteral("moru_id"), QStringLiteral("10001")}}));
  EXPECT_TRUE(shown.isEmpty()) << "no loading dialog";
  EXPECT_TRUE(waitForRequests(kList, 1)) << "closing the letter reloads the lists";
  settleLoads(state);
}

TEST_F(JianxiaHomeStateTest, WaitEndsAfterFourteenPollsOrWhenNothingIsWritten) {
  struct Case {
    const char* status;
    int polls;
  };
  const Case cases[] = {
      {R"({"code":0,"data":{"pending":{"request_id":"r1"}}})", 14},
      {R"({"code":0,"data":{"pending":null}})", 4},
      {R"({"code":0,"data":{"latest_generated":"","pending":null}})", 4},
      {R"({"code":500,"message":"x"})", 14},
  };
  for (const Case& c : cases) {
    server.clearRequests();
    answer(kAsk, R"({"code":0,"data":{}})");
    answer(kStatus, c.status);
    JianxiaHomeState state(hooks(), &clock);
    state.question->setText(u("我的事"));
    auto asking = state.ask();
    ASSERT_TRUE(waitForRequests(kAsk, 1));
    for (int n = 1; n <= c.polls; ++n) poll(state, n);
    waitFor(std::move(asking));
    clock.advance(std::chrono::seconds(30));
    spinFor(30);
    EXPECT_EQ(requestsTo(kStatus), c.polls) << c.status;
    EXPECT_FALSE(state.asking);
    EXPECT_EQ(state.note, u("这封还在写。写好会亮红点，也可以到「全部笺匣」里翻。"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(waitForRequests(kList, 1)) << "a reload shows a letter written meanwhile";
    settleLoads(state);
  }
}

TEST_F(JianxiaHomeStateTest, APlainTextLatestLetterIsItsId) {
  answer(kAsk, R"({"code":0,"data":{}})");
  answer(kStatus, R"({"code":0,"data":{"latest_generated":"lid-7"}})");
  JianxiaHomeState state(hooks(), &clock);
  state.question->setText(u("我的事"));
  auto asking = state.ask();
  ASSERT_TRUE(waitForRequests(kAsk, 1));
  poll(state, 1);
  waitFor(std::move(asking));
  EXPECT_EQ(opened, QStringList{u("lid-7")});
  settleLoads(state);
}

TEST_F(JianxiaHomeStateTest, TriggerOutcomes) {
  struct Case {
    const char* reply;
    const char* note;
    const char* success;
    const char* toast;
    const char* opened;
    const char* message;
  };
  const Case cases[] = {
      {R"({"code":0,"data":{"records":[{"message":"","title":"T","record_id":"c1"}]}})", "",
       "笺匣已经放在这儿了", "", "", ""},
      {R"({"code":0,"data":{"records":[{"message":"歇一会","request_id":"q1"}]}})", "", "笺匣已经放在这儿了",
       "", "", "歇一会"},
      {R"({"code":0,"data":{"mode":"ask_first","request_id":"q2","records":[]}})", "", "",
       "它想先问你几个问题", "q2", ""},
      {R"({"code":0,"data":{"mode":"ask_first","request_id":""}})", "时机还没到，先去忙", "", "", "", ""},
      {R"({"code":0,"data":{"signal":"今天写了很多"}})", "今天写了很多\n再等等，时机到了它主动来。", "", "",
       "", ""},
      {R"({"code":1,"message":"稍后再来"})", "稍后再来", "", "", "", ""},
  };
  for (const Case& c : cases) {
    messages.clear();
    successes.clear();
    opened.clear();
    server.clearRequests();
    answer(kTrigger, c.reply);
    JianxiaHomeState state(hooks(), &clock);
    state.note = u("旧的");
    waitFor(state.trigger());
    EXPECT_FALSE(state.triggering) << c.reply;
    EXPECT_FALSE(state.genTimerRunning());
    EXPECT_EQ(state.note, u(c.note)) << c.reply;
    EXPECT_EQ(successes.value(0), u(c.success)) << c.reply;
    EXPECT_EQ(messages.value(0), u(c.toast)) << c.reply;
    EXPECT_EQ(opened.value(0), u(c.opened)) << c.reply;
    EXPECT_EQ(state.resultMessage, u(c.message)) << c.reply;
    EXPECT_EQ(bodiesTo(kTrigger).at(0), (QJsonObject{{QStringLiteral("moru_id"), QStringLiteral("10001")},
                                                     {QStringLiteral("source"), QStringLiteral("desktop")}}));
    settleLoads(state);
  }
}

TEST_F(JianxiaHomeStateTest, OneRequestAtATimeAndTheModeSwitchStaysFree) {
  answer(kTrigger, R"({"code":0,"data":{"signal":"s"}})");
  holdNext(kTrigger);
  JianxiaHomeState state(hooks(), &clock);
  auto first = state.trigger();
  ASSERT_TRUE(waitForRequests(kTrigger, 1));
  EXPECT_TRUE(state.triggering);
  waitFor(state.trigger());
  state.question->setText(u("问一句"));
  waitFor(state.ask());
  state.setMode(0);
  EXPECT_EQ(state.mode, 0);
  EXPECT_TRUE(state.triggering) << "the steps stay until the request ends";
  release();
  waitFor(std::move(first));
  EXPECT_EQ(requestsTo(kTrigger), 1);
  EXPECT_EQ(requestsTo(kAsk), 0);
}

TEST_F(JianxiaHomeStateTest, GenerationStepsAndTheWaitingLine) {
  JianxiaHomeState state(hooks(), &clock);
  state.asking = true;
  state.startGenSteps();
  EXPECT_EQ(state.waitingLine(), u("它正在读你写下的这件事"));
  const int steps[] = {1, 2, 2, 2, 2, 2, 2};
  for (int i = 0; i < 7; ++i) {
    clock.advance(JianxiaHomeState::kGenStepEvery);
    EXPECT_EQ(state.genStep, steps[i]) << "tick " << i;
  }
  // 15.4 s have passed.
  EXPECT_EQ(state.waitingLine(), u("还在写（已等 15 秒）—— 通常很快，别关掉这张卡"));
  clock.advance(JianxiaHomeState::kGenStepEvery);
  EXPECT_EQ(state.waitingLine(), u("还在写（已等 17 秒）—— 通常很快，别关掉这张卡"));
  state.stopGenSteps();
  EXPECT_FALSE(state.genTimerRunning());
  EXPECT_EQ(state.genStep, 0);
  EXPECT_FALSE(state.genStartedAt);
  state.asking = false;
  state.triggering = true;
  state.startGenSteps();
  clock.advance(std::chrono::milliseconds(14999));
  EXPECT_EQ(state.waitingLine(), u("它在看你今天的痕迹"));
  state.stopGenSteps();
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(JianxiaHomeStateTest, OpeningALetterWithoutAnIdSaysSo) {
  JianxiaHomeState state(hooks(), &clock);
  waitFor(state.openDetail(QString()));
  EXPECT_EQ(messages, QStringList{u("这封笺匣还没有生成好")});
  EXPECT_TRUE(opened.isEmpty());
  waitFor(state.openDetail(u("r1")));
  EXPECT_EQ(opened, QStringList{u("r1")});
  EXPECT_TRUE(waitForRequests(kList, 1));
  settleLoads(state);
}

TEST_F(JianxiaHomeStateTest, RepliesAfterThePageWentAreDropped) {
  answer(kAsk, R"({"code":0,"data":{"message":"M"}})");
  holdNext(kAsk);
  auto* state = new JianxiaHomeState(hooks(), &clock);
  state->question->setText(u("我的事"));
  auto asking = state->ask();
  ASSERT_TRUE(waitForRequests(kAsk, 1));
  delete state;
  release();
  waitFor(std::move(asking));
  spinFor(30);
  EXPECT_EQ(requestsTo(kList), 0) << "nothing is reloaded for a page that is gone";
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(JianxiaHomeStateTest, SavingTheDaysTrace) {
  struct Case {
    const char* draft;
    std::optional<const char*> edited;
    const char* answer;
    int submits;
    const char* toast;
    const char* success;
  };
  const Case cases[] = {
      {"  ", "不会打开", "", 0, "还没记录到内容，先去干点活吧", ""},
      {"草稿", std::nullopt, "", 0, "", ""},
      {"草稿", "  123456789  ", "", 0, "", ""},
      {"草稿", " 1234567890 ", "d1", 1, "", "已存成一篇手记"},
      {"草稿", "今天写了好多代码，很累", "ok", 1, "", "已存成一篇手记"},
      {"草稿", "今天写了好多代码，很累", "", 1, "没存上，检查下网络再试", ""},
  };
  for (const Case& c : cases) {
    messages.clear();
    successes.clear();
    auto h = hooks();
    QStringList drafts, submitted;
    int after = 0;
    h.draftText = [&] { return u(c.draft); };
    h.editDigest = [&](QString draft) -> Task<std::optional<QString>> {
      drafts << draft;
      co_return c.edited ? std::optional<QString>(u(*c.edited)) : std::nullopt;
    };
    h.submitDiary = [&](QString content, QString tags, QString title) -> Task<QString> {
      submitted << content << tags << title;
      co_return u(c.answer);
    };
    h.afterDigestSaved = [&]() -> Task<> {
      ++after;
      throw std::runtime_error("upload failed");
      co_return;
    };
    JianxiaHomeState state(h, &clock);
    waitFor(state.digest());
    EXPECT_FALSE(state.digesting);
    EXPECT_EQ(submitted.size(), c.submits * 3) << c.edited.value_or("-");
    if (c.submits) {
      EXPECT_EQ(submitted[0], u(*c.edited).trimmed());
      EXPECT_EQ(submitted[1], u("无感记录"));
      EXPECT_EQ(submitted[2], u("电脑端轨迹 · 1 月 5 日"));
    }
    EXPECT_EQ(after, QString(u(c.success)).isEmpty() ? 0 : 1);
    EXPECT_EQ(messages.value(0), u(c.toast));
    EXPECT_EQ(successes.value(0), u(c.success)) << "a failed metric upload still counts as saved";
  }
}

}  // namespace
