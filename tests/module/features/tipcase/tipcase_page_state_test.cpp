// The advice-letter page's state against a loopback server on a manual clock: asking and
// answering, the pending check's transitions, the poll schedule and its caps, the tap guard,
// loading, filters and opening letters.
#include "features/tipcase/tipcase_page_state.h"

#include "design/paper_field.h"
#include "tipcase_fixture.h"

#include <atomic>

using namespace halvo;
using namespace halvo::tipcase;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class TipcaseStateTest : public TipcaseFixture {
protected:
  TipcaseStateTest() {
    TipcasePageState::Hooks hooks;
    hooks.api = [this] { return &api; };
    hooks.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    hooks.toast = [this](const QString& t) { pageToasts << t; };
    hooks.success = [this](const QString& t) { successes << t; };
    hooks.openLetter = [this](QString requestId, QString recordId, QString title) -> Task<> {
      opened << QStringList{requestId, recordId, title};
      co_return;
    };
    state = std::make_unique<TipcasePageState>(hooks, &clock);
    answer(kList, R"({"code":0,"data":{"records":[]}})");
    answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  }

  void run(Task<> task) { waitFor(std::move(task)); }
  void pendingIs(const char* id, const char* status) {
    answer(kStatus, std::string(R"({"code":0,"data":{"pending":{"request_id":")") + id + R"(","status":")" +
                        status + R"(","question":"q"}}})");
  }
  // Moves the clock to the next poll and waits for its reply to be handled; returns the polls
  // that left in that time.
  int stepPoll(std::chrono::milliseconds by) {
    const int before = started(kDetail);
    clock.advance(by);
    const int sent = started(kDetail) - before;
    // The next poll is scheduled once this one's reply is handled; none after the last one,
    // whose end is every reply back and a few turns of the loop with nothing more sent.
    if (sent > 0) {
      int quiet = 0;
      int seen = startedAll();
      spinUntil(
          [&] {
            if (state->pollScheduled()) return true;
            if (finished() < startedAll() || startedAll() != seen) {
              seen = startedAll();
              quiet = 0;
              return false;
            }
            return ++quiet >= 4;
          },
          1500);
    }
    return sent;
  }

  std::unique_ptr<TipcasePageState> state;
  QStringList pageToasts;
  QStringList successes;
  QList<QStringList> opened;
};

TEST_F(TipcaseStateTest, AskRefusesShortQuestionsAndSendsTrimmedOnes) {
  state->questionField->setText(u("  一二三四  "));
  run(state->ask());
  EXPECT_EQ(pageToasts, QStringList{u("问题至少写 5 个字")});
  EXPECT_EQ(started(kAsk), 0);

  answer(kAsk, R"({"code":0,"data":{}})");
  state->questionField->setText(u(" 一二三四五 "));
  run(state->ask());
  ASSERT_EQ(bodiesTo(kAsk).size(), 1u);
  EXPECT_EQ(bodiesTo(kAsk)[0].value("question").toString(), u("一二三四五"));
  EXPECT_EQ(bodiesTo(kAsk)[0].value("topic").toString(), QString());
  EXPECT_EQ(pageToasts.last(), u("没递出去，再试一次"));
  EXPECT_EQ(state->questionField->text(), u(" 一二三四五 "));  // kept for another try
  EXPECT_FALSE(state->busy);

  storage.setString(QStringLiteral("moru_id"), QString());
  run(state->ask());
  EXPECT_EQ(pageToasts.last(), u("请先登录"));
}

