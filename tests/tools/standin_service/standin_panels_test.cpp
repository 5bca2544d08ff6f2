// The desktop panels' calls against the stand-in started as its own process, signed in as the
// demo account, through the app's own services: a capture becomes a draft that is written after a
// few polls and confirmed once into the diary; a release announced with its package is found,
// downloaded and its digest checked; a package outside the stand-in's data folder is refused.
#include "standin_session.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/services/screen_recognition_service.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::test;
using namespace std::chrono_literals;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class StandinPanelsTest : public StandinSession {
protected:
  StandinPanelsTest() : screen(&api, &auth, &pollClock) {
    screen.setTitleMask([](const QString& title, const QString&) { return title; });
  }

  // The reply's code: 0 when taken, else the refusal's.
  int post(const QString& path, const QJsonObject& body) {
    ApiPostOptions options;
    options.silent = true;
    try {
      return waitFor(client.post(path, body, options)).value(QStringLiteral("code")).toInt();
    } catch (const ApiException& e) {
      return e.code().value_or(-1);
    }
  }

  QString writeCapture() {
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x6E, 0x8F));
    const QString path = dir.filePath(QStringLiteral("capture.png"));
    EXPECT_TRUE(image.save(path));
    return path;
  }

  // Polls on the test's clock until the draft is written or the service gives up.
  std::optional<ScreenDraft> poll(const QString& draftId) {
    auto task = screen.pollDraft(draftId);
    for (int round = 0; round < 30 && !task.isReady(); ++round) {
      if (!spinUntil([&] { return pollClock.activeTimers() > 0 || task.isReady(); })) break;
      if (task.isReady()) break;
      const qsizetype before = standin.rawLog().count('\n');
      pollClock.advance(2s);
      spinUntil([&] { return standin.rawLog().count('\n') > before || task.isReady(); });
    }
    return waitFor(std::move(task));
  }

  QJsonArray diaries() {
    const QJsonObject reply = waitFor(api.getDiaryList(auth.moruId(), 1, 20));
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("diaries")).toArray();
  }

  // The recognition's own clock: its only timer is the pause before each status poll.
  ManualClock pollClock{QDateTime::currentDateTime()};
  ScreenRecognitionService screen;
};

TEST_F(StandinPanelsTest, ACaptureBecomesADraftAfterPollsAndIsConfirmedIntoTheDiaryOnce) {
  post(QStringLiteral("/_standin/screenshot/script"), QJsonObject{{QStringLiteral("polls_until_ready"), 2}});
  const auto created =
      waitFor(screen.createDraft(QStringLiteral("notes.exe"), writeCapture(), u("河边散步的照片")));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->processing());
  EXPECT_FALSE(created->hasText());

  const auto draft = poll(created->draftId);
  ASSERT_TRUE(draft);
  EXPECT_FALSE(draft->processing());
  EXPECT_FALSE(draft->failed());
  EXPECT_TRUE(draft->content.contains(u("河边散步的照片"))) << draft->content.toStdString();
  EXPECT_FALSE(draft->mood.isEmpty());
  ASSERT_EQ(draft->imageUrls.size(), 1);

  // The capture is served back as it was sent; the log keeps its size, not its bytes.
  QFile sent(dir.filePath(QStringLiteral("capture.png")));
  ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
  QNetworkAccessManager net;
  QNetworkReply* image = net.get(QNetworkRequest(QUrl(draft->firstImageUrl())));
  ASSERT_TRUE(spinUntil([&] { return image->isFinished(); }));
  EXPECT_EQ(image->readAll(), sent.readAll());
  image->deleteLater();
  EXPECT_TRUE(standin.rawLog().contains("characters>"));
  EXPECT_FALSE(standin.rawLog().contains("base64"));

  waitFor(screen.feedback(QStringLiteral("edit"), draft->draftId, u("改过的字"), QString()));
  const QString text = u("下午在河边走了一圈，风很大，心里很安静。");
  const QString id = waitFor(
      screen.confirm(text, draft->draftId, draft->firstImageUrl(), draft->mood, draft->tags, draft->title));
  ASSERT_FALSE(id.isEmpty());
  EXPECT_NE(id, QStringLiteral("ok"));
  // A second confirmation of the same draft (a retry) files nothing new.
  EXPECT_EQ(waitFor(screen.confirm(text, draft->draftId, draft->firstImageUrl(), draft->mood, draft->tags,
                                   draft->title)),
            id);

  const QJsonArray list = diaries();
  ASSERT_EQ(list.size(), 1);
  const QJsonObject entry = list[0].toObject();
  EXPECT_EQ(entry.value(QStringLiteral("content")).toString(), text);
  EXPECT_EQ(entry.value(QStringLiteral("mood")).toString(), draft->mood);
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u("，")).toStdString();
}

