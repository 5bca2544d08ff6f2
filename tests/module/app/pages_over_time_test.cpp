// Every page the route table opens, and every module root of the desktop's full window the table
// does not name (the letters home, the all-features and more pages), over time, as a user would
// meet it: signed in, against a loopback server that answers every request with nothing (or
// refuses every one), and against the real stand-in service holding a few records (the detail
// pages opened on them), every periodic timer on a hand-moved clock. Text is typed into each of
// its editors (on every tab of the main shell) and the cursor moved; then the page goes through
// its load and replies, state changes, ticks of every running timer and a reload of its records,
// and typing goes on. The same editor widgets must still be there with the text in order and the
// cursor where it was, a reload of the records a reader has scrolled through (more rows opened)
// keeps the rows and the place, and once the page rests it builds nothing and paints little.
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "app/app_routes.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/reloadable_page.h"
#include "app/route_args.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/loaders.h"
#include "design/motion.h"
#include "design/page_title.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "module/core/api_fixture.h"
#include "routes/main_shell_page.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"
#include "support/page_world.h"
#include "support/standin_thread.h"

using namespace halvo;
using namespace halvo::test;

namespace {

// Paint events and widgets added under one page while it rests.
class RestWatch : public QObject {
public:
  explicit RestWatch(QWidget* page) : page_(page) { qApp->installEventFilter(this); }
  ~RestWatch() override { qApp->removeEventFilter(this); }
  int paints = 0;  // of the page itself: each is a frame in which the page was drawn
  int added = 0;
  int loadingViews = 0;  // of the widgets added and what they hold, the loading views

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && page_ && (w == page_ || page_->isAncestorOf(w))) {
      if (event->type() == QEvent::Paint && w == page_) ++paints;
      if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
        ++added;
        // A view built inside a new container (a card and its body) joins the page with it.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (qobject_cast<design::LoadingView*>(child)) ++loadingViews;
        loadingViews += static_cast<int>(child->findChildren<design::LoadingView*>().size());
      }
    }
    return false;
  }

private:
  QPointer<QWidget> page_;
};

constexpr int kRestMs = 120;

struct Typed {
  QPointer<QWidget> editor;
  QString text;
  int cursor = 0;
};

QString textOf(QWidget* w) {
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
  return QString();
}

int cursorOf(QWidget* w) {
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->cursorPosition();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->textCursor().position();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->textCursor().position();
  return -1;
}

bool takesTyping(QWidget* w) {
  if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
  if (auto* l = qobject_cast<QLineEdit*>(w)) return !l->isReadOnly();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return !p->isReadOnly();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return !t->isReadOnly();
  return false;
}

// Tells every state object of the page that it changed, the way its own work does.
void announceChanges(QWidget* page) {
  for (QObject* o : page->findChildren<QObject*>()) {
    if (o->isWidgetType()) continue;
    const QMetaObject* m = o->metaObject();
    const int index = m->indexOfSignal("changed()");
    if (index >= 0 && m->method(index).enclosingMetaObject() != &QObject::staticMetaObject)
      QMetaObject::invokeMethod(o, "changed", Qt::DirectConnection);
  }
}

// The parts of a page a user can bring up without leaving it: the main shell's tabs; a page
// of one part otherwise. `show` brings up the part that holds a widget.
void showPartHolding(QWidget* page, QWidget* w) {
  auto* shell = qobject_cast<MainShellPage*>(page);
  if (!shell) return;
  for (int i = 0; i < MainShellPage::kTabs; ++i)
    if (shell->page(i) && shell->page(i)->isAncestorOf(w) && shell->index() != i) shell->tapTab(i);
}

int partsOf(QWidget* page) { return qobject_cast<MainShellPage*>(page) ? MainShellPage::kTabs : 1; }

void showPart(QWidget* page, int part) {
  if (auto* shell = qobject_cast<MainShellPage*>(page)) shell->tapTab(part);
}

// Where a reader is in a page: each shown scroll area's position and the height of what it
// scrolls (rows opened with "more" make it taller; a loading view in place of a list, or a list
// back at its first rows, makes it shorter).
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