TEST_F(TipcaseStateTest, QuestionsThenSkippedAnswersStartGeneration) {
  answer(kAsk,
         R"({"code":0,"data":{"request_id":"r1","questions":[{"question":" "},{"question":"为什么？"}]}})");
  pendingIs("r1", "asking");
  state->questionField->setText(u("我要怎么写简介"));
  run(state->ask());
  ASSERT_EQ(state->askQs.size(), 1);
  EXPECT_EQ(state->askMode, u("questions"));
  EXPECT_TRUE(state->askOpen);
  EXPECT_EQ(state->qIndex, 0);
  EXPECT_EQ(state->currentRequestId, u("r1"));
  EXPECT_TRUE(state->questionField->text().isEmpty());
  ASSERT_TRUE(state->pending);
  EXPECT_EQ(state->pending->status, u("asking"));
  EXPECT_EQ(state->pendingTitle(), u("还想问你两句"));

  pendingIs("r1", "generating");
  state->answerField->setText(u("随便"));
  run(state->answerNext(true));
  const auto sent = bodiesTo(kAnswer);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("request_id").toString(), u("r1"));
  EXPECT_TRUE(sent[0].value("answers").toArray().isEmpty());
  EXPECT_EQ(started(kCheck), 1);
  EXPECT_FALSE(state->askOpen);
  EXPECT_TRUE(state->askMode.isEmpty());
  EXPECT_EQ(state->pending->status, u("generating"));
  EXPECT_TRUE(state->tickerRunning());
  EXPECT_TRUE(state->pollScheduled());
}

TEST_F(TipcaseStateTest, AnswersAreSentAndAFailedSendReturnsToTheQuestions) {
  state->askQs = {AskQ{u("Q1"), u("")}, AskQ{u("Q2"), u("p")}};
  state->currentRequestId = u("r9");
  state->askMode = u("questions");
  state->answerField->setText(u(" A1 "));
  run(state->answerNext());
  EXPECT_EQ(state->qIndex, 1);
  answer(kAnswer, R"({"code":1,"message":"服务忙"})");
  state->answerField->setText(u("A2"));
  run(state->answerNext());
  const QJsonArray sent = bodiesTo(kAnswer).at(0).value("answers").toArray();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].toObject().value("question").toString(), u("Q1"));
  EXPECT_EQ(sent[0].toObject().value("answer").toString(), u("A1"));
  EXPECT_EQ(state->askMode, u("questions"));
  EXPECT_EQ(state->answers.size(), 2);  // kept for the next try
  EXPECT_EQ(pageToasts.last(), u("服务忙"));
  EXPECT_FALSE(state->busy);
  // The last question shows again with its answer, not an empty field; the next try sends
  // each answer once, the last one as it reads now (left as it was, changed, or skipped).
  EXPECT_EQ(state->qIndex, 1);
  EXPECT_EQ(state->answerField->text(), u("A2"));
  struct Retry {
    const char* field;
    bool skip;
    QStringList sent;
  };
  const Retry retries[] = {
      {"A2", false, {u("A1"), u("A2")}},
      {"A2 再想想", false, {u("A1"), u("A2 再想想")}},
      {"A2", true, {u("A1")}},
  };
  for (const Retry& r : retries) {
    state->answerField->setText(u(r.field));
    run(state->answerNext(r.skip));
    QStringList got;
    for (const QJsonValue& a : bodiesTo(kAnswer).back().value("answers").toArray())
      got << a.toObject().value("answer").toString();
    EXPECT_EQ(got, r.sent) << r.field;
    EXPECT_EQ(state->askMode, u("questions"));
    EXPECT_EQ(state->answerField->text(), r.skip ? QString() : u(r.field)) << r.field;
  }
  // A try that goes through sends each answer once.
  state->answerField->setText(u("A2"));
  run(state->answerNext());  // fails: "A2" back in the field
  answer(kAnswer, R"({"code":0,"data":{}})");
  run(state->answerNext());
  QStringList got;
  for (const QJsonValue& a : bodiesTo(kAnswer).back().value("answers").toArray())
    got << a.toObject().value("answer").toString();
  EXPECT_EQ(got, QStringList({u("A1"), u("A2")}));
  EXPECT_TRUE(state->answers.isEmpty());
}

