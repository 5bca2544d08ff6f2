// The account pages' world: the session on a loopback server that answers each path with a body
// the test sets, a real navigator as the app-wide one (its main shell and root are stand-in
// pages, everything else comes from the route table), the app-wide messages, a manual clock,
// and the mobile entry's route rules on.
#pragma once

#include "module/core/api_fixture.h"

#include "app/app_routes.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/paper_field.h"
#include "services/auth_service.h"
#include "services/notification_service.h"
#include "support/app_ui_support.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <mutex>

namespace halvo::test {

class AccountFixture : public ApiFixture {
protected:
  AccountFixture() : auth(&storage, &api, &credentials, &clock), notifications(&api, &auth, &clock) {
    AppRoutes::setUnknownOpensRootGate(true);
    server.setHandler([canned = canned_](const RecordedRequest& r) {
      std::lock_guard<std::mutex> lock(canned->mutex);
      const auto it = canned->bodies.find(r.path);
      return CannedResponse{200,
                            it == canned->bodies.end() ? std::string(R"({"code":0,"data":{}})") : it->second};
    });
    root = std::make_unique<QWidget>();
    root->resize(480, 900);
    new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), root.get());
    Provider* p = Provider::on(root.get());
    p->provide<AuthService>(&auth);
    p->provide<StorageService>(&storage);
    p->provide<Api>(&api);
    p->provide<NotificationService>(&notifications);
    navigator = new Navigator(root.get());
    navigator->setAnimated(false);
    navigator->setRouteGenerator([this](const RouteSettings& s) -> Route {
      // The shell and the root would bring the whole app along; what counts is that they open.
      if (s.name == QLatin1String("/pages/home/home") || s.name == QLatin1String("/")) {
        if (s.name == QLatin1String("/")) ++rootsBuilt;
        Route route;
        route.page = std::make_unique<QWidget>();
        route.page->setObjectName(s.name == QLatin1String("/") ? QStringLiteral("RootGate")
                                                               : QStringLiteral("MainShellPage"));
        return route;
      }
      return onGenerateRoute(s);
    });
    auto* l = new QVBoxLayout(root.get());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(navigator);
    Navigator::setApp(navigator);
    AppUi::attach(root.get());
    client.onToast = [this](const QString& t) {
      toasts << t;
      AppUi::toast(t);
    };
    root->show();
  }
  ~AccountFixture() override {
    notifications.stop();
    Navigator::setApp(nullptr);
    AppUi::attach(nullptr);
    root.reset();
    settleWidgets();
    AppRoutes::setUnknownOpensRootGate(false);
  }

  void answer(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(canned_->mutex);
    canned_->bodies[path] = body;
  }
  std::vector<QJsonObject> bodiesTo(const std::string& path) const {
    std::vector<QJsonObject> out;
    for (const auto& r : server.requests())
      if (r.path == path) out.push_back(jsonOf(r.body));
    return out;
  }
  // Pushes the page as the app's first one, or over the pages there, and lets it build.
  template <class Page>
  Page* open(Page* page) {
    navigator->push(page);
    settleWidgets();
    return page;
  }
  QStringList stack() const {
    QStringList names;
    for (int i = 0; i < navigator->depth(); ++i) names << navigator->pageAt(i)->objectName();
    return names;
  }
  // Replaces the field's text by typing, as a user would.
  static void type(design::PaperField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar ch : text) {
      QTest::sendKeyEvent(QTest::Click, edit,
                          ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown, QString(ch),
                          Qt::NoModifier);
    }
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  static void submit(design::PaperField* field) { QTest::keyClick(field->lineEdit(), Qt::Key_Return); }
  // Waits until `done` holds and the widgets settled.
  static void until(const std::function<bool()>& done) {
    ASSERT_TRUE(spinUntil(done, 5000));
    settleWidgets();
  }

  ManualClock clock;
  AuthService auth;
  NotificationService notifications;
  std::unique_ptr<QWidget> root;
  Navigator* navigator = nullptr;
  int rootsBuilt = 0;

private:
  struct Canned {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
  };
  std::shared_ptr<Canned> canned_ = std::make_shared<Canned>();
};

}  // namespace halvo::test
