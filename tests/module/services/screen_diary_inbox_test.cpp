#include "services/screen_diary_inbox.h"
#include "services/floating_ball_service.h"

#include "core/async/task.h"

#include <gtest/gtest.h>

using halvo::FloatingBallService;
using halvo::ScreenDiaryInbox;

namespace {

class InboxTest : public ::testing::Test {
protected:
  InboxTest() {
    QObject::connect(&inbox, &ScreenDiaryInbox::changed, [this] { ++notified; });
  }
  ScreenDiaryInbox inbox;
  int notified = 0;
};

TEST_F(InboxTest, BatchModeOffersEveryFifthPush) {
  inbox.setMode(QStringLiteral("batch"));
  for (int i = 1; i <= 4; ++i) inbox.push(QStringLiteral("/c/%1.jpg").arg(i));
  EXPECT_FALSE(inbox.hasPending());
  EXPECT_EQ(inbox.queue().size(), 4);
  inbox.push(QStringLiteral("/c/5.jpg"));
  EXPECT_TRUE(inbox.hasPending());
  EXPECT_EQ(inbox.batchCount(), 0);
  EXPECT_EQ(inbox.path(), QStringLiteral("/c/1.jpg"));
}

TEST_F(InboxTest, ModeTextsAndSwitchingKeepsTheQueue) {
  for (const char* m : {"", "Batch", "each", "whatever"}) {
    inbox.setMode(QString::fromUtf8(m));
    EXPECT_EQ(inbox.mode(), QStringLiteral("each")) << m;
  }
  inbox.setMode(QStringLiteral("auto"));
  EXPECT_EQ(inbox.mode(), QStringLiteral("auto"));
  inbox.push(QStringLiteral("/a"));
  inbox.setMode(QStringLiteral("batch"));
  inbox.push(QStringLiteral("/b"));
  EXPECT_EQ(inbox.queue(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
  EXPECT_FALSE(inbox.hasPending());
  EXPECT_EQ(inbox.batchCount(), 1);
}

TEST_F(InboxTest, PushClearDropAndErrors) {
  inbox.push(QString());
  EXPECT_EQ(notified, 0);
  inbox.fail(QStringLiteral("悬浮球不可用"));
  inbox.push(QStringLiteral("/a"));
  EXPECT_FALSE(inbox.error().has_value());
  EXPECT_TRUE(inbox.hasPending());

  notified = 0;
  inbox.dropAt(QStringLiteral("/missing"));
  EXPECT_EQ(notified, 0);
  inbox.dropAt(QStringLiteral("/a"));
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(inbox.pending());

  inbox.clear();  // empty queue: still notifies
  EXPECT_EQ(notified, 2);
  EXPECT_FALSE(inbox.pending());
  EXPECT_FALSE(inbox.path().has_value());

  inbox.push(QStringLiteral("/x"));
  inbox.push(QStringLiteral("/y"));
  inbox.clear();
  EXPECT_EQ(inbox.queue(), QStringList{QStringLiteral("/y")});
  EXPECT_FALSE(inbox.hasPending()) << "further paths wait for the next push";
  inbox.clearAll();
  EXPECT_TRUE(inbox.queue().isEmpty());
}

TEST(FloatingBallServiceTest, InertAnswers) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(halvo::waitFor(FloatingBallService::isServiceEnabled()));
    EXPECT_FALSE(halvo::waitFor(FloatingBallService::consumePending()).has_value());
  }
  halvo::waitFor(FloatingBallService::show());
  halvo::waitFor(FloatingBallService::syncStyle(QStringLiteral("#D9A441"), true));
  EXPECT_NE(FloatingBallService::events(), nullptr);
}

}  // namespace
