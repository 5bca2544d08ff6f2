// Every overlay belongs to the page and the session that opened it. The design's overlays (the
// glass dialog, the bottom sheet, the confirmation) each go with the page that opened them and
// close with their session; in the whole desktop program, a letter's feedback dialog goes when a
// mode switch deletes the full window, and the awareness dialogs open across a refused token
// save nothing, neither for the account that is gone nor for the next one.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../desktop/desktop_fixture.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/session_scope.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/overlay_owner.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/awareness_settings.h"
#include "desktop/panels/panel_kit.h"
#include "desktop/panels/watch_apps_dialog.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/startup/crash_log.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"
#include "widgets/bottom_sheet.h"

#include <gtest/gtest.h>

namespace halvo::test {
namespace {

// ---- Each kind of overlay ----

// The session as the design layer sees it; the tests end it by hand.
class TestSession : public SessionScope {
public:
  void next() { switchSession(); }
};

enum class Kind { Dialog, Sheet, Confirm };

struct Opened {
  std::optional<bool> resumedWithNothing;  // set once the awaiter resumed
};

Task<> openOver(QWidget* page, Kind kind, std::shared_ptr<Opened> opened) {
  auto body = [](auto*) -> QWidget* {
    auto* w = new QWidget;
    w->setFixedHeight(60);
    return w;
  };
  switch (kind) {
    case Kind::Dialog: {
      const std::optional<QVariant> r = co_await design::showGlassDialog(page, body, 200);
      opened->resumedWithNothing = !r.has_value();
      break;
    }
    case Kind::Sheet: {
      const std::optional<QVariant> r = co_await showBottomSheet(page, body);
      opened->resumedWithNothing = !r.has_value();
      break;
    }
    case Kind::Confirm: {
      const bool ok = co_await AppUi::confirm(page, QStringLiteral("删除？"), QStringLiteral("删了就没了"));
      opened->resumedWithNothing = !ok;
      break;
    }
  }
}

QWidget* overlayOf(QWidget* window, Kind kind) {
  switch (kind) {
    case Kind::Dialog:
      return window->findChild<design::GlassDialog*>();
    case Kind::Sheet:
      return window->findChild<BottomSheet*>();
    case Kind::Confirm:
      return AppUi::confirmDialog();
  }
  return nullptr;
}

TEST(OverlayLifetime, EachOverlayGoesWithItsPageAndClosesWithItsSession) {
  struct Row {
    const char* name;
    Kind kind;
    bool pageGoes;  // else: the session ends
    // When the page goes, an awaiter on the dialog or the sheet never resumes (nothing of the page
    // may be touched); the confirmation answers no.
    std::optional<bool> resumed;
  };
  const Row rows[] = {
      {"dialog, page goes", Kind::Dialog, true, std::nullopt},
      {"sheet, page goes", Kind::Sheet, true, std::nullopt},
      {"confirmation, page goes", Kind::Confirm, true, true},
      {"dialog, session ends", Kind::Dialog, false, true},
      {"sheet, session ends", Kind::Sheet, false, true},
      {"confirmation, session ends", Kind::Confirm, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSession session;
    QWidget window;
    window.resize(480, 360);
    new design::DQ(design::DPalette(false, QColor("#B0392E")), &window);
    new ThemeScope(AppTheme::build(AppearanceSettings()), &window);
    Provider::on(&window)->provide<SessionScope>(&session);
    auto* nav = new Navigator(&window);
    nav->setGeometry(window.rect());
    AppUi::attach(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* page = new QWidget;
    auto* field = new QLineEdit(page);  // the control the user acted in holds the keyboard
    nav->push(page);
    drainEvents();
    field->setFocus();
    QApplication::setActiveWindow(&window);
    drainEvents();

    auto opened = std::make_shared<Opened>();
    openOver(page, row.kind, opened);
    drainEvents();
    QPointer<QWidget> overlay = overlayOf(&window, row.kind);
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->isVisible());
    ASSERT_EQ(overlay->parentWidget(), &window) << "over the whole window, not inside the page";

    if (row.pageGoes) {
      delete page;
      EXPECT_FALSE(overlay && overlay->isVisible()) << "hidden at once";
    } else {
      session.next();
    }
    ASSERT_TRUE(spinUntil([&] { return !overlay || !overlay->isVisible(); }));
    // What goes later goes now (the loop here is no event loop of its own).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
    EXPECT_EQ(opened->resumedWithNothing, row.resumed);
    if (row.pageGoes) EXPECT_FALSE(overlay) << "deleted with its page";
    AppUi::attach(nullptr);
  }
}

// A save from an overlay speaks for the session the overlay was opened under only: once another
// session is on, mayWrite refuses it for the overlay and everything inside it, at once, and the
// overlay is closed as dismissed (once); outside any overlay nothing is refused.
TEST(OverlayLifetime, MayWriteRefusesASaveOnceTheSessionSwitched) {
  TestSession session;
  QWidget window;
  Provider::on(&window)->provide<SessionScope>(&session);
  auto* page = new QWidget(&window);
  auto* overlay = new QWidget(&window);
  auto* field = new QLineEdit(overlay);
  int dismissed = 0;
  new design::OverlayOwner(overlay, page, [&] { ++dismissed; });
  for (const QWidget* w : {static_cast<const QWidget*>(field), static_cast<const QWidget*>(overlay)})
    EXPECT_TRUE(design::OverlayOwner::mayWrite(w));
  session.next();
  EXPECT_FALSE(design::OverlayOwner::mayWrite(field));
  EXPECT_FALSE(design::OverlayOwner::mayWrite(overlay));
  EXPECT_EQ(dismissed, 1);
  EXPECT_TRUE(design::OverlayOwner::mayWrite(page)) << "the page is in no overlay";
}

// ---- The whole desktop program ----

class ProgramOverlaysTest : public ::testing::Test {
protected:
  ProgramOverlaysTest() : credentials(dir.path(), CredentialStore::Backend::File) {
    desktop::resetCrashLogForTest();
    rig.host.reply("getAutoStart", false);
    rig.host.reply("captureHotkey", channel::Map{{"id", 1}, {"key", "S"}});
    rig.host.reply("screenWorkArea", channel::Map{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1040}});
    rig.host.reply("getBounds", channel::Map{{"x", 320}, {"y", 100}, {"width", 1280}, {"height", 840}});
    rig.host.reply("listApps",
                   channel::List{channel::Map{{"p", "code.exe"}, {"n", "VS Code"}, {"k", "run"}}});
    rig.host.hideAndShowAWindow();
    rig.init();
    // Every account name signs in as the user of that number; a refused token when asked to.
    server.setHandler([this](const RecordedRequest& r) {
      if (r.path == "/login") {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        QJsonObject reply{{"code", 0}, {"moru_id", body.value("account")}, {"user", QJsonObject()}};
        return CannedResponse{200, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()};
      }
      if (unauthorized && r.path == "/get_user_info") return CannedResponse{401, R"({"code":401})"};
      return CannedResponse{200, R"({"code":0,"data":{}})"};
    });
    QFile f(dir.filePath("prefs.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"privacy_policy_agreed": true, "desktop_appearance_chosen": true,
               "desktop_jianxia_onboarding_done": true, "desktop_guide_done": true})");
    f.close();
    root.resize(1280, 840);
    root.show();
  }
  ~ProgramOverlaysTest() override {
    AppUi::attach(nullptr);
    QList<QPointer<QObject>> children;
    for (QObject* child : root.children()) children << child;
    for (const QPointer<QObject>& child : children) delete child.data();
    drainEvents();
    desktop::resetCrashLogForTest();
  }

  DesktopApp* start() {
    DesktopStartOptions o;
    o.root = &root;
    o.bridge = &rig.bridge;
    o.storagePath = dir.filePath("prefs.json");
    o.credentials = &credentials;
    o.clock = &clock;
    o.once = &once;
    o.crashLogPath = dir.filePath("log/desktop_crash.log");
    const std::string base = server.baseUrl();
    o.configureClient = [base](ApiClient& client) { client.setBaseUrl(QUrl(QString::fromStdString(base))); };
    app = waitFor(runDesktopApp(o));
    drainEvents();
    return app;
  }
  const DesktopObjects& objects() const { return app->objects(); }
  void signIn(const char* account) {
    AuthService* auth = objects().auth;
    waitFor([](AuthService* a, QString name) -> Task<> { co_await a->login(name, QStringLiteral("pw")); }(
                                                 auth, QString::fromLatin1(account)));
    drainEvents();
  }
  desktop::DesktopFullShell* fullShell() const { return app->findChild<desktop::DesktopFullShell*>(); }
  // The glass dialogs still on screen anywhere in the program.
  QList<design::GlassDialog*> openDialogs() const {
    QList<design::GlassDialog*> open;
    for (auto* d : app->findChildren<design::GlassDialog*>())
      if (d->isVisible()) open << d;
    return open;
  }
  int requestsTo(const std::string& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }

  QTemporaryDir dir;
  BridgeRig rig;
  LoopbackHttpServer server;
  CredentialStore credentials;
  ManualClock clock;
  StartupOnce once;
  QWidget root;
  DesktopApp* app = nullptr;
  bool unauthorized = false;
};

// A letter's feedback dialog is open when the full window is closed to the ball: the dialog goes
// with the letter's page, and nothing the user does afterwards reaches a page that is gone.
TEST_F(ProgramOverlaysTest, ALettersFeedbackDialogGoesWhenTheFullWindowDoes) {
  ASSERT_TRUE(start());
  signIn("uA");
  ASSERT_TRUE(spinUntil([&] { return fullShell() != nullptr; }));
  Navigator* nav = nullptr;
  for (auto* n : fullShell()->findChildren<Navigator*>())
    if (n->isVisible()) nav = n;
  ASSERT_TRUE(nav);
  nav->pushNamed(QStringLiteral("/pkgFeature/pages/tipcase-detail/tipcase-detail"),
                 QJsonObject{{"request_id", "r1"}, {"title", "一封信"}});
  tipcase::TipcaseDetailPage* letter = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    letter = qobject_cast<tipcase::TipcaseDetailPage*>(nav->currentPage());
    return letter && letter->isVisible();
  }));
  drainEvents();
  QTest::mouseClick(letter->feedbackButton(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return openDialogs().size() == 1; }));
  QPointer<design::GlassDialog> dialog = openDialogs().first();

  waitFor(objects().controller->toBall());
  drainEvents();
  EXPECT_FALSE(fullShell());
  EXPECT_TRUE(openDialogs().isEmpty()) << "the ball shows no dialog of the full window";
  // The user presses Escape and clicks where the dialog was: nothing of the letter runs.
  if (dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    drainEvents();
  }
  QTest::keyClick(&root, Qt::Key_Escape);
  drainEvents();
  EXPECT_FALSE(dialog);
  EXPECT_EQ(requestsTo("/submit_diary_feedback"), 0);
}

