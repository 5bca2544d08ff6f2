// The start-up wiring of the awareness services against the real controller, the real session and
// the real screen service over a loopback server (with a scripted host): every service reaches the
// controller; a copied text goes to the open topic and the settle queue only while someone is
// signed in; and no store carries one user's day into the next user's session, nor sends it under
// another user's number.
#include "desktop/services/awareness_services.h"

#include <QImage>
#include <QSet>

#include "../controller_fixture.h"
#include "desktop/channel_read.h"
#include "desktop/services/application_watch_service.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/desktop_context_digest.h"
#include "desktop/services/screen_recognition_service.h"
#include "desktop/services/silent_settle_service.h"
#include "desktop/services/topic_service.h"
#include "features/todo/todo_ext.h"

using namespace halvo;
using namespace halvo::test;
using channel::Map;
using todo::TodoExt;
using todo::TodoExtStore;
using todo::TodoStep;

namespace {

class AwarenessServicesTest : public ControllerFixture {
protected:
  // The signed-in user copies a text with the clipboard watch on.
  void copy(const QString& text) {
    waitFor(settings.setClipboardWatch(true));
    rig.host.event("onClipboard", Map{{"text", toChannel(text)}});
    drainEvents();
  }
  AwarenessServices start() {
    AwarenessInputs in{&rig.bridge,
                       &settings,
                       &storage,
                       &api,
                       &auth,
                       &controller,
                       &recognition,
                       &bus,
                       &clock,
                       &holder,
                       dir.filePath("local/awareness_topics.json")};
    return waitFor(startAwarenessServices(in));
  }
  // Every request the service received to `path`, as (user number, body).
  std::vector<std::pair<QString, QJsonObject>> sent(const std::string& path) const {
    std::vector<std::pair<QString, QJsonObject>> out;
    for (const auto& r : server.requests()) {
      if (r.path != path) continue;
      const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
      out.emplace_back(body.value("moru_id").toString(), body);
    }
    return out;
  }

  // One digest round on top of any the five-minute timer started meanwhile.
  void digestNow(DesktopContextDigest* digest) {
    ASSERT_TRUE(spinUntil([&] { return !digest->busy(); }));
    waitFor(digest->flush());
    ASSERT_TRUE(spinUntil([&] { return !digest->busy(); }));
  }

  ScreenRecognitionService recognition{&api, &auth, &clock};
  QObject holder;  // owns the services; gone before the controller
};

TEST_F(AwarenessServicesTest, StartUpWiresEveryServiceIntoTheController) {
  boot();
  waitFor(settings.setContextWatch(true));
  waitFor(settings.setSilentSettle(true));
  signOut();
  const AwarenessServices s = start();
  EXPECT_EQ(controller.context(), s.context);
  EXPECT_EQ(controller.topic(), s.topic);
  EXPECT_EQ(controller.watch(), s.watch);
  EXPECT_EQ(controller.settle(), s.settle);
  EXPECT_EQ(rig.host.count("setContextWatch"), 1);
  EXPECT_FALSE(s.watch->running()) << "no watched application takes screenshots";

  // Copied while nobody is signed in: it belongs to no account, so nobody gets it later.
  copy("签出时复制的一段私人文字，不属于任何人");
  EXPECT_EQ(controller.settleCount(), 0);
  EXPECT_TRUE(s.topic->materials().isEmpty());

  // A topic is an account's own (one made while signed out would be nobody's).
  signIn("u1");
  const Topic topic = waitFor(s.topic->createTopic("周报", "", {}, {}));
  EXPECT_TRUE(s.topic->materialsFor(topic.id).isEmpty());
  copy("明天上午十点和产品组开会讨论新版本");
  EXPECT_EQ(s.topic->materialsFor(topic.id).size(), 1);
  EXPECT_EQ(controller.settleCount(), 1);
  const int diary = bus.diaryRevision();
  waitFor(controller.settleNow());
  const auto saved = sent("/diary_v2/submit");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, "u1");
  EXPECT_EQ(saved[0].second.value("tags").toString(), QStringLiteral("自动记录,静默沉淀"));
  EXPECT_TRUE(saved[0].second.value("content").toString().endsWith(
      QStringLiteral("明天上午十点和产品组开会讨论新版本")));
  EXPECT_FALSE(saved[0].second.value("content").toString().contains(QStringLiteral("签出时复制")));
  EXPECT_EQ(bus.diaryRevision(), diary + 1);
  EXPECT_EQ(controller.settleCount(), 0);
}

