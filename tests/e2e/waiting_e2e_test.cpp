// What waits to be sent survives the end of the session on the real program against the
// stand-in: copied texts waiting in the silent-settle batch when the display server goes away
// under the program (a log-out or shutdown: the X11 backend ends the program at once) or when the
// program is killed outright. The next start of the user who copied them sends the batch, once;
// a start of another account never does. (A sign-out and another account's sign-in inside one
// run are driven by the account run, TwoUsersInOneRunKeepTheirOwnData.) A batch on its way when
// the program is killed (the stand-in holds the request) is saved once and never sent again.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <signal.h>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

const QString kSubmit = QStringLiteral("/diary_v2/submit");

class WaitingEndToEnd : public DeskEndToEnd {
protected:
  void TearDown() override {
    for (QProcess* p : {owner.get(), xserver.get()}) {
      if (!p || p->state() == QProcess::NotRunning) continue;
      p->kill();
      p->waitForFinished(5000);
    }
    DeskEndToEnd::TearDown();
  }

  // An X server of the test's own, which it can end under the program; its display name.
  QString startOwnDisplay() {
    xserver = std::make_unique<QProcess>();
    xserver->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xserver->waitForStarted(5000)) return {};
    QByteArray number;
    waitUntil(
        [&] {
          number += xserver->readAllStandardOutput();
          return number.contains('\n');
        },
        20000);
    const QString display = QString::fromLatin1(number).trimmed();
    return display.isEmpty() ? QString() : QLatin1Char(':') + display;
  }

  std::unique_ptr<QProcess> launchOn(const QString& display) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(home.path());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(QStringLiteral(HALVO_DESK_PATH), {});
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
  }

  // The clipboard of `display`, served by the helper program.
  bool startClipboardOwner(const QString& display) {
    owner = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    owner->setProcessEnvironment(env);
    owner->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    owner->start(QStringLiteral(HALVO_E2E_CLIPBOARD_OWNER), {});
    return owner->waitForStarted(5000);
  }

  // The helper makes `text` the clipboard's and says so.
  void ownerCopies(const QString& text) {
    owner->write(text.toUtf8() + '\n');
    waitUntil(
        [&] {
          ownerSaid += owner->readAllStandardOutput();
          const qsizetype at = ownerSaid.indexOf("set\n");
          if (at < 0) return false;
          ownerSaid.remove(0, at + 4);
          return true;
        },
        5000);
  }

  // What the program keeps on disk for the user, as text (empty when nothing): the settle
  // service's part, or another.
  QString keptFor(const QString& user, const char* part = "settle") const {
    return read(home.filePath(QStringLiteral(".local/share/HalvoSpace/waiting/") + user + QLatin1Char('/') +
                              QLatin1String(part) + QStringLiteral(".json")));
  }

  // Copies each text (through `copy`) and waits until the program has kept it in the user's own
  // file; only the first copy is made again when missed (the program's watch may not be on
  // yet). A text that never arrives there fails the run at once.
  [[nodiscard]] ::testing::AssertionResult copyAll(const QStringList& texts, const QString& user,
                                                   const std::function<void(const QString&)>& copy) {
    bool first = true;
    for (const QString& text : texts) {
      bool kept = false;
      for (int attempt = 0; attempt < (first ? 2 : 1) && !kept; ++attempt) {
        copy(text);
        kept = waitUntil([&] { return keptFor(user).contains(text); }, 5000);
      }
      first = false;
      if (!kept)
        return ::testing::AssertionFailure()
               << "the copy of \"" << text.toStdString() << "\" never reached " << user.toStdString()
               << "'s waiting file: " << programLogs();
    }
    return ::testing::AssertionSuccess();
  }

  // Each batch saved at the stand-in that carries any of `texts`: its user and content.
  std::vector<QJsonObject> batchesWith(const QStringList& texts) const {
    std::vector<QJsonObject> found;
    for (const QJsonObject& fields : fieldsSentTo(kSubmit)) {
      const QString content = fields.value(QStringLiteral("content")).toString();
      if (std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return content.contains(t); }))
        found.push_back(fields);
    }
    return found;
  }

  // The batch carrying `texts` arrived once, whole, for `user`.
  void expectOneBatchFor(const QStringList& texts, const QString& user) const {
    const std::vector<QJsonObject> batches = batchesWith(texts);
    ASSERT_EQ(batches.size(), 1u) << programLogs();
    EXPECT_EQ(batches[0].value(QStringLiteral("moru_id")).toVariant().toString(), user);
    const QString content = batches[0].value(QStringLiteral("content")).toString();
    for (const QString& t : texts) EXPECT_TRUE(content.contains(t)) << t.toStdString();
  }

  bool signedIn(qsizetype from) const {
    return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true"), from);
  }

  std::unique_ptr<QProcess> xserver, owner;
  QByteArray ownerSaid;
};