// The sign-out question is open, asked from the side column with a click (which moves no
// keyboard focus), when the full window goes to the note, the ball and back: the question went
// with the full window's shell. It stood over the new shell before, and its "退出" did nothing
// (what asked was gone).
TEST_F(ProgramOverlaysTest, TheSignOutQuestionGoesWithTheFullWindowThatAskedIt) {
  ASSERT_TRUE(start());
  signIn("uA");
  ASSERT_TRUE(spinUntil([&] { return fullShell() != nullptr; }));
  QWidget* logout = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    logout = fullShell()->findChild<QWidget*>(QStringLiteral("logout"));
    return logout && logout->isVisible();
  }));
  drainEvents();
  QTest::mouseClick(logout, Qt::LeftButton, {}, logout->rect().center());
  ASSERT_TRUE(spinUntil([&] { return AppUi::confirmDialog() && AppUi::confirmDialog()->isVisible(); }));
  QPointer<QWidget> question = AppUi::confirmDialog();

  waitFor(objects().controller->toNote());
  drainEvents();
  EXPECT_FALSE(question) << "the note kept the full window's question";
  waitFor(objects().controller->toBall());
  drainEvents();
  waitFor(objects().controller->toFull());
  ASSERT_TRUE(spinUntil([&] { return fullShell() != nullptr; }));
  drainEvents();
  EXPECT_FALSE(AppUi::confirmDialog() && AppUi::confirmDialog()->isVisible())
      << "the new full window shows the old one's question";
  EXPECT_TRUE(objects().auth->loggedIn());
}