// A reader opens more rows where a list offers them and scrolls every list that scrolls halfway
// down (and not to its end, where a shorter list would keep the position by chance).
void readFurther(QWidget* page) {
  for (QWidget* more : page->findChildren<QWidget*>(QStringLiteral("moreLine"))) {
    if (!more->isVisible()) continue;
    QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
    break;  // the list it belongs to is drawn anew with its rows
  }
  spinFor(30);
  for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
    if (!area->isVisible()) continue;
    QScrollBar* bar = area->verticalScrollBar();
    if (bar->maximum() > 40) bar->setValue(bar->maximum() / 2);
  }
}

void expectSamePlace(QWidget* page, const Place& before) {
  const Place after = placeOf(page);
  for (int i = 0; i < before.areas.size(); ++i) {
    ASSERT_TRUE(before.areas[i]) << "a list the reader was in was destroyed";
    const int at = static_cast<int>(after.areas.indexOf(before.areas[i]));
    ASSERT_GE(at, 0) << "a list the reader was in is no longer shown";
    EXPECT_EQ(after.values[at], before.values[i])
        << "the scroll position of " << page->metaObject()->className();
    EXPECT_GE(after.heights[at], before.heights[i]) << "rows the reader had opened are gone";
  }
}

enum class Service { Answers, Refuses, StandIn };

// What a user does on a page that starts its periodic work (a code's countdown, the focus
// timer): fields filled, then controls tapped, by name.
struct Starter {
  const char* route;
  std::vector<std::pair<const char*, const char*>> fill;
  std::vector<const char*> tap;
};
const Starter kStarters[] = {
    {"/pkgAccount/pages/register/register", {{"emailField", "reed@halvo.local"}}, {"codePill"}},
    {"/pkgAccount/pages/forgot-pwd/forgot-pwd", {{"emailField", "reed@halvo.local"}}, {"sendBar"}},
    {"/pkgMember/pages/m4/m4", {}, {"emailRow"}},
    {"/pkgMember/pages/m4/m4", {{"新邮箱", "reed@halvo.local"}}, {"codeButton"}},
    {"/pkgFeature/pages/timer/timer", {}, {"timerButton"}},
    // A star shows a banner that hides itself a moment later.
    {"/pages/all-features/all-features", {}, {"star"}},
};

QWidget* editorIn(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
    return w;
  if (auto* l = w->findChild<QLineEdit*>()) return l;
  if (auto* p = w->findChild<QPlainTextEdit*>()) return p;
  return w->findChild<QTextEdit*>();
}

void start(QWidget* page, const QString& route) {
  // A control the page builds from its first reply is there once that reply is in (late on a
  // busy machine).
  const auto named = [page](const char* name) {
    QWidget* found = nullptr;
    spinUntil(
        [&] {
          found = page->findChild<QWidget*>(QString::fromUtf8(name));
          return found != nullptr;
        },
        10000);
    return found;
  };
  for (const Starter& s : kStarters) {
    if (route != QLatin1String(s.route)) continue;
    for (const auto& [name, text] : s.fill) {
      auto* field = named(name);
      QWidget* editor = field ? editorIn(field) : nullptr;
      ASSERT_TRUE(editor) << name;
      editor->setFocus(Qt::OtherFocusReason);
      QTest::keyClicks(editor, QString::fromUtf8(text));
    }
    for (const char* name : s.tap) {
      auto* control = named(name);
      ASSERT_TRUE(control) << name;
      QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
      spinFor(30);
    }
  }
}

class PagesOverTimeTest : public ApiFixture, public ::testing::WithParamInterface<Service> {
protected:
  PagesOverTimeTest() : auth(&storage, &api, &credentials, &clock), appearance(&storage) {
    design::motion::setFrameClock(&frameClock_);
    Clock::replaceSystem(&clock);
    QString user = QStringLiteral("10001");
    if (GetParam() == Service::Answers) {
      reply(200, R"({"code":0,"data":{}})");
    } else if (GetParam() == Service::Refuses) {
      reply(500, R"({"code":1,"message":"busy"})");
    } else {
      standin = std::make_unique<StandinThread>(standinDir.path());
      client.setBaseUrl(QUrl(standin->service().baseUrl()));
      user = QString::number(standin->service().demoMoruId());
    }
    storage.setString(QStringLiteral("moru_id"), user);
    world.open({QSize(900, 860), QColor(0xD9, 0xA4, 0x41), true}, [this](QWidget* r) {
      PageWorld::provide(r, &auth, &storage, &inbox, &bus, static_cast<RecordsWritten*>(&bus));
      appearance.provideTo(r);
    });
  }
  ~PagesOverTimeTest() override {
    world.close();
    Clock::replaceSystem(nullptr);
    design::motion::setFrameClock(nullptr);
  }