// The display server goes away under the program with three copied texts waiting (the program
// ends at once, before it can save anything); a start signed in as another account sends none
// of them, the next start of their own user sends them once, a start after that nothing more.
TEST_F(WaitingEndToEnd, TextsWaitingWhenTheDisplayWentAwayArriveOnceForTheirUser) {
  const QString otherAccount = QStringLiteral("bea@halvo.local");
  const QString otherPassword = QStringLiteral("beaKey42");
  const QString other = registerAccount(otherAccount, otherPassword);
  ASSERT_FALSE(other.isEmpty());

  const QString display = startOwnDisplay();
  ASSERT_FALSE(display.isEmpty()) << "no X server of our own";
  seedSignedIn(QJsonObject{{QStringLiteral("desktop_clipboard_watch"), true}});
  const qsizetype mark = read(crashLog()).size();
  desk = launchOn(display);
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 20000)) << programLogs();
  ASSERT_TRUE(startClipboardOwner(display));

  const QStringList texts{
      QStringLiteral("清晨的地铁上读完了一篇关于耐心的长文，很受触动"),
      QStringLiteral("下午和设计组讨论了新版首页的配色方案，定了暖色"),
      QStringLiteral("晚饭后沿着河边散步四十分钟，看到很多人在放风筝"),
  };
  ASSERT_TRUE(copyAll(texts, moruId, [&](const QString& text) { ownerCopies(text); }));
  ASSERT_EQ(requestsTo(kSubmit), 0) << "three texts make no batch yet";

  // The display server ends, as at a log-out: the program goes with it.
  xserver->terminate();
  ASSERT_TRUE(xserver->waitForFinished(10000));
  ASSERT_TRUE(desk->waitForFinished(15000)) << "the program outlived its display";
  EXPECT_EQ(requestsTo(kSubmit), 0) << "nothing could be sent on the way out";

  // The next start, on the test's display, is another account's (registered at the stand-in and
  // signed in): nothing of the first account's goes out under it.
  std::optional<Shown> w = startSignedIn(QJsonObject{{QStringLiteral("moru_id"), other}});
  ASSERT_TRUE(w) << programLogs();
  pause(1500);  // anything a start-up or a late timer still sends
  EXPECT_TRUE(batchesWith(texts).empty()) << "the first account's texts went out under another";
  keep(shot(w->rect), "e2e_waiting_display_gone_other_user");
  endProgram();

  // The first account's next start: the batch arrives, once, for it.
  w = startSignedIn();
  ASSERT_TRUE(w) << programLogs();
  ASSERT_TRUE(waitUntil([&] { return !batchesWith(texts).empty(); }, 20000))
      << "the batch never came: " << programLogs();
  ASSERT_NO_FATAL_FAILURE(expectOneBatchFor(texts, moruId));

  // A start after that finds nothing more to send.
  endProgram();
  w = startSignedIn();
  ASSERT_TRUE(w) << programLogs();
  pause(1500);
  ASSERT_NO_FATAL_FAILURE(expectOneBatchFor(texts, moruId));
}