TEST_F(TipcaseStateTest, PollScheduleAndLimit) {
  answer(kDetail, R"({"code":0,"data":{"status":"generating"}})");
  pendingIs("r1", "generating");
  run(state->refreshPending());
  ASSERT_TRUE(state->pollScheduled());
  for (int attempt = 0; attempt <= TipcasePageState::kLastAttempt; ++attempt) {
    const auto wait = attempt < 14 ? 1500ms : 3000ms;
    ASSERT_EQ(stepPoll(wait - 1ms), 0) << "attempt " << attempt << " came early";
    ASSERT_EQ(stepPoll(1ms), 1) << "attempt " << attempt;
  }
  EXPECT_EQ(started(kDetail), 81);
  EXPECT_FALSE(state->pollScheduled());
  clock.advance(10s);
  EXPECT_EQ(started(kDetail), 81);
  EXPECT_EQ(state->pendingLine(), u("写得久了点，还在继续…"));  // the ticker ran on
}

TEST_F(TipcaseStateTest, GeneratedAtAttemptFiveEndsTheRun) {
  answer(kDetail, R"({"code":0,"data":{"status":"generating"}})");
  pendingIs("r1", "generating");
  run(state->refreshPending());
  const int listsBefore = started(kList);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(stepPoll(1500ms), 1);
  answer(kDetail, R"({"code":0,"data":{"request":{"status":"generated"}}})");
  answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  EXPECT_EQ(stepPoll(1500ms), 1);
  ASSERT_TRUE(spinUntil([&] { return state->pending && state->pending->status == u("generated"); }));
  EXPECT_EQ(successes, QStringList{u("笺匣写好了")});
  EXPECT_EQ(started(kList) - listsBefore, 2);
  EXPECT_EQ(state->pending->question, u("q"));
  EXPECT_FALSE(state->tickerRunning());
  clock.advance(10s);
  EXPECT_EQ(started(kDetail), 6);
  EXPECT_EQ(state->pendingLine(), u("可以拆了"));
}

// A run that ends at its cap leaves the letter being written; the next pending check (a reload,
// a new ask) starts a fresh run, so a letter slower than one run is still announced.
TEST_F(TipcaseStateTest, EachPendingCheckStartsAFreshRun) {
  answer(kDetail, R"({"code":0,"data":{"status":"generating"}})");
  pendingIs("r1", "generating");
  run(state->refreshPending());
  for (int i = 0; i < 200 && state->pollScheduled(); ++i) stepPoll(3000ms);
  EXPECT_EQ(started(kDetail), TipcasePageState::kLastAttempt + 1);
  EXPECT_TRUE(successes.isEmpty());

  run(state->load(true, true));  // the pending check of a reload
  ASSERT_TRUE(state->pollScheduled());
  for (int i = 0; i < 10; ++i) ASSERT_EQ(stepPoll(1500ms), 1) << "attempt " << i << " of the new run";
  answer(kDetail, R"({"code":0,"data":{"status":"generated"}})");
  answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  EXPECT_EQ(stepPoll(3000ms), 1);
  ASSERT_TRUE(spinUntil([&] { return state->pending && state->pending->status == u("generated"); }));
  EXPECT_EQ(successes, QStringList{u("笺匣写好了")});
}

TEST_F(TipcaseStateTest, AskingDetailReopensTheCardAndTheRunGoesOn) {
  // The detail keeps saying "asking" while the page counts the request as being written: each
  // poll opens the ask card and the pending check carries the run on, so it still ends.
  answer(kDetail, R"({"code":0,"data":{"status":"asking"}})");
  pendingIs("r1", "generating");
  run(state->refreshPending());
  pendingIs("r1", "asking");
  int polls = 0;
  for (int i = 0; i < 200 && state->pollScheduled(); ++i) polls += stepPoll(3000ms);
  EXPECT_TRUE(state->askOpen);
  EXPECT_TRUE(state->askMode.isEmpty());
  EXPECT_EQ(state->currentRequestId, u("r1"));
  EXPECT_EQ(state->pending->status, u("generating"));  // never falls back to asking
  EXPECT_EQ(polls, TipcasePageState::kLastAttempt + 1);
  EXPECT_FALSE(state->pollScheduled());
}