  // Lets the page's requests be answered and what they started settle: first until no request
  // is on its way (a loaded machine may take long to answer one), then a few passes more.
  void settle() { settleRequests(client); }
  // A few seconds one at a time (count-ups, countdowns, the looping views' frames), then as
  // long as the slowest running timer takes, so every one fires. What the timers do when they
  // fire builds no widget (replies that arrive meanwhile may).
  void tick() {
    RestWatch watch(root.get());
    int built = 0;
    auto advance = [&](ManualClock& c, std::chrono::milliseconds by) {
      const int before = watch.added;
      c.advance(by);
      built += watch.added - before;
    };
    for (int i = 0; i < 3; ++i) {
      advance(clock, std::chrono::seconds(1));
      advance(frameClock_, std::chrono::seconds(1));
      QCoreApplication::processEvents();
    }
    ranTimers = std::max(ranTimers, clock.activeTimers());
    const auto longest =
        std::min<std::chrono::milliseconds>(clock.longestInterval(), std::chrono::minutes(10));
    if (longest > std::chrono::seconds(1)) {
      advance(clock, longest);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(built, 0) << "a tick built widgets";
  }
  // Its load and replies, a change of its state, the periodic timers and records changed
  // elsewhere.
  void drive(QWidget* page) {
    settle();
    announceChanges(page);
    settle();
    tick();
    settle();
    QList<ReloadableModulePage*> reloadable;
    if (auto* r = dynamic_cast<ReloadableModulePage*>(page)) reloadable << r;
    for (QWidget* w : page->findChildren<QWidget*>())
      if (auto* r = dynamic_cast<ReloadableModulePage*>(w)) reloadable << r;
    // A reader further down the list when the records are read again (a save elsewhere) stays
    // where they were: the rows are replaced in place, no loading view takes the list's place.
    // Against the stand-in the records come back the same (on the other services the lists are
    // empty or failed).
    const bool reading = GetParam() == Service::StandIn && !reloadable.isEmpty();
    if (reading) {
      readFurther(page);
      settle();
    }
    const Place place = placeOf(page);
    {
      RestWatch watch(page);
      for (ReloadableModulePage* r : reloadable) r->reloadModule();
      settle();
      if (reading) {
        EXPECT_EQ(watch.loadingViews, 0) << "a reload put a loading view in place of what was shown";
        expectSamePlace(page, place);
      }
    }
    announceChanges(page);
    tick();
    settle();
  }
  // Types into the page, drives it over time and watches it rest (the property above).
  void exercise(QPointer<QWidget> page, const QString& name, QStringList& timed) {
    settle();
    ranTimers = 0;
    start(page, name);
    if (GetParam() == Service::StandIn && name == QLatin1String("/pages/tipcase/tipcase")) writeALetter(page);
    settle();

    // "12" and the cursor between the two (digits: number and amount fields take them too), in every editor
    // of every part of the page.
    QList<Typed> typed;
    for (int part = 0; part < partsOf(page); ++part) {
      showPart(page, part);
      settle();
      // Typing may build parts of the page anew (a search's results): what went is skipped.
      const QList<QWidget*> found = page->findChildren<QWidget*>();
      const QList<QPointer<QWidget>> widgets(found.begin(), found.end());
      for (QWidget* w : widgets) {
        if (!w || !takesTyping(w)) continue;
        if (std::any_of(typed.begin(), typed.end(), [w](const Typed& t) { return t.editor == w; })) continue;
        w->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w, QStringLiteral("12"));
        QTest::keyClick(w, Qt::Key_Left);
        typed << Typed{w, textOf(w), cursorOf(w)};
      }
    }
    auto expectKept = [&](const char* when) {
      SCOPED_TRACE(when);
      for (const Typed& t : typed) {
        EXPECT_TRUE(t.editor) << "an editor was destroyed";
        if (!t.editor) continue;
        EXPECT_TRUE(page->isAncestorOf(t.editor)) << t.editor->objectName().toStdString();
        EXPECT_EQ(textOf(t.editor), t.text);
        EXPECT_EQ(cursorOf(t.editor), t.cursor);
      }
    };

    drive(page);
    ASSERT_TRUE(page);
    expectKept("after its load, changes, ticks and a reload");

    // Typing goes on where the cursor was, in each editor in turn, while the timers run.
    for (Typed& t : typed) {
      if (!t.editor) continue;
      showPartHolding(page, t.editor);
      t.editor->setFocus(Qt::OtherFocusReason);
      QTest::keyClicks(t.editor, QStringLiteral("3"));
      t.text.insert(t.cursor, QLatin1Char('3'));
      ++t.cursor;
      tick();
    }
    drive(page);
    ASSERT_TRUE(page);
    expectKept("typing on between ticks");
    if (ranTimers > 0) timed << name;

    // At rest, once the answers to what the last ticks asked have come: nothing is built again,
    // and the page is drawn at most once a frame (the ambient animations of the design ask for a
    // frame now and then; a page that redraws itself on every event loop pass or rebuilds in a
    // loop asks for far more).
    settle();
    spinFor(kRestMs);
    RestWatch rest(page);
    spinFor(kRestMs);
    EXPECT_EQ(rest.added, 0);
    EXPECT_LE(rest.paints, kRestMs / 16 + 2);
  }