// The program is killed outright (no handler runs) with three copied texts waiting: the next
// start sends them once for their user, and a start after that sends nothing more.
TEST_F(WaitingEndToEnd, TextsWaitingWhenTheProgramWasKilledArriveOnceForTheirUser) {
  std::optional<Shown> w = startSignedIn(QJsonObject{{QStringLiteral("desktop_clipboard_watch"), true}});
  ASSERT_TRUE(w) << programLogs();
  const QStringList mine{
      QStringLiteral("给妈妈打电话聊到老家院子里的柿子树今年结得特别多"),
      QStringLiteral("整理书架时翻出大学时写的诗，字迹青涩却很真诚"),
      QStringLiteral("周末计划去郊外爬山，记得带上相机和足够的饮用水"),
  };
  ASSERT_TRUE(copyAll(mine, moruId, [](const QString& text) { QGuiApplication::clipboard()->setText(text); }));
  ASSERT_EQ(requestsTo(kSubmit), 0) << "three texts make no batch yet";

  ASSERT_EQ(::kill(static_cast<pid_t>(desk->processId()), SIGKILL), 0);
  ASSERT_TRUE(desk->waitForFinished(10000));

  desk = launch();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << programLogs();
  ASSERT_TRUE(waitUntil([&] { return !batchesWith(mine).empty(); }, 20000)) << "no batch: " << programLogs();
  ASSERT_NO_FATAL_FAILURE(expectOneBatchFor(mine, moruId));

  // Ended the ordinary way and started again: nothing more goes out.
  endProgram();
  const qsizetype mark = read(crashLog()).size();
  desk = launch();
  ASSERT_TRUE(waitShown(desk.get(), kFull)) << programLogs();
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 15000));
  pause(1500);  // anything a late timer still sends
  keep(shot(w->rect), "e2e_waiting_killed_started_again");
  ASSERT_NO_FATAL_FAILURE(expectOneBatchFor(mine, moruId));
}

// A waiting file is read back like any outside input: a pending picture it names is taken up
// only when it is our own capture inside the captures folder. A waiting file naming another
// file of the user's (a text of secrets) never sends it to recognition; the capture beside it
// is recognised, and the other item leaves the file.
TEST_F(WaitingEndToEnd, AWaitingPictureOutsideTheCapturesIsNeverUploaded) {
  seedSignedIn();
  const QString secrets = home.filePath(QStringLiteral("secrets.txt"));
  {
    QFile f(secrets);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("password=hunter2\n");
  }
  const QString captures = home.filePath(QStringLiteral(".local/share/HalvoSpace/captures"));
  ASSERT_TRUE(QDir().mkpath(captures));
  const QString own = captures + QStringLiteral("/cap_20261217_090000.png");
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(0x4a, 0x7a, 0xb0));
  ASSERT_TRUE(picture.save(own));
  const auto item = [](const char* key, const QString& path, double at) {
    return QJsonObject{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("kind"), QStringLiteral("image")},
                       {QStringLiteral("createdAt"), at}, {QStringLiteral("ready"), false},
                       {QStringLiteral("imagePath"), path}};
  };
  const QString waiting = home.filePath(QStringLiteral(".local/share/HalvoSpace/waiting/") + moruId);
  ASSERT_TRUE(QDir().mkpath(waiting));
  {
    QFile f(waiting + QStringLiteral("/pending.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QJsonArray items{item("own", own, 1765962060000.0), item("theirs", secrets, 1765962000000.0)};
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("user"), moruId}, {QStringLiteral("items"), items}}).toJson());
  }
  desk = launch();
  ASSERT_TRUE(waitShown(desk.get(), kFull)) << programLogs();
  const QString draft = QStringLiteral("/diary_v2/screenshot/draft");
  ASSERT_TRUE(waitUntil([&] { return requestsTo(draft) >= 1; }, 20000)) << "the capture was not recognised: " << programLogs();
  ASSERT_TRUE(waitUntil([&] { return !read(waiting + QStringLiteral("/pending.json")).contains(QStringLiteral("secrets.txt")); },
                        10000))
      << "the item naming a file outside the captures stayed waiting: " << programLogs();
  EXPECT_EQ(requestsTo(draft), 1) << "a file outside the captures went to recognition: "
                                  << read(requestLog()).toStdString();
  const QByteArray secret = QByteArray("password=hunter2\n").toBase64();
  EXPECT_FALSE(read(requestLog()).toUtf8().contains(secret));
}

