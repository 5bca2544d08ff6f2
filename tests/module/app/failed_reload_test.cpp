// A list that cannot be read, on the pages that list the user's records (待办, 手记, 日记秘库,
// 记账) and on 站内信, against the stand-in service in this process with its list call failing:
// a reload that fails keeps what the page shows, the rows the reader opened and the scroll place,
// and says so in a toast; only a first load with nothing to show shows the failure view, whose
// "重新加载" brings the list. A reload that answers keeps the place as well.
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/reloadable_page.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/motion.h"
#include "desktop/services/desktop_bus.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"
#include "support/page_world.h"
#include "support/standin_thread.h"

using namespace halvo;
using namespace halvo::test;

namespace {

struct Case {
  const char* route;
  const char* listPath;  // the call whose failure is tried
};
const Case kCases[] = {
    {"/pages/todo/todo", "/user/todo/list"},
    {"/pages/diary/diary", "/diary_v2/list"},
    {"/pages/folders/folders", "/diary_v2/list"},
    {"/pages/folders/folders", "/diary_v2/folders/list"},
    {"/pkgFeature/pages/ledger/ledger-home", "/ledger/list"},
};

// The retry of a failure view, when one is shown.
design::GlowButton* retryShown(QWidget* page) {
  for (auto* b : page->findChildren<design::GlowButton*>())
    if (b->isVisible() && b->label() == QStringLiteral("重新加载")) return b;
  return nullptr;
}

// The loading views that join the page while it is watched, alone or inside a new container.
class ViewWatch : public QObject {
public:
  explicit ViewWatch(QWidget* page) : page_(page) { qApp->installEventFilter(this); }
  ~ViewWatch() override { qApp->removeEventFilter(this); }
  int loadingViews = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::ChildAdded || !w || !page_ || (w != page_ && !page_->isAncestorOf(w)))
      return false;
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (qobject_cast<design::LoadingView*>(child)) ++loadingViews;
    loadingViews += static_cast<int>(child->findChildren<design::LoadingView*>().size());
    return false;
  }

private:
  QPointer<QWidget> page_;
};

// Where the reader is: each shown scroll area, its position and the height of what it scrolls
// (rows opened with "more" make it taller; a list back at its first rows makes it shorter).
struct Place {
  QList<QPointer<QScrollArea>> areas;
  QList<int> values;
  QList<int> heights;
};

Place placeOf(QWidget* page) {
  Place p;
  for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
    if (!area->isVisible() || !area->widget()) continue;
    p.areas << area;
    p.values << area->verticalScrollBar()->value();
    p.heights << area->widget()->height();
  }
  return p;
}

class FailedReloadTest : public ApiFixture {
protected:
  FailedReloadTest() : auth(&storage, &api, &credentials, &clock), appearance(&storage) {
    design::motion::setFrameClock(&frameClock);
    Clock::replaceSystem(&clock);
    client.setBaseUrl(QUrl(standin.service().baseUrl()));
    user = QString::number(standin.service().demoMoruId());
    storage.setString(QStringLiteral("moru_id"), user);
    world.open({QSize(900, 700)}, [this](QWidget* r) {
      PageWorld::provide(r, &auth, &storage, &inbox, &bus, static_cast<RecordsWritten*>(&bus));
      appearance.provideTo(r);
    });
  }
  ~FailedReloadTest() override {
    world.close();
    Clock::replaceSystem(nullptr);
    design::motion::setFrameClock(nullptr);
  }

  // More records of each kind than a page shows at first.
  void seed() {
    for (int i = 1; i <= 14; ++i) {
      const QString n = QString::number(i);
      outcomeOf(api.submitDiaryV2(user, QStringLiteral("Evening note ") + n + QStringLiteral(" about the garden"),
                                  QStringLiteral("平静"), QString(), QString(), false));
      outcomeOf(api.addTodo(user, QStringLiteral("Errand ") + n, QString()));
      outcomeOf(api.ledgerAdd(user, QJsonObject{{QStringLiteral("direction"), QStringLiteral("expense")},
                                                {QStringLiteral("amount"), n},
                                                {QStringLiteral("category"), QStringLiteral("餐饮")}}));
    }
    for (const char* name : {"Trips", "Books", "Work"}) outcomeOf(api.createFolder(user, QString::fromUtf8(name)));
    AppUi::dismissTransient();
  }

  void settle() { settleRequests(client); }