TEST_F(AwarenessServicesTest, NothingOfOneUserReachesTheNext) {
  boot();
  waitFor(settings.setContextWatch(true));
  waitFor(settings.setContextTitle(true));
  waitFor(controller.setClipboardWatch(true));
  const AwarenessServices s = start();
  const Topic topic = waitFor(s.topic->createTopic("周报", "", {}, {}));

  // User 1 fills every store: today's trace, the digest's record of what it sent, the topic's
  // materials, the settle batch and the pending captures.
  foreground("winword.exe", "u1 的私人文档.docx");
  clock.advance(std::chrono::minutes(30));
  foreground("chrome.exe", "u1 的网页");
  digestNow(s.digest);
  ASSERT_FALSE(sent("/context/hub/metric/add").empty());
  waitFor(settings.setSilentSettle(true));
  copy("u1 复制的第一段私人文字，足够长");
  waitFor(settings.setSilentSettle(false));
  copy("u1 复制的第二段私人文字，等着确认");
  ASSERT_EQ(controller.settleCount(), 1);
  ASSERT_TRUE(controller.hasPending());
  ASSERT_EQ(s.topic->materialsFor(topic.id).size(), 2);
  ASSERT_FALSE(s.context->samples().isEmpty());
  ASSERT_FALSE(s.context->draftText().isEmpty());
  TodoExt steps;
  steps.steps.append(TodoStep{QStringLiteral("u1 的私人步骤"), false});
  waitFor(TodoExtStore(&storage, auth.moruId()).save(QStringLiteral("t1"), steps));

  signOut();
  signIn("u2");

  EXPECT_EQ(controller.settleCount(), 0);
  EXPECT_FALSE(controller.hasPending());
  EXPECT_TRUE(s.topic->materialsFor(topic.id).isEmpty());
  // The topic itself (its name and goal are the user's own words) is user 1's alone.
  EXPECT_TRUE(s.topic->topics().isEmpty());
  EXPECT_FALSE(s.topic->activeTopic());
  EXPECT_TRUE(s.context->samples().isEmpty());
  EXPECT_FALSE(s.context->draftText().contains("u1"));
  TodoExtStore todoExtras(&storage, auth.moruId());
  todoExtras.load();
  EXPECT_TRUE(todoExtras.ids().isEmpty());
  // User 1's consent to being watched is not user 2's: nothing is watched until user 2 agrees.
  EXPECT_FALSE(settings.contextWatch());
  EXPECT_FALSE(settings.clipboardWatch());
  foreground("winword.exe", "u2 的文档.docx");
  EXPECT_TRUE(s.context->samples().isEmpty());
  EXPECT_TRUE(s.context->currentApp().isEmpty());
  EXPECT_FALSE(rig.host.last("setClipboardWatch")->argumentsMap()->find("value")->asBool());
  waitFor(controller.setContextWatch(true));
  waitFor(controller.setClipboardWatch(true));

  // User 2's own day is sent in full: nothing counts as sent because user 1 sent it.
  server.clearRequests();
  foreground("winword.exe", "u2 的文档.docx");
  clock.advance(std::chrono::minutes(30));
  foreground("chrome.exe", "u2 的网页");
  digestNow(s.digest);
  const auto metrics = sent("/context/hub/metric/add");
  QSet<QString> keys;
  for (const auto& [user, body] : metrics) {
    EXPECT_EQ(user, "u2");
    keys.insert(body.value("metric_key").toString());
  }
  for (const ContextMetric& m : s.digest->todayMetrics())
    EXPECT_TRUE(keys.contains(m.key)) << m.key.toStdString();
  waitFor(controller.settleNow());
  for (const auto& [user, body] : sent("/diary_v2/submit")) {
    EXPECT_EQ(user, "u2");
    EXPECT_FALSE(body.value("content").toString().contains("u1")) << "user 1's text sent under user 2";
  }
  // User 2's copies are gathered into no topic of user 1's; user 1 finds the topic again.
  copy("u2 复制的一段文字，也足够长了");
  signOut();
  signIn("u1");
  ASSERT_EQ(s.topic->topics().size(), 1);
  EXPECT_EQ(s.topic->topics()[0].name, "周报");
  EXPECT_EQ(s.topic->materialsFor(topic.id).size(), 2);
  signOut();
}

