// The start-up wiring of the awareness services against the real controller (with a scripted host
// and a recording screen service): every service reaches the controller, a copied text goes to
// the open topic and the settle queue, and the batch is saved only once someone is signed in.
#include "desktop/services/awareness_services.h"

#include "../controller_fixture.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "desktop/channel_read.h"
#include "desktop/services/application_watch_service.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/silent_settle_service.h"
#include "desktop/services/topic_service.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"

using namespace halvo;
using namespace halvo::test;
using channel::Map;

namespace {

class AwarenessServicesTest : public ControllerFixture {
protected:
  AwarenessServicesTest() {
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    server.setResponse({200, R"({"code":0,"moru_id":"u1","user":{}})"});
  }
  void copy(const QString& text) {
    rig.host.event("onClipboard", Map{{"text", toChannel(text)}});
    drainEvents();
  }

  LoopbackHttpServer server;
  ApiClient client{&storage};
  Api api{&client};
  AuthService auth{&storage, &api, nullptr, &clock};
  QObject holder;  // owns the services; gone before the controller
};

TEST_F(AwarenessServicesTest, StartUpWiresEveryServiceIntoTheController) {
  boot();
  waitFor(settings.setContextWatch(true));
  waitFor(settings.setSilentSettle(true));
  AwarenessInputs in{&rig.bridge,
                     &settings,
                     &storage,
                     &api,
                     &auth,
                     &controller,
                     &screen,
                     &bus,
                     &clock,
                     &holder,
                     dir.filePath("local/topic_materials.json")};
  const AwarenessServices s = waitFor(startAwarenessServices(in));
  EXPECT_EQ(controller.context(), s.context);
  EXPECT_EQ(controller.topic(), s.topic);
  EXPECT_EQ(controller.watch(), s.watch);
  EXPECT_EQ(controller.settle(), s.settle);
  EXPECT_EQ(rig.host.count("setContextWatch"), 1);
  EXPECT_FALSE(s.watch->running()) << "no watched application takes screenshots";

  waitFor(s.topic->createTopic("周报", "", {}, {}));
  copy("明天上午十点和产品组开会讨论新版本");
  EXPECT_EQ(s.topic->materials().size(), 1);
  EXPECT_EQ(controller.settleCount(), 1);
  waitFor(controller.settleNow());
  EXPECT_TRUE(screen.submits.empty()) << "signed out: the batch waits";
  EXPECT_EQ(controller.settleCount(), 1);

  waitFor([](AuthService& a) -> Task<> { co_await a.login(QStringLiteral("a"), QStringLiteral("b")); }(auth));
  const int diary = bus.diaryRevision();
  waitFor(controller.settleNow());
  ASSERT_EQ(screen.submits.size(), 1u);
  EXPECT_EQ(screen.submits[0].tags, QStringLiteral("自动记录,静默沉淀"));
  EXPECT_TRUE(screen.submits[0].content.endsWith(QStringLiteral("明天上午十点和产品组开会讨论新版本")));
  EXPECT_TRUE(screen.submits[0].mood.isEmpty());
  EXPECT_TRUE(screen.submits[0].imageUrl.isEmpty());
  EXPECT_EQ(bus.diaryRevision(), diary + 1);
  EXPECT_EQ(controller.settleCount(), 0);
}

}  // namespace