  // Opens the page and waits for its first loads to end (they start after its first frame).
  // (nullptr: only waits, for the page shown.)
  QWidget* open(const char* route) {
    if (route) nav->pushNamedAndRemoveAll(QString::fromUtf8(route));
    QPointer<QWidget> page = nav->currentPage();
    spinUntil(
        [&] {
          if (!page) return true;
          for (auto* v : page->findChildren<design::LoadingView*>())
            if (v->isVisible()) return false;
          return true;
        },
        20000);
    settle();
    return page;
  }

  // A reader opens more rows where a list offers them and scrolls every list halfway down.
  void readFurther(QWidget* page) {
    for (QWidget* more : page->findChildren<QWidget*>(QStringLiteral("moreLine"))) {
      if (!more->isVisible()) continue;
      QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
      break;
    }
    settle();
    for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
      if (!area->isVisible()) continue;
      QScrollBar* bar = area->verticalScrollBar();
      if (bar->maximum() > 40) bar->setValue(bar->maximum() / 2);
    }
    settle();
  }

  QTemporaryDir standinDir;
  StandinThread standin{standinDir.path()};
  QString user;
  ManualClock clock;
  ManualClock frameClock;
  ScreenDiaryInbox inbox;
  DesktopBus bus;
  AuthService auth;
  AppearanceService appearance;
  PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

// A reload that answers and one that fails, each in turn on a page the reader has scrolled
// through with more rows opened: the same lists stay, at the same place, as tall as they were,
// and no loading or failure view took their place meanwhile.
TEST_F(FailedReloadTest, AReloadKeepsTheListAndThePlaceAndAFailedOneSaysSo) {
  seed();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.route) + " with " + c.listPath + " failing");
    QPointer<QWidget> page = open(c.route);
    ASSERT_TRUE(page);
    ASSERT_FALSE(retryShown(page)) << "the first load failed";
    readFurther(page);
    const Place before = placeOf(page);
    ASSERT_FALSE(before.areas.isEmpty());
    int scrolled = 0;
    for (int v : before.values) scrolled += v;
    ASSERT_GT(scrolled, 0) << "nothing to scroll: the test shows nothing";
    auto* reloadable = dynamic_cast<ReloadableModulePage*>(page.data());
    ASSERT_TRUE(reloadable);

    for (const bool fails : {false, true}) {
      SCOPED_TRACE(fails ? "a failed reload" : "a reload");
      AppUi::dismissTransient();
      const qsizetype toastsBefore = toasts.size();
      if (fails) standin.service().setFault(c.listPath, {500, 1, 0});
      ViewWatch watch(page);
      reloadable->reloadModule();
      settle();
      if (fails) {
        EXPECT_GT(toasts.size(), toastsBefore) << "the list call did not fail";
        EXPECT_TRUE(AppUi::currentToast()) << "the failure was not told";
      }
      EXPECT_EQ(watch.loadingViews, 0) << "a loading view took the list's place";
      EXPECT_FALSE(retryShown(page)) << "the failure view took the list's place";
      const Place after = placeOf(page);
      for (int i = 0; i < before.areas.size(); ++i) {
        ASSERT_TRUE(before.areas[i]) << "a list the reader was in was destroyed";
        const qsizetype at = after.areas.indexOf(before.areas[i]);
        ASSERT_GE(at, 0) << "a list the reader was in is no longer shown";
        EXPECT_EQ(after.values[at], before.values[i]) << "the scroll place";
        EXPECT_EQ(after.heights[at], before.heights[i]) << "what the reader had opened";
      }
    }
  }
}

TEST_F(FailedReloadTest, AFirstLoadThatFailsShowsTheFailureViewAndItsRetryBringsTheList) {
  seed();
  const Case withMessages[] = {
      kCases[0], kCases[1], kCases[2], kCases[3], kCases[4], {"/pkgFeature/pages/messages/messages", "/get_messages"}};
  for (const Case& c : withMessages) {
    SCOPED_TRACE(std::string(c.route) + " with " + c.listPath + " failing");
    standin.service().setFault(c.listPath, {500, 1, 0});
    QPointer<QWidget> page = open(c.route);
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return !standin.service().hasFault(c.listPath); }, 20000)) << "no list call";
    open(nullptr);
    design::GlowButton* retry = retryShown(page);
    ASSERT_TRUE(retry) << "a list that could not be read shows no way to try again";
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    settle();
    EXPECT_FALSE(retryShown(page)) << "the retry did not bring the list";
  }
}

}  // namespace