// The sixth copied text sends the batch; the stand-in holds that request while the program is
// killed outright, with the batch marked as on its way in its file. The stand-in then saves it.
// The next start does not send it again (it may have been saved, so the user decides): the
// batch is in the diary once, and offered in the program's queue.
TEST_F(WaitingEndToEnd, ABatchOnItsWayWhenTheProgramWasKilledIsNeverSentAgain) {
  std::optional<Shown> w = startSignedIn(QJsonObject{{QStringLiteral("desktop_clipboard_watch"), true}});
  ASSERT_TRUE(w) << programLogs();
  standinPost(QStringLiteral("/_standin/faults"),
              QJsonObject{{QStringLiteral("path"), kSubmit}, {QStringLiteral("hold_ms"), 6000}});
  const QStringList six{
      QStringLiteral("早上在楼下的面包店买到了刚出炉的全麦面包"), QStringLiteral("午休时读了几页关于城市规划历史的书"),
      QStringLiteral("下午的评审会上大家对新方案提了很多好建议"), QStringLiteral("傍晚骑车去菜市场买了排骨和新鲜的青菜"),
      QStringLiteral("晚上陪孩子拼完了那套一千片的星空拼图"),     QStringLiteral("睡前整理了这周的账单，发现外卖花得有点多"),
  };
  ASSERT_TRUE(copyAll(six.mid(0, 5), moruId, [](const QString& text) { QGuiApplication::clipboard()->setText(text); }));
  QGuiApplication::clipboard()->setText(six.last());
  ASSERT_TRUE(waitUntil([&] { return keptFor(moruId).contains(QStringLiteral("\"sending\"")); }, 10000))
      << "the batch was never marked as on its way: " << keptFor(moruId).toStdString() << programLogs();
  // The stand-in has the request (it says so when it starts holding it).
  ASSERT_TRUE(waitUntil([&] { return read(requestLog()).contains(QStringLiteral("\"event\":\"held\"")); }, 10000))
      << "the batch never reached the stand-in: " << programLogs();

  ASSERT_EQ(::kill(static_cast<pid_t>(desk->processId()), SIGKILL), 0);
  ASSERT_TRUE(desk->waitForFinished(10000));
  // The held request is saved after all.
  ASSERT_TRUE(waitUntil([&] { return !batchesWith(six).empty(); }, 20000)) << "the held batch was not saved";
  ASSERT_NO_FATAL_FAILURE(expectOneBatchFor(six, moruId));

  const qsizetype mark = read(crashLog()).size();
  desk = launch();
  ASSERT_TRUE(waitShown(desk.get(), kFull)) << programLogs();
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 15000));
  // Handed on for the user to decide, not sent.
  ASSERT_TRUE(waitUntil([&] { return keptFor(moruId, "pending").contains(six.first()); }, 10000))
      << "the batch is not offered: " << keptFor(moruId, "pending").toStdString() << programLogs();
  pause(1500);  // anything a start-up or a late timer still sends
  EXPECT_FALSE(keptFor(moruId).contains(six.first())) << "the batch still waits to be sent";
  ASSERT_NO_FATAL_FAILURE(expectOneBatchFor(six, moruId));
}

}  // namespace
