#include "app/navigator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/async/task.h"
#include "design/route_host.h"

using halvo::Navigator;
using halvo::Route;
using halvo::RouteSettings;
using halvo::RouteStyle;
using halvo::Task;

namespace {

void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Runs the event loop until the page transitions have ended; a generous guard keeps a broken
// transition from hanging the test.
bool waitSettled(Navigator* n) {
  if (n->transitionsRunning() == 0) return true;
  QEventLoop loop;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(n, &Navigator::transitionsSettled, &loop, &QEventLoop::quit);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  guard.start(10000);
  loop.exec();
  return n->transitionsRunning() == 0;
}

// A page named after its route; "/gone" opens nothing.
Route testRoute(const RouteSettings& s) {
  if (s.name == QLatin1String("/gone")) return Route{};
  auto page = std::make_unique<QWidget>();
  page->setObjectName(s.name);
  const RouteStyle style =
      s.name.startsWith(QLatin1String("/overlay")) ? RouteStyle::Overlay : RouteStyle::Page;
  return Route{std::move(page), style};
}

// The result of a push, recorded when the awaiting caller resumes. The record is shared with the
// caller's coroutine, which may resume after the test let go of it.
struct Awaited {
  std::shared_ptr<std::optional<QVariant>> slot = std::make_shared<std::optional<QVariant>>();
  const std::optional<QVariant>& result() const { return *slot; }
};

Awaited await(Task<QVariant> push) {
  Awaited a;
  [](Task<QVariant> t, std::shared_ptr<std::optional<QVariant>> slot) -> Task<> { *slot = co_await t; }(
                                                                          std::move(push), a.slot);
  return a;
}

class NavigatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    nav = std::make_unique<Navigator>();
    nav->setRouteGenerator(testRoute);
    nav->setAnimated(false);
    nav->resize(400, 300);
    nav->show();
    nav->pushNamed(QStringLiteral("/root"));
  }
  void TearDown() override {
    nav.reset();
    settle();  // callers still waiting resume here, inside their test
  }
  QString names() const {
    QStringList list;
    for (int i = 0; i < nav->depth(); ++i) list << nav->pageAt(i)->objectName();
    return list.join(QLatin1Char(' '));
  }
  std::unique_ptr<Navigator> nav;
};

TEST_F(NavigatorTest, PushPopReplaceAndClearGiveTheirResultsToTheCallers) {
  auto detail = await(nav->pushNamed(QStringLiteral("/detail"), QJsonObject{{QStringLiteral("id"), 3}}));
  auto editor = await(nav->pushNamed(QStringLiteral("/editor")));
  EXPECT_EQ(names(), QStringLiteral("/root /detail /editor"));
  EXPECT_EQ(nav->currentPage()->geometry(), nav->rect()) << "a page fills its navigator";

  EXPECT_TRUE(nav->pop(true));
  EXPECT_FALSE(editor.result()) << "the caller resumes from the event loop, not inside pop";
  settle();
  ASSERT_TRUE(editor.result());
  EXPECT_EQ(*editor.result(), QVariant(true));
  EXPECT_FALSE(detail.result());

  auto replacement =
      await(nav->pushReplacementNamed(QStringLiteral("/summary"), {}, QStringLiteral("replaced")));
  settle();
  EXPECT_EQ(names(), QStringLiteral("/root /summary"));
  ASSERT_TRUE(detail.result());
  EXPECT_EQ(*detail.result(), QVariant(QStringLiteral("replaced")));

  auto top = await(nav->pushNamed(QStringLiteral("/more")));
  auto only = await(nav->pushNamedAndRemoveAll(QStringLiteral("/home")));
  settle();
  EXPECT_EQ(names(), QStringLiteral("/home"));
  for (const Awaited* ended : {&replacement, &top}) {
    ASSERT_TRUE(ended->result());
    EXPECT_FALSE(ended->result()->isValid()) << "cleared away without a value";
  }
  EXPECT_FALSE(only.result());
  EXPECT_FALSE(nav->pop(1)) << "the first route stays";
  EXPECT_FALSE(nav->canPop());
  EXPECT_EQ(nav->depth(), 1);
}