  int ranTimers = 0;

  // A few records of the signed-in user at the stand-in; the arguments that open the detail
  // pages on them.
  QHash<QString, QJsonObject> seedStandIn() {
    const QString user = storage.getString(QStringLiteral("moru_id"));
    auto idIn = [](const Outcome& out, const QStringList& keys) {
      // The first of `keys` anywhere in the reply, depth first.
      std::function<QString(const QJsonValue&)> find = [&](const QJsonValue& v) -> QString {
        if (v.isObject()) {
          const QJsonObject o = v.toObject();
          for (const QString& k : keys)
            if (o.contains(k) && !o.value(k).isObject() && !o.value(k).isArray())
              return o.value(k).toVariant().toString();
          for (const QJsonValue& child : o)
            if (QString id = find(child); !id.isEmpty()) return id;
        } else if (v.isArray()) {
          for (const QJsonValue& child : v.toArray())
            if (QString id = find(child); !id.isEmpty()) return id;
        }
        return QString();
      };
      EXPECT_FALSE(out.error) << out.message().toStdString();
      return out.reply ? find(*out.reply) : QString();
    };
    // More entries than the vault shows at first, so a reader can open more of them.
    QStringList entries{QStringLiteral("Walked by the river after lunch"),
                        QStringLiteral("Read two chapters on the train home")};
    for (int i = 1; i <= 9; ++i)
      entries << QStringLiteral("Evening note %1 about the garden and the week").arg(i);
    for (const QString& text : entries)
      outcomeOf(api.submitDiaryV2(user, text, QStringLiteral("平静"), QString(), QString(), false));
    const QString diary =
        idIn(outcomeOf(api.getDiaryList(user, 1, 20)), {QStringLiteral("diary_id"), QStringLiteral("id")});
    outcomeOf(api.addTodo(user, QStringLiteral("Water the tomatoes"), QString()));
    outcomeOf(api.createFolder(user, QStringLiteral("Trips")));
    for (const char* amount : {"12", "30"})
      outcomeOf(api.ledgerAdd(user, QJsonObject{{QStringLiteral("direction"), QStringLiteral("expense")},
                                                {QStringLiteral("amount"), QString::fromLatin1(amount)},
                                                {QStringLiteral("category"), QStringLiteral("餐饮")}}));
    const QString record =
        idIn(outcomeOf(api.ledgerList(user, 1, 20)), {QStringLiteral("record_id"), QStringLiteral("id")});
    outcomeOf(api.driftPublish(user, false, QString(), QStringLiteral("Weekend plans"),
                               {QStringLiteral("Hills"), QStringLiteral("Sea")},
                               QStringLiteral("Where to go")));
    const QString bottle = idIn(outcomeOf(api.driftMine(user, 1, QString())),
                                {QStringLiteral("bottle_id"), QStringLiteral("id")});
    EXPECT_FALSE(diary.isEmpty());
    EXPECT_FALSE(record.isEmpty());
    EXPECT_FALSE(bottle.isEmpty());
    return {
        {QStringLiteral("/pages/diary-detail/diary-detail"), routes::DiaryDetailArgs{diary}.toJson()},
        {QStringLiteral("/pkgFeature/pages/ledger/ledger-add"), routes::LedgerRecordArgs{record}.toJson()},
        {QStringLiteral("/pkgFeature/pages/ledger/ledger-detail"), routes::LedgerRecordArgs{record}.toJson()},
        {QStringLiteral("/pkgFeature/pages/drift/drift-detail"), routes::DriftDetailArgs{bottle}.toJson()},
    };
  }