TEST_F(TipcaseStateTest, PendingCheckTransitions) {
  answer(kDetail, R"({"code":0,"data":{"status":"generating"}})");
  pendingIs("r2", "ready");
  run(state->refreshPending());
  run(state->refreshPending());
  EXPECT_EQ(started(kCheck), 1);  // check once per request
  EXPECT_TRUE(state->tickerRunning());
  EXPECT_TRUE(state->pollScheduled());

  answer(kStatus, R"({"code":0,"data":{"pending":{"request_id":""}}})");
  run(state->refreshPending());
  EXPECT_FALSE(state->pending);
  EXPECT_TRUE(state->tickerRunning());  // an empty id changes nothing else

  answer(kStatus, R"({"code":0,"data":{}})");
  run(state->refreshPending());
  EXPECT_FALSE(state->tickerRunning());
  EXPECT_FALSE(state->pollScheduled());

  pendingIs("r3", "generated");
  const int lists = started(kList);
  const int checks = started(kStatus);
  run(state->refreshPending());
  EXPECT_EQ(started(kList) - lists, 2);
  EXPECT_EQ(started(kStatus) - checks, 1);  // the reload runs no second pending check
  EXPECT_EQ(state->pending->status, u("generated"));
}

TEST_F(TipcaseStateTest, TapGuardAfterSendingAnswers) {
  state->askQs = {AskQ{u("Q1"), u("")}};
  state->currentRequestId = u("r5");
  pendingIs("r5", "asking");
  answer(kAnswer, R"({"code":1,"message":"x"})");  // the card stays on the questions
  run(state->answerNext(true));
  state->pending = Pending{u("r5"), u("asking"), QString()};
  const int checks = started(kCheck);
  clock.advance(1199ms);
  state->openPending();
  EXPECT_EQ(started(kCheck), checks);
  clock.advance(1ms);
  answer(kCheck, R"({"code":0,"data":{"questions":[{"question":"再说说？"}]}})");
  state->openPending();
  ASSERT_TRUE(spinUntil([&] { return !state->busy; }));
  EXPECT_EQ(started(kCheck), checks + 1);
  EXPECT_EQ(state->askMode, u("questions"));
  EXPECT_EQ(state->askQs.first().question, u("再说说？"));
}

TEST_F(TipcaseStateTest, PendingLineByElapsedTime) {
  state->pending = Pending{u("r"), u("generating"), QString()};
  const std::pair<int, const char*> cases[] = {{0, "纸已铺开，正在写…"},     {3, "纸已铺开，正在写…"},
                                               {4, "正在把你的话理成三层…"}, {9, "正在把你的话理成三层…"},
                                               {10, "快落笔了，再等两秒…"},  {17, "快落笔了，再等两秒…"},
                                               {18, "写得久了点，还在继续…"}};
  for (const auto& [secs, line] : cases) {
    state->elapsed = secs;
    EXPECT_EQ(state->pendingLine(), u(line)) << secs;
  }
  EXPECT_TRUE(state->pendingSpinning());
  state->elapsed = 0;
  state->startElapsedTicker();
  clock.advance(12s);
  EXPECT_EQ(state->elapsed, 12);
  EXPECT_EQ(state->pendingSub(), u("你问的那件事，它正放在心上"));
}