TEST_F(NavigatorTest, PagesEnterOverThePageBelowAndLeaveWithoutHoldingUpTheResult) {
  nav->setAnimated(true);
  QWidget* root = nav->currentPage();
  auto detail = await(nav->pushNamed(QStringLiteral("/detail")));
  QPointer<QWidget> page = nav->currentPage();
  EXPECT_EQ(nav->transitionsRunning(), 1);
  EXPECT_TRUE(root->isVisible()) << "the page below shows through while the new one comes in";
  EXPECT_EQ(nav->childAt(10, 10), page.data()) << "the entering page takes the input";
  ASSERT_TRUE(waitSettled(nav.get()));
  EXPECT_FALSE(root->isVisible());

  nav->pop(true);
  settle();
  ASSERT_TRUE(detail.result()) << "the caller does not wait for the exit";
  EXPECT_EQ(*detail.result(), QVariant(true));
  EXPECT_TRUE(root->isVisible());
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible()) << "still leaving";
  EXPECT_EQ(nav->childAt(10, 10), root) << "a leaving page takes no input";
  ASSERT_TRUE(waitSettled(nav.get()));
  settle();
  EXPECT_FALSE(page) << "gone once it has left";

  // Popped while still coming in: the exit takes over and the count comes back to nothing.
  nav->pushNamed(QStringLiteral("/brief"));
  nav->pop(QVariant());
  EXPECT_EQ(nav->transitionsRunning(), 1);
  ASSERT_TRUE(waitSettled(nav.get()));
  EXPECT_EQ(nav->transitionsRunning(), 0);
  EXPECT_EQ(names(), QStringLiteral("/root"));
}

TEST_F(NavigatorTest, ANameThatOpensNothingChangesNothing) {
  nav->pushNamed(QStringLiteral("/detail"));
  const QString before = names();
  for (auto push : {+[](Navigator& n) { return n.pushNamed(QStringLiteral("/gone")); },
                    +[](Navigator& n) { return n.pushReplacementNamed(QStringLiteral("/gone")); },
                    +[](Navigator& n) { return n.pushNamedAndRemoveAll(QStringLiteral("/gone")); }}) {
    Task<QVariant> task = push(*nav);
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(halvo::waitFor(task).isValid());
    EXPECT_EQ(names(), before);
  }
  EXPECT_FALSE(halvo::waitFor(nav->push(nullptr)).isValid());
  EXPECT_FALSE(halvo::waitFor(nav->push(nav->currentPage())).isValid()) << "a page is on the stack once";
  EXPECT_EQ(names(), before);
}

TEST_F(NavigatorTest, OverlaysLeaveThePagesBelowOnScreen) {
  QWidget* root = nav->currentPage();
  nav->pushNamed(QStringLiteral("/overlay-sheet"));
  QWidget* sheet = nav->currentPage();
  EXPECT_EQ(nav->styleAt(1), RouteStyle::Overlay);
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(nav->childAt(10, 10), sheet) << "the overlay takes the input";

  nav->pushNamed(QStringLiteral("/page"));
  EXPECT_FALSE(root->isVisible());
  EXPECT_FALSE(sheet->isVisible());
  nav->pushNamed(QStringLiteral("/overlay-2"));
  EXPECT_TRUE(nav->pageAt(2)->isVisible()) << "an overlay shows the covering page under it";
  EXPECT_FALSE(sheet->isVisible());

  nav->pop(QVariant());
  nav->pop(QVariant());
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(nav->childAt(10, 10), sheet);
  nav->resize(500, 320);
  EXPECT_EQ(root->geometry(), nav->rect());
  EXPECT_EQ(sheet->geometry(), nav->rect());
}

TEST_F(NavigatorTest, NestedNavigatorsKeepTheirOwnStacks) {
  // A module page of the outer navigator holding its own navigator, as the full window's modules do.
  auto* module = new QWidget;
  auto* inner = new Navigator(module);
  inner->setRouteGenerator(testRoute);
  auto* layout = new QVBoxLayout(module);
  layout->addWidget(inner);
  nav->push(module);
  inner->pushNamed(QStringLiteral("/module-root"));
  auto detail = await(inner->pushNamed(QStringLiteral("/module-detail")));
  QWidget* detailPage = inner->currentPage();
  auto* back = new QPushButton(detailPage);

  EXPECT_EQ(nav->depth(), 2);
  EXPECT_EQ(inner->depth(), 2);
  EXPECT_EQ(Navigator::of(back), inner);
  EXPECT_EQ(Navigator::rootOf(back), nav.get());
  EXPECT_EQ(Navigator::of(module), nav.get());
  EXPECT_EQ(Navigator::of(nav.get()), nav.get());
  QWidget stranger;
  EXPECT_EQ(Navigator::of(&stranger), nullptr);

  // A page header's back button pops the nearest navigator, and never past its first page.
  EXPECT_TRUE(halvo::design::popNearestRoute(back));
  settle();
  ASSERT_TRUE(detail.result());
  EXPECT_EQ(inner->depth(), 1);
  EXPECT_FALSE(halvo::design::popNearestRoute(inner->currentPage()));
  EXPECT_EQ(nav->depth(), 2) << "the outer stack is not popped through a nested one";
}

