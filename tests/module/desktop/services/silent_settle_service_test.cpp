#include "desktop/services/silent_settle_service.h"

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halvo;
using namespace std::chrono_literals;

namespace {

QDateTime at(int h, int m) { return QDateTime(QDate(2026, 3, 5), QTime(h, m)); }

class SilentSettleServiceTest : public ::testing::Test {
protected:
  SilentSettleServiceTest()
      : storage(dir.filePath("prefs.json")), settings(&storage, &clock), service(&settings, &clock) {
    storage.initSync();
    settings.load();
    service.submit = [this](SettleDraft draft) -> Task<QString> {
      drafts << draft;
      if (failWith) throw std::runtime_error("network");
      co_return answer;
    };
    service.onSaved = [this](int n) { saved << n; };
  }

  void offerMany(int n, const QString& app = QStringLiteral("Code.exe")) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(service.offer(QStringLiteral("第 %1 条有意义的摘录内容 item").arg(next++), app));
    }
  }

  QTemporaryDir dir;
  ManualClock clock{at(9, 5)};
  StorageService storage;
  DesktopSettings settings;
  SilentSettleService service;
  QList<SettleDraft> drafts;
  QList<int> saved;
  QString answer = QStringLiteral("d1");
  bool failWith = false;
  int next = 0;
};

TEST(SilentSettleCleanTest, NoiseAndKeptTexts) {
  struct Case {
    const char* what;
    QString text;
    std::optional<QString> expected;
  } cases[] = {
      {"too short", "好的好的谢谢", std::nullopt},
      {"courtesy removed, 你啦 left", "好的，谢谢你啦!", QStringLiteral("好的，谢谢你啦!")},
      {"only courtesy and punctuation", "好的，谢谢。收到！", std::nullopt},
      {"courtesy phrase whole, any case", "Thank You", std::nullopt},
      {"a date and time", "2026-03-05 09:30", std::nullopt},
      {"no letter, no ideograph", "!!!???...,,,", std::nullopt},
      {"tracking number", "SF1234567890ABCDEFGH", std::nullopt},
      {"tracking number with a space", "SF1234567890 ABCDEFGH", QStringLiteral("SF1234567890 ABCDEFGH")},
      {"81 characters is no token", QString(80, QChar(u'a')) + "1", QString(80, QChar(u'a')) + "1"},
      {"invisible marks and CR LF", QStringLiteral("\uFEFF第一行内容\u200B  \r\n\r\n  第二行内容\r第三行"),
       QStringLiteral("第一行内容\n  第二行内容\n第三行")},
      {"long text kept as it is", "明天上午十点和产品组开会讨论新版本",
       QStringLiteral("明天上午十点和产品组开会讨论新版本")},
  };
  for (const Case& c : cases) EXPECT_EQ(SilentSettleService::qualityClean(c.text), c.expected) << c.what;
}

TEST(SilentSettleCleanTest, DraftGroupsByApplicationInTimeOrderAndTitlesThePeriods) {
  const QList<SettleItem> items{
      {"third", at(10, 12), "Chrome.exe"},
      {"first", at(9, 5), "Code.exe"},
      {"line a\nline b", at(9, 40), "Code.exe"},
      {"no app", at(9, 41), ""},
  };
  const std::optional<SettleDraft> draft = SilentSettleService::buildDraft(items);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->content,
            QStringLiteral("○ Code.exe\n09:05  first\n09:40  line a\nline b\n09:41  no app\n\n"
                           "○ Chrome.exe\n10:12  third"));
  EXPECT_EQ(draft->title, QStringLiteral("3月5日上午的记录"));
  EXPECT_EQ(draft->tags, QStringLiteral("自动记录,静默沉淀"));
  EXPECT_EQ(draft->count, 4);
  EXPECT_FALSE(SilentSettleService::buildDraft({}));

  struct Title {
    QDateTime first, last;
    const char* expected;
  } titles[] = {
      {at(11, 58), at(12, 30), "3月5日中午的记录"},      {at(12, 58), at(13, 5), "3月5日中午到下午的记录"},
      {at(4, 59), at(5, 0), "3月5日凌晨到上午的记录"},   {at(23, 50), at(0, 10), "3月5日晚上到凌晨的记录"},
      {at(17, 59), at(18, 0), "3月5日下午到晚上的记录"},
  };
  for (const Title& t : titles)
    EXPECT_EQ(SilentSettleService::titleOf(t.first, t.last), QString::fromUtf8(t.expected));
}

TEST_F(SilentSettleServiceTest, OffersAreRefusedWhenOffNoiseOrNearDuplicates) {
  waitFor(settings.setSilentSettle(false));
  EXPECT_FALSE(service.offer("明天上午十点和产品组开会讨论新版本", "a.exe"));
  EXPECT_EQ(service.queueCount(), 0);
  waitFor(settings.setSilentSettle(true));

  const QString ninety = QString(90, QChar(u'文'));
  const QString fifty = QString(50, QChar(u'字'));
  ASSERT_TRUE(service.offer("hello world", "a.exe"));
  ASSERT_TRUE(service.offer(ninety, " b.exe "));
  ASSERT_TRUE(service.offer(fifty, ""));
  struct Case {
    const char* what;
    QString text;
    bool taken;
  } cases[] = {
      {"normalises to helloworld", "Hello, World!!", false},
      {"contains a queued 90 (0.9)", ninety + QString(10, QChar(u'多')), false},
      {"contains a queued 50 (0.5)", fifty + QString(50, QChar(u'长')), true},
      {"noise", "好的", false},
  };
  for (const Case& c : cases) EXPECT_EQ(service.offer(c.text, "a.exe"), c.taken) << c.what;
  EXPECT_EQ(service.queue().at(1).app, QStringLiteral("b.exe"));
  EXPECT_TRUE(drafts.isEmpty());
}