TEST_F(StandinPanelsTest, FailedUnreadableAndForeignDraftsAreRefused) {
  // A scripted failure comes back as a failed draft.
  post(QStringLiteral("/_standin/screenshot/script"), QJsonObject{{QStringLiteral("fail"), true}});
  const auto failed = waitFor(screen.createDraft(QStringLiteral("x"), writeCapture(), QString()));
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->failed());

  struct Case {
    const char* path;
    QJsonObject body;
  };
  const QString user = auth.moruId();
  const Case cases[] = {
      {"/diary_v2/screenshot/draft",
       QJsonObject{{QStringLiteral("moru_id"), user},
                   {QStringLiteral("images"), QJsonArray{QStringLiteral("data:image/png;base64,AAAA")}}}},
      {"/diary_v2/screenshot/draft",
       QJsonObject{{QStringLiteral("moru_id"), user},
                   {QStringLiteral("images"), QJsonArray{QStringLiteral("file:///etc/passwd")}}}},
      {"/diary_v2/screenshot/draft", QJsonObject{{QStringLiteral("moru_id"), user}}},
      {"/diary_v2/screenshot/confirm", QJsonObject{{QStringLiteral("moru_id"), user},
                                                   {QStringLiteral("draft_id"), QStringLiteral("nope")},
                                                   {QStringLiteral("content"), u("这段内容足够十个字了吧")}}},
      {"/diary_v2/screenshot/feedback", QJsonObject{{QStringLiteral("moru_id"), user},
                                                    {QStringLiteral("draft_id"), QStringLiteral("nope")},
                                                    {QStringLiteral("action"), QStringLiteral("accept")}}},
      {"/diary_v2/screenshot/confirm", QJsonObject{{QStringLiteral("moru_id"), QStringLiteral("99999")},
                                                   {QStringLiteral("draft_id"), failed->draftId},
                                                   {QStringLiteral("content"), u("这段内容足够十个字了吧")}}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(post(QString::fromLatin1(c.path), c.body), 0) << c.path;
  }
  EXPECT_TRUE(diaries().isEmpty());
}

TEST_F(StandinPanelsTest, AnAnnouncedReleaseIsFoundDownloadedAndItsDigestChecked) {
  QByteArray bytes(300 * 1024, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 26);
  QFile package(dir.filePath(QStringLiteral("halvo-9.0.0.zip")));
  ASSERT_TRUE(package.open(QIODevice::WriteOnly));
  package.write(bytes);
  package.close();

  // No release yet: nothing offered.
  QTemporaryDir downloads;
  DesktopUpdateService update(&api, nullptr, &clock, downloads.path());
  EXPECT_FALSE(waitFor(update.check(QString())));

  // Packages outside the data folder are never served, nor through a link.
  ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), dir.filePath(QStringLiteral("link.zip"))));
  for (const QString& outside : {QStringLiteral("/etc/hostname"), QStringLiteral("../etc/hostname"),
                                 QStringLiteral("link.zip"), QStringLiteral("missing.zip")}) {
    EXPECT_NE(post(QStringLiteral("/_standin/desktop/release"),
                   QJsonObject{{QStringLiteral("version"), QStringLiteral("9.0.0")},
                               {QStringLiteral("file"), outside}}),
              0)
        << outside.toStdString();
  }

  post(QStringLiteral("/_standin/desktop/release"),
       QJsonObject{{QStringLiteral("version"), QStringLiteral("9.0.0")},
                   {QStringLiteral("file"), QStringLiteral("halvo-9.0.0.zip")},
                   {QStringLiteral("notes"), u("修好了一些问题")}});
  const auto info = waitFor(update.check(QString()));
  ASSERT_TRUE(info) << update.error().toStdString();
  EXPECT_EQ(info->version, QStringLiteral("9.0.0"));
  EXPECT_EQ(info->size, bytes.size());
  EXPECT_EQ(info->notes, u("修好了一些问题"));
  EXPECT_FALSE(info->mandatory);
  ASSERT_TRUE(waitFor(update.download())) << update.error().toStdString();
  QFile got(update.downloadedPath());
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
  EXPECT_EQ(got.readAll(), bytes);

  // A release whose announced digest is not its package's fails its check after the download.
  post(QStringLiteral("/_standin/desktop/release"),
       QJsonObject{{QStringLiteral("version"), QStringLiteral("9.0.1")},
                   {QStringLiteral("file"), QStringLiteral("halvo-9.0.0.zip")},
                   {QStringLiteral("sha256"), QString(64, QLatin1Char('a'))},
                   {QStringLiteral("mandatory"), true}});
  DesktopUpdateService again(&api, nullptr, &clock, downloads.path());
  const auto wrong = waitFor(again.check(QString()));
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(wrong->mandatory);
  EXPECT_FALSE(waitFor(again.download()));
  EXPECT_FALSE(again.error().isEmpty());
}

}  // namespace