// Esc and Alt+Left that the focused page leaves alone leave it, as its back control does; on
// a nested navigator's first page they go on to the navigator around it.
TEST_F(NavigatorTest, EscAndAltLeftLeaveAPushedPage) {
  auto* module = new QWidget;
  auto* inner = new Navigator(module);
  inner->setRouteGenerator(testRoute);
  inner->setAnimated(false);
  (new QVBoxLayout(module))->addWidget(inner);
  nav->push(module);
  inner->pushNamed(QStringLiteral("/module-root"));
  settle();
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool leaves;
  } keys[] = {{Qt::Key_Escape, Qt::NoModifier, true},
              {Qt::Key_Left, Qt::AltModifier, true},
              {Qt::Key_Back, Qt::NoModifier, true},
              {Qt::Key_Left, Qt::NoModifier, false},
              {Qt::Key_Escape, Qt::ShiftModifier, false}};
  for (const Key& k : keys) {
    auto detail = await(inner->pushNamed(QStringLiteral("/module-detail")));
    settle();
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
    // Sent to the page, as a key from its focused field would arrive after the field passed it on.
    QCoreApplication::sendEvent(inner->currentPage(), &press);
    settle();
    EXPECT_EQ(inner->depth(), k.leaves ? 1 : 2) << k.key << " " << int(k.modifiers);
    EXPECT_EQ(press.isAccepted(), k.leaves);
    if (!k.leaves) inner->pop(QVariant());
    settle();
  }
  QPointer<QWidget> modulePage(module);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(inner->currentPage(), &escape);
  settle();
  EXPECT_EQ(nav->depth(), 1) << "the outer navigator did not take the key its module left";
  EXPECT_TRUE(modulePage.isNull());
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(nav->currentPage(), &again);
  EXPECT_FALSE(again.isAccepted()) << "the first page of the outermost navigator took Esc";
}

TEST_F(NavigatorTest, APageThatGoesBeforeItsResultEndsItsRouteWithoutOne) {
  auto first = await(nav->pushNamed(QStringLiteral("/first")));
  QWidget* firstPage = nav->currentPage();
  auto second = await(nav->pushNamed(QStringLiteral("/second")));
  QWidget* secondPage = nav->currentPage();
  auto overlay = await(nav->pushNamed(QStringLiteral("/overlay")));

  // A page that ends its own route from one of its slots, with something above it.
  EXPECT_TRUE(nav->removeRoute(secondPage, 7));
  EXPECT_FALSE(nav->removeRoute(secondPage, 8)) << "already ended";
  EXPECT_EQ(names(), QStringLiteral("/root /first /overlay"));
  EXPECT_TRUE(firstPage->isVisible()) << "the overlay now lies over the first page";

  delete firstPage;
  EXPECT_EQ(names(), QStringLiteral("/root /overlay"));
  settle();
  ASSERT_TRUE(second.result());
  EXPECT_EQ(*second.result(), QVariant(7));
  ASSERT_TRUE(first.result());
  EXPECT_FALSE(first.result()->isValid());

  // The navigator itself goes (the full window closes) while a caller still waits.
  nav.reset();
  EXPECT_FALSE(overlay.result());
  settle();
  ASSERT_TRUE(overlay.result());
  EXPECT_FALSE(overlay.result()->isValid());
}

TEST_F(NavigatorTest, ACallerMayNavigateAgainRightAfterItsResult) {
  QStringList log;
  Navigator* n = nav.get();
  Task<> flow = [](Navigator* n, QStringList* log) -> Task<> {
    const QVariant picked = co_await n->pushNamed(QString::fromUtf8("/picker"));
    log->append(picked.toString());
    const QVariant saved = co_await n->pushReplacementNamed(QString::fromUtf8("/editor"));
    log->append(QString::fromUtf8(saved.toBool() ? "saved" : "not saved"));
  }(n, &log);
  n->pop(QStringLiteral("red"));
  settle();
  EXPECT_EQ(names(), QStringLiteral("/editor"));
  n->removeRoute(n->currentPage(), true);
  halvo::waitFor(flow);
  EXPECT_EQ(log, (QStringList{QStringLiteral("red"), QStringLiteral("saved")}));
}

}  // namespace
