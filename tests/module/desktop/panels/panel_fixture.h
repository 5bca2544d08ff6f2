// A panel over the real controller and settings (scripted host, hand-moved clock), stand-ins
// for the awareness services, and a quick capture service talking to a loopback server.
#pragma once

#include <QApplication>
#include <QJsonDocument>
#include <QTest>

#include <memory>
#include <mutex>

#include "../controller_fixture.h"
#include "app/app_ui.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/storage/credential_store.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "desktop/panels/panel_kit.h"
#include "desktop/services/desktop_capture_service.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"

namespace halvo::test {

class PanelFixture : public ControllerFixture {
protected:
  PanelFixture() {
    credentials = std::make_unique<CredentialStore>(dir.path(), CredentialStore::Backend::File);
    client = std::make_unique<ApiClient>(&storage, credentials.get());
    client->setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    client->onToast = [this](const QString& t) { toasts << t; };
    api = std::make_unique<Api>(client.get());
    auth = std::make_unique<AuthService>(&storage, api.get(), credentials.get(), &clock);
    capture = std::make_unique<DesktopCaptureService>(api.get(), auth.get(), &clock);
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("u1"));
    server.setHandler([this](const RecordedRequest& r) {
      std::lock_guard lock(mutex);
      if (r.path == "/ledger/categories")
        return CannedResponse{
            200, R"({"code":0,"data":{"expense":[{"name":"餐饮"}],"income":[{"name":"工资"}]}})"};
      return CannedResponse{status, reply};
    });
    root = std::make_unique<QWidget>();
    root->resize(900, 700);
    new design::DQ(design::DPalette(false, QColor(0xB0, 0x39, 0x2E)), root.get());
    appearance.provideTo(root.get());
    AppUi::attach(root.get());
    root->show();
  }
  ~PanelFixture() override {
    AppUi::attach(nullptr);
    root.reset();
    settleEvents();
  }

  desktop::PanelServices services() {
    desktop::PanelServices s;
    s.controller = &controller;
    s.settings = &settings;
    s.appearance = &appearance;
    s.bus = &bus;
    s.capture = capture.get();
    s.screen = &screen;
    s.context = &context;
    s.topic = &topic;
    s.clock = &clock;
    return s;
  }
  void answer(int newStatus, std::string body) {
    std::lock_guard lock(mutex);
    status = newStatus;
    reply = std::move(body);
  }
  std::vector<RecordedRequest> saves() const {
    std::vector<RecordedRequest> out;
    for (const auto& r : server.requests())
      if (r.path != "/ledger/categories") out.push_back(r);
    return out;
  }
  static QJsonObject bodyOf(const RecordedRequest& r) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
  }
  static void settleEvents() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  // Press and release with the loop run between.
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settleEvents();
  }
  template <class T = QWidget>
  static T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
  }
  // Moves the clock on and lets the woken coroutines run.
  void advance(int ms) {
    clock.advance(std::chrono::milliseconds(ms));
    drainEvents();
  }

  std::mutex mutex;
  int status = 200;
  std::string reply = R"({"code":0,"data":{"id":7}})";
  LoopbackHttpServer server;
  std::unique_ptr<CredentialStore> credentials;
  std::unique_ptr<ApiClient> client;
  std::unique_ptr<Api> api;
  std::unique_ptr<AuthService> auth;
  std::unique_ptr<DesktopCaptureService> capture;
  AppearanceService appearance{&storage};
  std::unique_ptr<QWidget> root;
  QStringList toasts;
};

}  // namespace halvo::test