  // On the letter page: "问一封", a question, "问它", then through the service's questions until
  // the letter is being written (its elapsed time counts each second).
  void writeALetter(QWidget* page) {
    auto tap = [&](QWidget* w) {
      ASSERT_TRUE(w);
      QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
      settle();
    };
    tap(page->findChild<design::ActionPill*>());
    auto* field = page->findChild<QWidget*>(QStringLiteral("questionField"));
    ASSERT_TRUE(field && editorIn(field));
    editorIn(field)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(editorIn(field), QStringLiteral("Should I take the job closer to home"));
    tap(page->findChild<QWidget*>(QStringLiteral("askButton")));
    for (int i = 0; i < 8 && page->findChild<QWidget*>(QStringLiteral("next")); ++i) {
      ASSERT_TRUE(spinUntil([&] { return page->findChild<QWidget*>(QStringLiteral("next")) != nullptr; }));
      tap(page->findChild<QWidget*>(QStringLiteral("next")));
    }
    EXPECT_TRUE(spinUntil([&] { return page->findChild<QWidget*>(QStringLiteral("elapsed")) != nullptr; }))
        << "no letter in writing";
  }

  QTemporaryDir standinDir;
  std::unique_ptr<StandinThread> standin;

  ManualClock clock;
  // The looping views' frames stay on their own clock, apart from the page's timers.
  ManualClock frameClock_;
  ScreenDiaryInbox inbox;
  DesktopBus bus;
  AuthService auth;
  AppearanceService appearance;
  PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

TEST_P(PagesOverTimeTest, EveryRouteKeepsWhatIsTypedAndRestsWhenIdle) {
  QStringList timed;
  const QHash<QString, QJsonObject> args =
      GetParam() == Service::StandIn ? seedStandIn() : QHash<QString, QJsonObject>();
  QSet<QByteArray> covered;
  for (const QString& name : AppRoutes::names()) {
    SCOPED_TRACE(name.toStdString());
    nav->pushNamedAndRemoveAll(name, args.value(name));
    QPointer<QWidget> page = nav->currentPage();
    ASSERT_TRUE(page);
    covered.insert(page->metaObject()->className());
    exercise(page, name, timed);
    if (HasFatalFailure()) return;
  }
  // The full window's module roots the route table does not build (each module there whose
  // root is a routed page was met above).
  desktop::DesktopFullShellState shell;
  for (const desktop::PageSpec& spec : shell.allSpecs(nullptr)) {
    QWidget* built = spec.builder ? spec.builder() : nullptr;
    ASSERT_TRUE(built) << spec.id.toStdString();
    if (covered.contains(built->metaObject()->className())) {
      delete built;
      continue;
    }
    covered.insert(built->metaObject()->className());
    SCOPED_TRACE(spec.id.toStdString());
    nav->push(built);
    while (nav->depth() > 1) nav->removeRoute(nav->pageAt(0));
    QPointer<QWidget> page = nav->currentPage();
    ASSERT_EQ(page, built);
    exercise(page, spec.id, timed);
    if (HasFatalFailure()) return;
  }
  std::printf("pages with periodic timers: %s\n", qPrintable(timed.join(QStringLiteral(", "))));
}

// The letter reading page over a letter written at the stand-in. A like or an add to the to-dos
// changes the top bar's buttons; the reader keeps the place in the letter: the cards' list where
// it was scrolled to, the text selected in a layer.
class LetterPageOverTimeTest : public PagesOverTimeTest {
protected:
  // A letter asked, its questions answered and written; its request id.
  QString writtenLetter() {
    const QString user = storage.getString(QStringLiteral("moru_id"));
    const Outcome asked =
        outcomeOf(api.askTipcase(user, QStringLiteral("Should I take the job closer to home")));
    EXPECT_FALSE(asked.error) << asked.message().toStdString();
    if (!asked.reply) return QString();
    const QJsonObject data = asked.reply->value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("request_id")).toString();
    QJsonArray answers;
    for (const QJsonValue& q : data.value(QStringLiteral("questions")).toArray())
      answers.append(QJsonObject{{QStringLiteral("question"), q.toObject().value(QStringLiteral("question"))},
                                 {QStringLiteral("answer"), QStringLiteral("Mostly the commute")}});
    if (!answers.isEmpty()) EXPECT_FALSE(outcomeOf(api.answerTipcase(user, id, answers)).error);
    EXPECT_FALSE(outcomeOf(client.post(QStringLiteral("/_standin/tipcase/advance"),
                                       {{QStringLiteral("request_id"), id}}))
                     .error);
    EXPECT_FALSE(outcomeOf(api.getTipcaseDetail(user, id)).error);  // written at this read
    return id;
  }
};