// The awareness settings and their watched-applications dialog are open when the service refuses
// the session; another account signs in next. The dialogs close with the session, and nothing of
// the first account's (its watched applications, its clipboard consent) becomes the next's.
TEST_F(ProgramOverlaysTest, AwarenessDialogsOpenAcrossARefusedSessionSaveNothingForTheNextAccount) {
  ASSERT_TRUE(start());
  signIn("uA");
  DesktopController* controller = objects().controller;
  DesktopSettings* settings = objects().settings;
  waitFor(controller->setContextWatch(true));
  DesktopWatchApps apps;
  apps.insert("code.exe", DesktopWatchApp{"code.exe", "Code", true, true, 5});
  waitFor(controller->setWatchApps(apps));
  drainEvents();
  ASSERT_TRUE(spinUntil([&] { return fullShell() != nullptr; }));

  desktop::showAwarenessSettings(fullShell());
  ASSERT_TRUE(spinUntil([&] { return app->findChild<desktop::AwarenessPanel*>() != nullptr; }));
  auto* panel = app->findChild<desktop::AwarenessPanel*>();
  drainEvents();
  QTest::mouseClick(panel->findChild<QWidget*>(QStringLiteral("watchApps")), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return app->findChild<desktop::WatchAppsDialog*>() != nullptr; }));
  QPointer<desktop::WatchAppsDialog> picker = app->findChild<desktop::WatchAppsDialog*>();
  QPointer<desktop::AwarenessPanel> awareness = panel;
  ASSERT_EQ(openDialogs().size(), 2);

  // The service refuses the session.
  unauthorized = true;
  waitFor(objects().auth->fetchUserInfo());
  ASSERT_TRUE(spinUntil([&] { return !objects().auth->loggedIn(); }));
  drainEvents();
  EXPECT_TRUE(openDialogs().isEmpty()) << "the sign-in gate is not covered by the old account's dialogs";
  // Whatever is still there is pressed: its save and the clipboard switch.
  if (picker && picker->isVisible()) {
    QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("save")), Qt::LeftButton);
    drainEvents();
  }
  if (awareness && awareness->isVisible()) {
    QTest::mouseClick(awareness->findChild<QWidget*>(QStringLiteral("clipboardWatch")), Qt::LeftButton);
    drainEvents();
  }

  unauthorized = false;
  rig.host.calls.clear();
  signIn("uB");
  ASSERT_TRUE(objects().auth->loggedIn());
  drainEvents();
  EXPECT_TRUE(settings->watchApps().isEmpty()) << "uA's watched applications are not uB's";
  EXPECT_TRUE(settings->watchShotApps().isEmpty());
  EXPECT_FALSE(settings->clipboardWatch()) << "uA's open dialog gave no consent for uB";
  EXPECT_FALSE(settings->contextWatch());
  const channel::MethodCall* clip = rig.host.last("setClipboardWatch");
  EXPECT_TRUE(!clip || !clip->argumentsMap()->find("value")->asBool());
  for (const QString& key : objects().storage->keys())
    EXPECT_FALSE(key.startsWith("desktop_") && objects().storage->getString(key).contains("code.exe") &&
                 !key.endsWith("@uA"))
        << key.toStdString();
}