TEST_F(AwarenessServicesTest, TheScreenStandInKeepsTheRealServicesContract) {
  // The controller tests script drafts through a stand-in; it must refuse where the real service
  // refuses, or those tests pass where the program fails.
  recognition.setUploadAllowed([this] { return settings.screenAutoParse(); });
  server.setHandler([](const RecordedRequest& r) {
    if (r.path == "/login") return CannedResponse{200, R"({"code":0,"moru_id":"u1","user":{}})"};
    if (r.path == "/diary_v2/screenshot/draft")
      return CannedResponse{200, R"({"code":0,"data":{"draft_id":"dr1","status":"done",
          "draft_content":"今天读完了一整本书，很满足"}})"};
    return CannedResponse{200, R"({"code":0,"data":{}})"};
  });
  screen.draft = ScreenDraft{"dr1", "done", "", "今天读完了一整本书，很满足", "", "", {}};
  const QString picture = dir.filePath("shot.png");
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(picture));

  struct Case {
    const char* what;
    bool signedIn, uploads, drafted;
  } cases[] = {
      {"signed in, uploads on", true, true, true},
      {"uploads off", true, false, false},
      {"nobody signed in", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signedIn) {
      signIn("u1");
    } else {
      signOut();
    }
    waitFor(settings.setScreenAutoParse(c.uploads));
    server.clearRequests();
    for (DesktopScreenService* service :
         {static_cast<DesktopScreenService*>(&recognition), static_cast<DesktopScreenService*>(&screen)}) {
      const std::optional<ScreenDraft> draft = waitFor(service->createDraft("code.exe", picture, QString()));
      EXPECT_EQ(draft.has_value(), c.drafted) << (service == &screen ? "the stand-in" : "the real service");
    }
    EXPECT_EQ(sent("/diary_v2/screenshot/draft").size(), c.drafted ? 1u : 0u);
  }
}

TEST_F(AwarenessServicesTest, TheScreenStandInSavesOnlyWhereTheRealServiceSaves) {
  server.setHandler([](const RecordedRequest& r) {
    if (r.path == "/login") return CannedResponse{200, R"({"code":0,"moru_id":"u1","user":{}})"};
    return CannedResponse{200, R"({"code":0,"data":{"diary_id":"9"}})"};
  });
  struct Case {
    const char* what;
    bool signedIn;
    const char* text;
    bool saved;
  } cases[] = {
      {"signed in", true, "今天下午和朋友去公园散步", true},
      {"under ten characters", true, "  散步很开心  ", false},
      {"nobody signed in", false, "今天下午和朋友去公园散步", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signedIn) {
      signIn("u1");
    } else {
      signOut();
    }
    for (DesktopScreenService* service :
         {static_cast<DesktopScreenService*>(&recognition), static_cast<DesktopScreenService*>(&screen)}) {
      const char* who = service == &screen ? "the stand-in" : "the real service";
      const QString text = QString::fromUtf8(c.text);
      EXPECT_EQ(!waitFor(service->submitDirect(text, QString(), QString(), QString(), QString())).isEmpty(),
                c.saved)
          << who;
      EXPECT_EQ(!waitFor(service->submitInBackground(text, QString(), QString())).isEmpty(), c.saved) << who;
    }
  }
}

TEST_F(AwarenessServicesTest, ABatchTheServiceMayHaveSavedIsNotSentAgainAndStaysWithTheUser) {
  boot();
  waitFor(settings.setSilentSettle(true));
  QStringList toasts;
  client.onToast = [&](const QString& t) { toasts << t; };
  start();
  // The service saves the entry, but its answer breaks off on the way back.
  server.setHandler([](const RecordedRequest& r) {
    CannedResponse out{200, R"({"code":0,"data":{"diary_id":"77"}})"};
    if (r.path == "/diary_v2/submit") out.cutBodyAfter = 4;
    return out;
  });
  const QString text = QStringLiteral("明天上午十点和产品组开会讨论新版本");
  copy(text);
  waitFor(controller.settleNow());
  waitFor(controller.settleNow());
  EXPECT_EQ(sent("/diary_v2/submit").size(), 1u) << "sent again";
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(controller.settleCount(), 0);
  // The texts wait for the user, who decides whether the entry is missing.
  const QList<PendingCapture> kept = controller.pendingItems();
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].kind, PendingKind::Text);
  EXPECT_TRUE(kept[0].content.endsWith(text));
  EXPECT_EQ(kept[0].user, QStringLiteral("u1"));
}

}  // namespace