TEST_F(TipcaseStateTest, LoadingFailuresAndFilters) {
  answer(kList, R"({"code":1,"message":"坏了"})");
  run(state->load());
  EXPECT_TRUE(state->loadError);
  EXPECT_FALSE(state->loading);

  // Letters only in the completed list, two groups sharing the seal letter G.
  answer(kList, R"({"code":0,"data":{"records":[
      {"id":"1","topic_category":"growth","status":"done","created_at":"2025-03-14"},
      {"id":"2","topic_category":"self_cognition","status":"done"},
      {"id":"3","topic_category":"work","status":"done"}]}})");
  run(state->load());
  EXPECT_FALSE(state->loadError);
  EXPECT_EQ(state->completed.size(), 3);
  EXPECT_EQ(state->listHeadline(), u("在手 6 封"));  // both lists answer the same here
  state->setLetter(u("G"));
  EXPECT_EQ(state->shownGroups->groups.size(), 2);
  EXPECT_EQ(state->listHeadline(), u("成长思考 · 4 封"));
  EXPECT_EQ(state->groupNameOfLetter(u("G")), u("成长思考"));
  state->setLetter(u("G"));
  EXPECT_TRUE(state->letterFilter.isEmpty());

  state->setLetter(u("W"));
  state->active.clear();
  state->rebuildGroups();
  state->setView(1);  // no "W" among the active letters: the filter drops
  EXPECT_TRUE(state->letterFilter.isEmpty());
  EXPECT_TRUE(state->shownGroups->isEmpty());
  EXPECT_EQ(state->listHeadline(), u("进行中 0 封"));
  state->clearFilters();
  EXPECT_EQ(state->view, 0);
  EXPECT_EQ(state->shownCount(), 3);
  state->setView(2);
  EXPECT_EQ(state->listHeadline(), u("已收好 3 封"));
}

TEST_F(TipcaseStateTest, AnOlderLoadAnsweringLastNeverReplacesANewerOne) {
  // The first load's two list requests are held; the reload after it is answered at once.
  ReplyGate gate;
  auto lists = std::make_shared<std::atomic<int>>(0);
  server.setHandler([lists, hold = gate.waiter()](const RecordedRequest& r) {
    if (r.path != kList) return CannedResponse{200, R"({"code":0,"data":{"pending":null}})"};
    if ((*lists)++ < 2) {
      hold();
      return CannedResponse{200, R"({"code":0,"data":{"records":[{"id":"old","status":"done"}]}})"};
    }
    return CannedResponse{200, R"({"code":0,"data":{"records":[{"id":"a","status":"done"},
        {"id":"b","status":"done"}]}})"};
  });
  Task<> older = state->load();
  ASSERT_TRUE(spinUntil([&] { return lists->load() >= 2; }));
  run(state->load());
  ASSERT_EQ(state->completed.size(), 2);
  gate.release();
  run(std::move(older));
  settle();
  EXPECT_EQ(state->completed.size(), 2);
  EXPECT_EQ(state->active.size(), 2);
  EXPECT_FALSE(state->loading);
}

TEST_F(TipcaseStateTest, RailLettersAreDistinctInGroupOrder) {
  QList<TipcasePageBag> letters;
  const char* cats[] = {"work", "finance", "emotion", "relationship", "growth",
                        "life", "self",    "meaning", "xeno"};
  int i = 0;
  for (const char* c : cats) {
    TipcasePageBag b;
    b.recordId = QString::number(i++);
    b.groupLabel = u(c);
    letters << b;
  }
  state->active = letters;
  state->rebuildGroups();
  EXPECT_EQ(state->indexLetters().size(), 9);  // the rail shows the first 8 of them
  EXPECT_EQ(state->indexLetters().first(), u("W"));
}

TEST_F(TipcaseStateTest, OpeningLetters) {
  TipcasePageBag positional;
  positional.recordId = u("3");
  positional.hasOwnId = false;
  run(state->open(positional));
  EXPECT_EQ(pageToasts, QStringList{u("这条笺匣还没有可查看的内容")});
  EXPECT_TRUE(opened.isEmpty());

  TipcasePageBag own;
  own.recordId = u("42");
  own.title = u("信");
  state->active = {positional, own};
  run(state->open(own));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], (QStringList{u("42"), u("42"), u("信")}));
  EXPECT_GE(started(kList), 2);  // silent reload on return

  run(state->openById(u("3")));  // a list position is no id
  EXPECT_EQ(opened.last(), (QStringList{u("3"), u(""), u("")}));
}

TEST_F(TipcaseStateTest, StartWithBlankAskSendsNothing) {
  run(state->start(QString(), u("   ")));
  EXPECT_EQ(started(kAsk), 0);
  EXPECT_FALSE(state->askOpen);
  run(state->start(u("r7"), QString()));
  EXPECT_EQ(opened.last().first(), u("r7"));
}

}  // namespace
