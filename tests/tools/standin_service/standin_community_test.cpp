// The community, letter and capture-sheet states against the stand-in started as its own
// process, signed in as the demo account: the seeded posts with the pinned one first and a read
// mark the detail then reports; a letter added through the admin path, counted, read and
// recounted; a capture recognised, saved into the diary and removed from the captures folder.
#include "standin_session.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/feature/community/community_state.h"
#include "features/feature/letters/messages_state.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"
#include "widgets/capture_sheet_state.h"
#include "widgets/screen_shots.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::feature;
using namespace halvo::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class StandinCommunityTest : public StandinSession {
protected:
  reflection::PageHooks hooks() {
    reflection::PageHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return auth.moruId(); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    return h;
  }

  QStringList pageToasts;
};

TEST_F(StandinCommunityTest, PostsComePinnedFirstAndAnUnfoldedPostIsMarkedRead) {
  CommunityPageState list(hooks());
  waitFor(list.load());
  ASSERT_GE(list.posts.size(), 2);
  EXPECT_TRUE(list.posts[0].pinned);
  EXPECT_FALSE(list.posts[1].pinned);
  const Post second = list.posts[1];
  list.toggle(second);
  ASSERT_TRUE(spinUntil([&] {
    for (const QJsonObject& line : standin.logLines())
      if (line.value(QStringLiteral("path")).toString() == QStringLiteral("/community/mark_read"))
        return true;
    return false;
  }));

  CommunityDetailPageState detail(second.id, hooks());
  waitFor(detail.load());
  EXPECT_EQ(detail.title, second.title);
  EXPECT_FALSE(detail.content.isEmpty());
  EXPECT_EQ(detail.author, u("禾沃空间"));
  const QJsonObject reply =
      waitFor(api.getCommunityPostDetail(second.id, auth.moruId())).value(QStringLiteral("data")).toObject();
  EXPECT_TRUE(reply.value(QStringLiteral("post")).toObject().value(QStringLiteral("is_read")).toBool());
  EXPECT_TRUE(pageToasts.isEmpty());
}

TEST_F(StandinCommunityTest, ALetterIsCountedReadAndRecounted) {
  QJsonObject letter{{"moru_id", auth.moruId()}, {"title", u("1.2.2 版本已发布")}, {"content", u("去看看")}};
  waitFor(client.post(QStringLiteral("/_standin/messages"), letter, {}));
  MessagesPageState page(hooks());
  waitFor(page.load());
  ASSERT_EQ(page.items.size(), 1);
  EXPECT_EQ(page.unread, 1);
  EXPECT_EQ(page.items[0].title, u("1.2.2 版本已发布"));
  waitFor(page.read(page.items[0]));
  EXPECT_TRUE(page.items[0].isRead);
  EXPECT_EQ(page.unread, 0);
  MessagesPageState again(hooks());
  waitFor(again.load());
  EXPECT_EQ(again.unread, 0);
  EXPECT_TRUE(again.items[0].isRead);
}

TEST_F(StandinCommunityTest, ACaptureBecomesADiaryEntryAndLeavesTheCapturesFolder) {
  const QString captures = dir.filePath(QStringLiteral("captures"));
  ASSERT_TRUE(QDir().mkpath(captures));
  const QString picture = QDir(captures).filePath(QStringLiteral("cap_20250610_082000.jpg"));
  QImage img(64, 40, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  ASSERT_TRUE(img.save(picture, "JPEG"));

  ScreenCaptureSheetState::Hooks h;
  h.api = [this] { return &api; };
  h.moruId = [this] { return auth.moruId(); };
  h.toast = [this](const QString& t) { pageToasts << t; };
  h.isSystemCapture = [captures](const QString& p) { return diary::isSystemCapture(p, captures); };
  int done = 0;
  ScreenCaptureSheetState sheet(
      picture, [&done] { ++done; }, false, false, h, &clock);
  waitFor(sheet.recognize());
  ASSERT_TRUE(sheet.failMsg.isEmpty()) << sheet.failMsg.toStdString();
  ASSERT_FALSE(sheet.draftId.isEmpty());
  ASSERT_GE(sheet.textCtrl->text().size(), 10);
  sheet.textCtrl->setText(sheet.textCtrl->text() + u("，顺手记下来。"));
  sheet.userTyped();
  waitFor(sheet.save());
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(QFile::exists(picture));
  EXPECT_TRUE(pageToasts.contains(u("已存进手记")));

  const QJsonObject list = waitFor(api.getDiaryList(auth.moruId(), 1, 10));
  const QJsonArray entries =
      list.value(QStringLiteral("data")).toObject().value(QStringLiteral("diaries")).toArray();
  ASSERT_FALSE(entries.isEmpty());
  EXPECT_TRUE(
      entries[0].toObject().value(QStringLiteral("content")).toString().endsWith(u("，顺手记下来。")));
}

}  // namespace
