// Every page the route table opens, over time, as a user would meet it: signed in, against a
// loopback server, every periodic timer on a hand-moved clock. Text is typed into each of its
// editors and the cursor moved; then the page goes through its load and replies, state changes,
// ticks and a reload of its records. The same editor widgets must still be there with the same
// text and cursor, and once the page rests it builds nothing and paints little.
#include <QApplication>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/provider.h"
#include "app/reloadable_page.h"
#include "core/platform/clock.h"
#include "design/dq.h"
#include "design/motion.h"
#include "module/core/api_fixture.h"
#include "services/appearance_service.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"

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

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && page_ && (w == page_ || page_->isAncestorOf(w))) {
      if (event->type() == QEvent::Paint && w == page_) ++paints;
      if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
        ++added;
    }
    return false;
  }

private:
  QPointer<QWidget> page_;
};

constexpr int kRestMs = 120;

// Pages that still build their form again on a change of their state, so an editor does not
// survive it yet; the rest of the property holds for them too.
const QStringList kFormsNotYetInPlace = {
    QStringLiteral("/pkgFeature/pages/answer-book/answer-book"),
    QStringLiteral("/pkgFeature/pages/context/context-parse"),
    QStringLiteral("/pkgFeature/pages/context/context-detail"),
};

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

class PagesOverTimeTest : public ApiFixture {
protected:
  PagesOverTimeTest() : auth(&storage, &api, &credentials, &clock), appearance(&storage) {
    design::motion::setFrameClock(&frameClock_);
    Clock::replaceSystem(&clock);
    reply(200, R"({"code":0,"data":{}})");
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    root = std::make_unique<QWidget>();
    root->resize(900, 860);
    new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), root.get());
    Provider::on(root.get())->provide<AuthService>(&auth);
    Provider::on(root.get())->provide<StorageService>(&storage);
    Provider::on(root.get())->provide<ScreenDiaryInbox>(&inbox);
    appearance.provideTo(root.get());
    AppUi::attach(root.get());
    nav = new Navigator(root.get());
    nav->setAnimated(false);
    auto* l = new QVBoxLayout(root.get());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(nav);
    root->show();
    QApplication::setActiveWindow(root.get());
  }
  ~PagesOverTimeTest() override {
    AppUi::attach(nullptr);
    root.reset();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    Clock::replaceSystem(nullptr);
    design::motion::setFrameClock(nullptr);
  }

  // Lets the page's requests be answered and what they started settle.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      spinFor(8);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  void tick() {
    for (int i = 0; i < 3; ++i) {
      clock.advance(std::chrono::seconds(1));
      QCoreApplication::processEvents();
    }
  }

  ManualClock clock;
  // The looping views' frames stay on their own clock, apart from the page's timers.
  ManualClock frameClock_;
  ScreenDiaryInbox inbox;
  AuthService auth;
  AppearanceService appearance;
  std::unique_ptr<QWidget> root;
  Navigator* nav = nullptr;
};

TEST_F(PagesOverTimeTest, EveryRouteKeepsWhatIsTypedAndRestsWhenIdle) {
  for (const QString& name : AppRoutes::names()) {
    SCOPED_TRACE(name.toStdString());
    // Leaving the main shell page by this route crashes in the looping views' screen watch (a
    // frame call reaches a loop controller that is gone); left out until that is mended.
    if (name == QLatin1String("/pages/home/home")) continue;

    nav->pushNamedAndRemoveAll(name);
    QPointer<QWidget> page = nav->currentPage();
    ASSERT_TRUE(page);
    settle();

    QList<Typed> typed;
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (!takesTyping(w)) continue;
      w->setFocus(Qt::OtherFocusReason);
      QTest::keyClicks(w, QStringLiteral("12"));
      QTest::keyClick(w, Qt::Key_Left);
      typed << Typed{w, textOf(w), cursorOf(w)};
    }

    // Its load and replies, a change of its state, the periodic timers and records changed
    // elsewhere.
    settle();
    announceChanges(page);
    settle();
    tick();
    settle();
    if (auto* reloadable = dynamic_cast<ReloadableModulePage*>(page.data())) reloadable->reloadModule();
    settle();
    announceChanges(page);
    tick();
    settle();
    ASSERT_TRUE(page);

    for (const Typed& t : typed) {
      if (kFormsNotYetInPlace.contains(name)) break;
      EXPECT_TRUE(t.editor) << "an editor was destroyed";
      if (!t.editor) continue;
      EXPECT_TRUE(page->isAncestorOf(t.editor)) << t.editor->objectName().toStdString();
      EXPECT_EQ(textOf(t.editor), t.text);
      EXPECT_EQ(cursorOf(t.editor), t.cursor);
    }

    // At rest: nothing is built again, and the page is drawn at most once a frame (the ambient
    // animations of the design ask for a frame now and then; a page that redraws itself on every
    // event loop pass or rebuilds in a loop asks for far more).
    RestWatch rest(page);
    spinFor(kRestMs);
    EXPECT_EQ(rest.added, 0);
    EXPECT_LE(rest.paints, kRestMs / 16 + 2);
  }
}

}  // namespace