TEST_P(LetterPageOverTimeTest, ALikeOrAnAddToTheToDosKeepsTheReadersPlace) {
  const QString id = writtenLetter();
  ASSERT_FALSE(id.isEmpty());
  // Lower than the letter's cards, so their list scrolls.
  root->resize(900, 340);
  auto* page = new tipcase::TipcaseDetailPage(id, QString(), QString());
  QPointer<tipcase::TipcaseDetailPage> guard(page);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return guard && guard->bodyName() == QLatin1String("letter"); }, 20000));
  settle();
  struct Action {
    const char* what;
    std::function<void()> act;
  };
  auto tap = [&](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
  const Action actions[] = {
      {"like", [&] { tap(page->likeButton()); }},
      {"unlike", [&] { tap(page->likeButton()); }},
      {"to-dos",
       [&] {
         // The solving layer's steps are offered; the first one is added.
         tap(page->todoButton());
         ASSERT_TRUE(spinUntil([&] { return root->findChild<design::GlassDialog*>() != nullptr; }));
         root->findChild<design::GlassDialog*>()->close(QVariant(QVariantList{0}));
       }},
  };
  for (const Action& a : actions) {
    SCOPED_TRACE(a.what);
    // The brief view's cards, scrolled halfway.
    page->state()->brief = true;
    page->refresh();
    settle();
    QPointer<QScrollArea> cards = page->findChild<QScrollArea*>(QStringLiteral("briefList"));
    ASSERT_TRUE(cards);
    ASSERT_GT(cards->verticalScrollBar()->maximum(), 20) << "the cards do not scroll";
    cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->maximum() / 2);
    const int scrolled = cards->verticalScrollBar()->value();
    const tipcase::IconKind liked = page->likeButton()->kind();
    a.act();
    settle();
    ASSERT_TRUE(cards) << "the cards' list was built anew";
    EXPECT_EQ(cards->verticalScrollBar()->value(), scrolled);
    if (QLatin1String(a.what) != QLatin1String("to-dos")) EXPECT_NE(page->likeButton()->kind(), liked);

    // The full view's layer, a part of its text selected.
    page->state()->brief = false;
    page->refresh();
    settle();
    QPointer<QTextEdit> layer = page->findChild<QTextEdit*>(QStringLiteral("layerText"));
    ASSERT_TRUE(layer);
    QTextCursor cursor = layer->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    layer->setTextCursor(cursor);
    const QString selected = layer->textCursor().selectedText();
    ASSERT_FALSE(selected.isEmpty());
    a.act();
    settle();
    ASSERT_TRUE(layer) << "the layer's text was built anew";
    EXPECT_EQ(layer->textCursor().selectedText(), selected);
  }
}

INSTANTIATE_TEST_SUITE_P(Service, LetterPageOverTimeTest, ::testing::Values(Service::StandIn),
                         [](const ::testing::TestParamInfo<Service>&) { return std::string("StandIn"); });

INSTANTIATE_TEST_SUITE_P(Service, PagesOverTimeTest,
                         ::testing::Values(Service::Answers, Service::Refuses, Service::StandIn),
                         [](const ::testing::TestParamInfo<Service>& info) {
                           switch (info.param) {
                             case Service::Answers:
                               return std::string("Answers");
                             case Service::Refuses:
                               return std::string("Refuses");
                             case Service::StandIn:
                               return std::string("StandIn");
                           }
                           return std::string();
                         });

}  // namespace