TEST_F(SilentSettleServiceTest, TheSixthItemSavesTheBatch) {
  offerMany(5);
  EXPECT_TRUE(drafts.isEmpty());
  offerMany(1);
  ASSERT_EQ(drafts.size(), 1);
  EXPECT_EQ(drafts[0].count, 6);
  EXPECT_EQ(saved, QList<int>{6});
  EXPECT_EQ(service.queueCount(), 0);
}

TEST_F(SilentSettleServiceTest, AFailedSaveGoesBackInFrontAndWaitsForTheDueCheck) {
  service.start();
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "submit throws" : "empty answer");
    answer.clear();
    failWith = throws;
    drafts.clear();
    const QString firstOfBatch = QStringLiteral("第 %1 条有意义的摘录内容 item").arg(next);
    offerMany(6);
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(service.queueCount(), 6);
    EXPECT_TRUE(service.retryPending());
    // Newer items queue behind the batch and do not start another attempt.
    offerMany(3, QStringLiteral("later.exe"));
    EXPECT_EQ(drafts.size(), 1);
    EXPECT_EQ(service.queue().first().text, firstOfBatch);
    EXPECT_EQ(service.queue().last().app, QStringLiteral("later.exe"));

    answer = QStringLiteral("ok");
    failWith = false;
    clock.advance(std::chrono::milliseconds(SilentSettleService::kCheckIntervalMs));
    ASSERT_EQ(drafts.size(), 2);
    EXPECT_EQ(drafts[1].count, 9);
    EXPECT_EQ(service.queueCount(), 0);
    EXPECT_FALSE(service.retryPending());
  }
  EXPECT_EQ(saved, (QList<int>{9, 9}));
}

TEST_F(SilentSettleServiceTest, ABatchWithoutAnAnswerIsHandedOnAndNeverSentAgain) {
  service.start();
  QList<SettleDraft> handed;
  service.onUnanswered = [&](SettleDraft d) { handed << d; };
  service.submit = [this](SettleDraft draft) -> Task<QString> {
    drafts << draft;
    if (drafts.size() == 1) throw SettleUnanswered("timed out");
    co_return answer;
  };
  offerMany(6);
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(handed[0].count, 6);
  EXPECT_EQ(service.queueCount(), 0);
  EXPECT_FALSE(service.retryPending());
  clock.advance(std::chrono::milliseconds(SilentSettleService::kCheckIntervalMs));
  EXPECT_EQ(drafts.size(), 1);
  // Later texts make a batch of their own.
  offerMany(6);
  ASSERT_EQ(drafts.size(), 2);
  EXPECT_EQ(drafts[1].count, 6);
  EXPECT_EQ(saved, QList<int>{6});
}

TEST_F(SilentSettleServiceTest, TheDueCheckWaitsTwentyMinutesFromTheOldestItem) {
  offerMany(2);
  clock.advance(19min);
  waitFor(service.flushIfDue());
  EXPECT_TRUE(drafts.isEmpty());
  clock.advance(1min);
  waitFor(service.flushIfDue());
  ASSERT_EQ(drafts.size(), 1);
  EXPECT_EQ(drafts[0].count, 2);
}

TEST_F(SilentSettleServiceTest, EveryBatchIsSavedOnlyForTheUserWhoCopiedIt) {
  QString user;
  service.currentUser = [&] { return user; };
  // Nobody signed in: a copy belongs to no account and is not taken.
  EXPECT_FALSE(service.offer(QStringLiteral("签出时复制的一段私人文字"), QString()));
  EXPECT_EQ(service.queueCount(), 0);

  user = QStringLiteral("u1");
  offerMany(3);
  user.clear();  // signed out: held, not sent
  waitFor(service.flush());
  EXPECT_TRUE(drafts.isEmpty());
  EXPECT_EQ(service.queueCount(), 3);
  user = QStringLiteral("u2");  // another user before the session change was announced
  waitFor(service.flush());
  EXPECT_TRUE(drafts.isEmpty()) << "user 1's texts sent under user 2";
  EXPECT_EQ(service.queueCount(), 0);

  // A save that fails after its user left does not come back for the next one.
  offerMany(2);
  service.submit = [&](SettleDraft draft) -> Task<QString> {
    drafts << draft;
    user = QStringLiteral("u3");  // signed out and in again while the request was out
    throw std::runtime_error("network");
    co_return QString();
  };
  waitFor(service.flush());
  ASSERT_EQ(drafts.size(), 1);
  EXPECT_EQ(drafts[0].user, QStringLiteral("u2"));
  EXPECT_EQ(service.queueCount(), 0);

  // The session change drops what the previous user left at once.
  service.submit = [this](SettleDraft draft) -> Task<QString> {
    drafts << draft;
    co_return answer;
  };
  offerMany(2);
  user = QStringLiteral("u4");
  service.userChanged();
  EXPECT_EQ(service.queueCount(), 0);
  offerMany(1);
  waitFor(service.flush());
  ASSERT_EQ(drafts.size(), 2);
  EXPECT_EQ(drafts[1].user, QStringLiteral("u4"));
  EXPECT_EQ(drafts[1].count, 1);
}

TEST_F(SilentSettleServiceTest, TheQueueKeepsTheNewestItemsUpToItsCap) {
  answer.clear();
  offerMany(SilentSettleService::kMaxQueue + 10);
  EXPECT_EQ(drafts.size(), 1) << "only the first full batch is tried at once";
  ASSERT_EQ(service.queueCount(), SilentSettleService::kMaxQueue);
  EXPECT_TRUE(service.queue().first().text.startsWith(QStringLiteral("第 10 条")));
}

}  // namespace