// The avatar's file chooser (side column → avatar → "从电脑里选一张") or the watched application's
// interval menu (awareness settings → "重点观察" → the interval chip) is open when the full window
// goes to the note or the service refuses the session. Each goes with what opened it and the
// program goes on. Run with a loop of their own, the chooser and the menu held the stack of the
// slot that opened them while the deletion ran inside that loop; the stack object was then freed
// a second time (the program aborted).
TEST_F(ProgramOverlaysTest, AChooserOrAMenuOpenAcrossAModeSwitchOrARefusedSessionGoesWithIt) {
  enum class Opens { AvatarChooser, IntervalMenu };
  struct Row {
    const char* name;
    Opens opens;
    bool refused;  // else the full window goes to the note
  };
  const Row rows[] = {
      {"file chooser, to the note", Opens::AvatarChooser, false},
      {"file chooser, refused session", Opens::AvatarChooser, true},
      {"interval menu, refused session", Opens::IntervalMenu, true},
      {"interval menu, to the note", Opens::IntervalMenu, false},
  };
  ASSERT_TRUE(start());
  DesktopController* controller = objects().controller;
  DesktopWatchApps apps;
  apps.insert("code.exe", DesktopWatchApp{"code.exe", "Code", true, true, 5});
  // What shows now: the chooser or the menu, as a window of its own.
  auto shown = [](Opens opens) -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (opens == Opens::AvatarChooser && qobject_cast<QFileDialog*>(w)) return w;
      if (opens == Opens::IntervalMenu && qobject_cast<QMenu*>(w)) return w;
    }
    return nullptr;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    unauthorized = false;
    if (!objects().auth->loggedIn()) signIn("uA");
    waitFor(controller->toFull());
    ASSERT_TRUE(spinUntil([&] { return fullShell() != nullptr; }));
    drainEvents();

    // Acted on from a timer once it shows: one with a loop of its own holds the test's stack.
    // Still there well after, it is closed here so that the test goes on and says so.
    bool acted = false;
    bool stayed = false;
    int after = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* open = shown(row.opens);
      if (!acted) {
        if (!open) return;
        acted = true;
        if (row.refused) {
          unauthorized = true;
          (void)objects().auth->fetchUserInfo();
        } else {
          (void)controller->toNote();
        }
        return;
      }
      if (open && ++after > 200) {
        stayed = true;
        open->close();
      }
    });
    poll.start();
    if (row.opens == Opens::AvatarChooser) {
      QWidget* avatar = fullShell()->findChild<QWidget*>(QStringLiteral("avatar"));
      ASSERT_TRUE(avatar);
      QTest::mouseClick(avatar, Qt::LeftButton, {}, avatar->rect().center());
      ASSERT_TRUE(spinUntil([&] { return openDialogs().size() == 1; }));
      QTest::qWait(design::GlassDialog::kTransitionMs + 50);  // in place and taking input
      QWidget* upload = openDialogs().first()->findChild<QWidget*>(QStringLiteral("uploadButton"));
      ASSERT_TRUE(upload);
      QTest::mouseClick(upload, Qt::LeftButton, {}, upload->rect().center());
    } else {
      waitFor(controller->setContextWatch(true));
      waitFor(controller->setWatchApps(apps));
      drainEvents();
      desktop::showAwarenessSettings(fullShell());
      ASSERT_TRUE(spinUntil([&] { return app->findChild<desktop::AwarenessPanel*>() != nullptr; }));
      drainEvents();
      QTest::mouseClick(app->findChild<desktop::AwarenessPanel*>()->findChild<QWidget*>(QStringLiteral("watchApps")),
                        Qt::LeftButton);
      desktop::WatchAppsDialog* dialog = nullptr;
      ASSERT_TRUE(spinUntil([&] { return (dialog = app->findChild<desktop::WatchAppsDialog*>()) != nullptr; }));
      QWidget* interval = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        interval = dialog->findChild<QWidget*>(QStringLiteral("interval_code.exe"));
        return interval && interval->isVisible();
      }));
      QTest::mouseClick(interval, Qt::LeftButton, {}, interval->rect().center());
    }
    ASSERT_TRUE(spinUntil([&] { return acted && !shown(row.opens); }, 5000)) << "it never showed";
    poll.stop();
    ASSERT_TRUE(spinUntil([&] { return row.refused ? !objects().auth->loggedIn() : !fullShell(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
    EXPECT_FALSE(stayed) << "it outlived what opened it";
    EXPECT_EQ(requestsTo("/upload_avatar"), 0);
  }
}

}  // namespace
}  // namespace halvo::test
