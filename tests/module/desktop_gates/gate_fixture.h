// A window with the session on a loopback server, the app-wide messages attached and a
// manual clock: what the desktop's first screens need to run for real.
#pragma once

#include "../core/api_fixture.h"
#include "app/app_ui.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "design/dq.h"
#include "services/auth_service.h"
#include "support/app_ui_support.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include <memory>

namespace halvo::test {

// The JSON body a request carried.
inline QJsonObject bodyOf(const RecordedRequest& r) { return jsonOf(r.body); }

class GateFixture : public ApiFixture {
protected:
  GateFixture() : auth(&storage, &api, &credentials, &clock) {
    root = std::make_unique<QWidget>();
    root->resize(900, 760);
    new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), root.get());
    Provider::on(root.get())->provide<AuthService>(&auth);
    AppUi::attach(root.get());
    client.onToast = [this](const QString& t) {
      toasts << t;
      AppUi::toast(t);
    };
    root->show();
  }
  ~GateFixture() override {
    AppUi::attach(nullptr);
    root.reset();
    settleWidgets();
  }

  void routes(std::map<std::string, std::string> bodies) {
    server.setHandler([bodies](const RecordedRequest& r) {
      const auto it = bodies.find(r.path);
      return CannedResponse{200, it == bodies.end() ? R"({"code":0})" : it->second};
    });
  }
  std::vector<RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }

  ManualClock clock;
  AuthService auth;
  std::unique_ptr<QWidget> root;
};

}  // namespace halvo::test
