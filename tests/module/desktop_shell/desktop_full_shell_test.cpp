#include "shell_fixture.h"

#include "core/platform/freed_memory.h"
#include "design/ambient_background.h"
#include "design/appearance_page.h"
#include "design/aura_background.h"
#include "design/field_drafts.h"
#include "design/motion.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/surface.h"
#include "design/ui_scale.h"
#include "desktop/panels/display_settings.h"
#include "desktop/widgets/coach/coach_overlay.h"
#include "desktop/widgets/dock/desktop_dock.h"
#include "desktop/widgets/letters_home/home_views.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "design/paper_field.h"
#include "features/todo/todo_detail_page.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "routes/placeholder_page.h"
#include "support/loopback_http_server.h"
#include "support/screenshot.h"
#include "widgets/capture_sheet.h"

#include <QDir>
#include <algorithm>
#include <string>
#include <QGraphicsEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmapCache>
#include <QPointer>
#include <QPlainTextEdit>

using namespace halvo;
using namespace halvo::test;
using halvo::desktop::DesktopFullShellState;
using halvo::desktop::ModuleHost;
using halvo::desktop::PageSpec;
using halvo::desktop::ReloadableModulePage;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// ---- The catalogue ----

struct CatalogueRow {
  const char* id;
  const char* title;
  const char* group;
  bool navGroup;
  const char* subtitle;
  const char* token;  // "diary", "todo", "ledger", "letters", "diary+letters" or "0"
  bool wide;
};

const CatalogueRow kCatalogue[] = {
    {"home", "笺匣首页", "导航", false, "想问就问，不问也在", "diary+letters", true},
    {"all", "全部功能", "导航", true, "手记 / 待办 / 记账 / 洞察 / 社区 …", "0", true},
    {"tipcase", "全部笺匣", "记录", false, "求笺匣 · 我的笺匣（Ctrl+Alt+J）", "letters", true},
    {"diary", "手记", "记录", false, "随手记一句，和手机端同一份数据", "diary", false},
    {"todo", "待办", "记录", false, "分组清单 · 截止日 · 步骤 · 专注", "todo", false},
    {"ledger", "记账", "记录", false, "收支明细与统计", "ledger", true},
    {"growth", "成长看板", "洞察", false, "七维度进度与趋势", "0", false},
    {"folders", "日记秘库", "洞察", false, "按文件夹归档的手记", "diary", false},
    {"answer", "答案之书", "工具", false, "犹豫时翻一页", "0", false},
    {"timer", "专注计时", "工具", false, "番茄钟 · 专注时段", "0", false},
    {"context", "链接分析", "工具", false, "粘贴一段话，看清言外之意", "0", false},
    {"story", "生活物语", "工具", false, "把日子过成故事", "0", false},
    {"community", "社群动态", "社区", false, "官方发布，只读", "0", true},
    {"knowledge", "知识库", "社区", false, "官方沉淀的方法论", "0", true},
    {"harbor", "港湾", "社区", false, "遇到麻烦，联系平台", "0", false},
    {"drift", "漂流物语", "社区", false, "把心事装进瓶子扔出去", "0", false},
    {"me", "我的", "我", true, "账号 · 外观 · 关于与协议", "0", true},
    {"more", "更多", "我", false, "消息 / 积分 / 问 AI / 会员 …", "0", false},
    {"feedback", "反馈共创", "共建", false, "写一条建议或举报 · 我们逐条跟进", "0", false},
};

TEST(FullShellCatalogue, NineteenModulesInOrderWithTheirTokensAndWidths) {
  DesktopFullShellState state;
  DesktopBus bus;
  bus.bumpDiary();
  bus.bumpDiary();
  bus.bumpTodo();
  bus.bumpLedger();
  bus.bumpLedger();
  bus.bumpLedger();
  for (int i = 0; i < 4; ++i) bus.bumpLetters();
  const QList<PageSpec>& specs = state.allSpecs(&bus);
  ASSERT_EQ(specs.size(), std::size(kCatalogue));
  for (int i = 0; i < specs.size(); ++i) {
    const CatalogueRow& row = kCatalogue[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(specs[i].id, QLatin1String(row.id));
    EXPECT_EQ(specs[i].title, u(row.title));
    EXPECT_EQ(specs[i].group, u(row.group));
    EXPECT_EQ(specs[i].navGroup.has_value(), row.navGroup);
    if (row.navGroup) {
      EXPECT_EQ(*specs[i].navGroup, u("导航"));
    }
    EXPECT_EQ(specs[i].subtitle.value_or(QString()), u(row.subtitle));
    EXPECT_EQ(specs[i].wide, row.wide);
    const int expected = QLatin1String(row.token) == QLatin1String("diary")     ? 2
                         : QLatin1String(row.token) == QLatin1String("todo")    ? 1
                         : QLatin1String(row.token) == QLatin1String("ledger")  ? 3
                         : QLatin1String(row.token) == QLatin1String("letters") ? 4
                         : QLatin1String(row.token) == QLatin1String("diary+letters") ? 2 + 4
                                                                                : 0;
    EXPECT_EQ(specs[i].reloadToken(bus), expected);
    EXPECT_EQ(DesktopFullShellState::hostIdentity(specs[i], bus),
              QLatin1String(row.id) + QLatin1Char('-') + QString::number(expected));
  }
  // Built once per bus; the 17 modules after "home" and "all" are made anew on each call.
  EXPECT_EQ(&state.allSpecs(&bus), &specs);
  const QList<PageSpec> modules = DesktopFullShellState::moduleSpecs();
  ASSERT_EQ(modules.size(), 17);
  EXPECT_EQ(modules.first().id, QStringLiteral("tipcase"));
}

TEST(FullShellCatalogue, FeatureEntriesSkipTheNavigationPagesAndMeIsNotPinnable) {
  const auto entries = DesktopFullShellState::featureEntries(DesktopFullShellState().buildSpecs());
  ASSERT_EQ(entries.size(), 17);
  EXPECT_EQ(entries.first().id, QStringLiteral("tipcase"));
  for (const auto& e : entries) {
    EXPECT_NE(e.id, QStringLiteral("home"));
    EXPECT_NE(e.id, QStringLiteral("all"));
    EXPECT_EQ(e.pinnable, e.id != QStringLiteral("me")) << e.id.toStdString();
  }
  // The decoration table gives the colour; "tipcase" and "more" have none.
  EXPECT_FALSE(entries[0].colour.has_value());
  EXPECT_EQ(entries[1].colour, QColor(0x7C, 0x9C, 0x8A));
}

TEST(FullShellCatalogue, NavigationRowsPinsAndWhatCanBeAdded) {
  const QList<PageSpec> specs = DesktopFullShellState().buildSpecs();
  const auto groups = DesktopFullShellState::navGroups(specs);
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0].label, u("导航"));
  ASSERT_EQ(groups[0].entries.size(), 2);
  EXPECT_EQ(groups[0].entries[0].index, 1);
  EXPECT_EQ(groups[0].entries[1].index, 16);

  // Ids without a row and rows of the fixed group show no shortcut.
  const QStringList stored{"ledger", "nope", "all", "diary", "me"};
  const auto pinned = DesktopFullShellState::pinnedEntries(specs, stored);
  ASSERT_EQ(pinned.size(), 2);
  EXPECT_EQ(pinned[0].spec.id, QStringLiteral("ledger"));
  EXPECT_EQ(pinned[0].index, 5);
  EXPECT_EQ(pinned[1].spec.id, QStringLiteral("diary"));

  const auto addable = DesktopFullShellState::addableEntries(specs, stored);
  QStringList ids;
  for (const auto& e : addable) ids << e.spec.id;
  EXPECT_TRUE(ids.contains(QStringLiteral("home")));
  EXPECT_TRUE(ids.contains(QStringLiteral("feedback")));
  EXPECT_FALSE(ids.contains(QStringLiteral("ledger")));
  EXPECT_FALSE(ids.contains(QStringLiteral("all")));
  EXPECT_FALSE(ids.contains(QStringLiteral("me")));
  EXPECT_EQ(ids.size(), 19 - 2 - 2);
}

TEST(FullShellCatalogue, ContentWidthAndSideWidth) {
  const QList<PageSpec> specs = DesktopFullShellState().buildSpecs();
  struct Case {
    int index;
    bool compact;
    int width;
  } cases[] = {{3, true, 900},   {5, true, 1160}, {3, false, 1160},
               {5, false, 1160}, {6, true, 900},  {0, true, 1160}};
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopFullShellState::contentWidthFor(specs[c.index], c.compact), c.width)
        << c.index << c.compact;
  }
  EXPECT_FALSE(DesktopFullShellState::expandedFor(999));
  EXPECT_TRUE(DesktopFullShellState::expandedFor(1000));
}

// ---- The shell in a window ----

class FullShellTest : public ShellFixture {
protected:
  // User 10001 signed in, the service on 127.0.0.1 answering every request with empty lists.
  void signedInWithEmptyLists(LoopbackHttpServer& server) {
    server.setResponse({200, R"({"code":0,"data":[]})"});
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    Provider::on(root.get())->provide<AuthService>(&auth);
  }
  // The service on 127.0.0.1 answering every request with `body`; every account name signs in
  // as the user of that number.
  void serve(LoopbackHttpServer& server, std::string body) {
    server.setHandler([body](const RecordedRequest& r) {
      if (r.path == "/login") {
        const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        const QJsonObject reply{{"code", 0}, {"moru_id", sent.value("account")}, {"user", QJsonObject()}};
        return CannedResponse{200, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()};
      }
      return CannedResponse{200, body};
    });
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
  }
  // The real sign-out of whoever is signed in, then the sign-in of `account`.
  void switchTo(const char* account) {
    Task<> out = auth.clear();
    ASSERT_TRUE(spinUntil([&] { return out.isReady(); }));
    Task<> in = auth.login(QString::fromLatin1(account), QStringLiteral("pw"));
    ASSERT_TRUE(spinUntil([&] { return in.isReady(); }));
    ASSERT_EQ(auth.moruId(), QString::fromLatin1(account));
  }
  // User 10001 signed in on a service that answers every request with an empty object, and what
  // pages keep their drafts with: the session, its store, the bus.
  void signedInWithDrafts(LoopbackHttpServer& server) {
    serve(server, R"({"code":0,"data":{}})");
    ASSERT_NO_FATAL_FAILURE(switchTo("10001"));
    Provider::on(root.get())->provide<AuthService>(&auth);
    Provider::on(root.get())->provide<StorageService>(&storage);
    Provider::on(root.get())->provide<DesktopBus>(&bus);
  }
};

TEST_F(FullShellTest, Widths999And1000CollapseOrExpandTheNavigation) {
  for (const auto& [width, side, contentLeft] : {std::tuple{999, 60, 84}, std::tuple{1000, 196, 220}}) {
    SCOPED_TRACE(width);
    makeShell(QSize(width, 720));
    EXPECT_EQ(shell->expanded(), width >= 1000);
    EXPECT_EQ(shell->sideNav()->width(), side);
    EXPECT_EQ(shell->sideNav()->geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(shell->sideNav()->height(), 720 - 20);
    const QRect area = shell->contentArea()->geometry();
    EXPECT_EQ(area.left(), contentLeft);
    EXPECT_EQ(area.top(), 8);
    EXPECT_EQ(area.right() + 1, width - 10);
    EXPECT_EQ(area.bottom() + 1, 720 - 70);
    EXPECT_EQ(shell->sideNav()->model().expanded, width >= 1000);
    delete shell;
  }
}

TEST_F(FullShellTest, CompactContentNarrowsOnlyThePagesThatAreNotWide) {
  run(settings.setCompactContent(true));
  makeShell(QSize(1600, 900));
  shell->openModuleById(QStringLiteral("diary"));
  EXPECT_EQ(shell->contentColumn()->width(), 900);
  shell->openModuleById(QStringLiteral("ledger"));
  EXPECT_EQ(shell->contentColumn()->width(), 1160);
  run(settings.setCompactContent(false));
  shell->openModuleById(QStringLiteral("diary"));
  EXPECT_EQ(shell->contentColumn()->width(), 1160);
  // The column is centred in the content area.
  const int areaWidth = shell->contentArea()->width();
  EXPECT_EQ(shell->contentColumn()->x(), (areaWidth - 1160) / 2);
}

TEST_F(FullShellTest, StartsOnHomeAndSelectingFadesInAnotherModuleOnly) {
  makeShell();
  EXPECT_EQ(shell->state().selected(), 0);
  EXPECT_EQ(shell->state().visited(), QSet<int>{0});
  EXPECT_DOUBLE_EQ(shell->contentOpacity(), 1.0);

  shell->select(-1);
  EXPECT_EQ(shell->state().selected(), 0);
  shell->select(0);  // the module on screen: no fade
  EXPECT_NE(shell->fadeAnimation()->state(), QAbstractAnimation::Running);

  shell->select(4);
  EXPECT_EQ(shell->state().selected(), 4);
  EXPECT_EQ(shell->state().visited(), (QSet<int>{0, 4}));
  QVariantAnimation* fade = shell->fadeAnimation();
  ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
  EXPECT_NEAR(fade->currentValue().toDouble(), 0.35, 0.01);
  EXPECT_EQ(fade->duration() - fade->currentTime(), 247);
  EXPECT_NEAR(shell->contentOpacity(), 0.75, 0.05);
  // Only the module on screen is shown.
  EXPECT_TRUE(shell->hostAt(4)->isVisible());
  EXPECT_FALSE(shell->hostAt(0)->isVisible());
  fade->setCurrentTime(fade->duration());
  EXPECT_DOUBLE_EQ(shell->contentOpacity(), 1.0);
}

// Frames of the window: every repaint, whatever it covers, passes through the backdrop under
// everything.
struct FrameCounter : QObject {
  int frames = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++frames;
    return false;
  }
};

// The frame clock is the test's for one test.
struct FrameClockOf {
  explicit FrameClockOf(Clock* clock) { design::motion::setFrameClock(clock); }
  ~FrameClockOf() { design::motion::setFrameClock(nullptr); }
};

// A window at rest costs next to nothing: once the user has left it alone for a few seconds the
// pages' dust and breathing marks and the backdrop's drift stand still (nothing above the
// backdrop is painted again); nothing moves on a timer of its own; while the user is about the
// drift repaints once every two seconds of the frame clock; behind another window or
// minimised, nothing moves at all.
TEST_F(FullShellTest, AtRestTheWindowDoesNotRepaintAndNotAtAllInTheBack) {
  FrameClockOf frameClock(&clock);
  // A focused field's caret blinks on real time (Qt's own): it is not counted here.
  const int flash = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  auto restoreFlash = qScopeGuard([flash] { QApplication::setCursorFlashTime(flash); });
  makeShell();
  auto* backdrop = root->findChild<design::AmbientBackground*>();
  ASSERT_TRUE(backdrop);
  FrameCounter counter;
  backdrop->installEventFilter(&counter);
  auto idle = [&](int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      clock.advance(std::chrono::milliseconds(100));
      QApplication::processEvents();
    }
  };
  // Home has the drift alone; the diary (empty here) breathes its empty mark while the user is
  // about. (A page still loading is not at rest: its loader moves smoothly.)
  for (const char* module : {"home", "diary"}) {
    SCOPED_TRACE(module);
    shell->openModuleById(QString::fromLatin1(module));
    shell->fadeAnimation()->setCurrentTime(shell->fadeAnimation()->duration());
    design::motion::noteInput();                    // the click that opened it
    idle(design::motion::kRestAfterMs / 1000 + 1);  // past the page's loading and the last input
    // What the page waits for answers in real time, late on a busy machine, and is drawn once
    // when it comes: the count starts when a second of the frame clock and a moment of real
    // time have passed without a frame (a page that never settles fails here).
    ASSERT_TRUE(spinUntil([&] { return client.requestsInFlight() == 0; }));
    bool settled = false;
    for (int round = 0; round < 20 && !settled; ++round) {
      counter.frames = 0;
      idle(1);
      QTest::qWait(100);
      settled = counter.frames == 0;
    }
    ASSERT_TRUE(settled) << "the page never came to rest";
    counter.frames = 0;
    const int blobs = backdrop->blobPaints();
    idle(10);
    EXPECT_FALSE(backdrop->running()) << "the drift rests with the user";
    EXPECT_EQ(backdrop->blobPaints(), blobs);
    EXPECT_EQ(counter.frames, 0);
    // Real time alone moves nothing: every motion at rest runs on the frame clock (once the
    // page's entrance, a one-off animation on real time, is over).
    QTest::qWait(1500);
    counter.frames = 0;
    QTest::qWait(600);
    EXPECT_EQ(counter.frames, 0);
  }
  // The user comes back: the marks breathe and the blobs drift again.
  design::motion::noteInput();
  counter.frames = 0;
  const int blobs = backdrop->blobPaints();
  const int byThePainter = backdrop->paintsByThePainter();
  idle(4);
  EXPECT_TRUE(backdrop->running());
  EXPECT_GT(backdrop->blobPaints(), blobs);
  EXPECT_EQ(backdrop->paintsByThePainter(), byThePainter) << "a drift step was not written straight into the window";
  EXPECT_GT(counter.frames, 2 * 1000 / design::AmbientBackground::kFrameMs + 1);
  // Another window in front: the decorative motion rests.
  QWidget other;
  other.resize(200, 200);
  other.show();
  QApplication::setActiveWindow(&other);
  QApplication::processEvents();
  counter.frames = 0;
  idle(10);
  EXPECT_EQ(counter.frames, 0) << "behind another window";
  QApplication::setActiveWindow(root.get());
  design::motion::noteInput();
  idle(2);
  EXPECT_TRUE(backdrop->running());
  root->showMinimized();
  QApplication::processEvents();
  counter.frames = 0;
  idle(10);
  EXPECT_EQ(counter.frames, 0) << "minimised";
  EXPECT_FALSE(backdrop->running());
}

struct ResizeCounter : QObject {
  int resizes = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) ++resizes;
    return false;
  }
};

// Switching between a wide and a narrow module sizes only the module shown, at its final width:
// the letters home is neither resized while hidden nor built again when it comes back.
TEST_F(FullShellTest, AModuleIsSizedWhenShownAndTheHomeKeepsItsCardsAcrossWidths) {
  makeShell();
  auto* home = qobject_cast<desktop::JianxiaHomePage*>(shell->hostAt(0)->rootPage());
  ASSERT_TRUE(home);
  drainEvents();
  const QPointer<QWidget> growth = home->growthCard();
  ASSERT_TRUE(growth);
  const QSize wide = shell->hostAt(0)->size();
  ResizeCounter counter;
  home->installEventFilter(&counter);
  for (int i = 0; i < 2; ++i) {
    shell->select(3);  // the diary, a narrow module
    drainEvents();
    EXPECT_LT(shell->hostAt(3)->width(), wide.width());
    shell->select(0);
    drainEvents();
  }
  EXPECT_EQ(shell->hostAt(0)->size(), wide);
  EXPECT_EQ(counter.resizes, 0) << "resized while hidden or on its return";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(growth);
  EXPECT_EQ(home->growthCard(), growth.data());
}

// Paint events on a widget and everything inside it.
struct TreePaints : QObject {
  explicit TreePaints(QWidget* w) {
    w->installEventFilter(this);
    for (QWidget* c : w->findChildren<QWidget*>()) c->installEventFilter(this);
  }
  int frames = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++frames;
    return false;
  }
};

// The fade blends one picture of the new module over one picture of the backdrop: the module's
// widgets are painted for that picture, not again on every frame of the fade; the backdrop's
// blobs are painted once for as long as it does not move (a frame composes the part of the
// backdrop under the cover, once); the frame around the column (the side navigation, the dock) is not painted at all;
// where the page paints nothing, the backdrop shows through the picture (no pale slab).
TEST_F(FullShellTest, TheFadeBlendsOnePictureOfTheModule) {
  FrameClockOf frameClock(&clock);  // the drift stands still on the test's clock
  makeShell();
  QVariantAnimation* fade = shell->fadeAnimation();
  shell->select(4);
  fade->setCurrentTime(fade->duration());
  drainEvents();
  auto* backdrop = root->findChild<design::AmbientBackground*>();
  ASSERT_TRUE(backdrop);
  const int backdropBlobs = backdrop->blobPaints();
  shell->select(3);
  ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
  QWidget* page = shell->hostAt(3)->rootPage();
  ASSERT_TRUE(page);
  // Where the page paints nothing (its top corner), the fade shows the backdrop as the page
  // itself does once the fade is over.
  const QPoint corner = shell->contentColumn()->mapTo(root.get(), QPoint(3, 3));
  const QColor midFade = root->grab().toImage().pixelColor(corner);
  TreePaints navPaints(shell->sideNav());
  TreePaints dockPaints(shell->findChild<desktop::DesktopDock*>());
  FrameCounter pagePaints;
  page->installEventFilter(&pagePaints);
  const int coverPaints = shell->fadePaints();
  const qint64 composed = backdrop->pixelsComposed();
  auto* cover = root->findChild<QWidget*>(QStringLiteral("fadeCover"));
  ASSERT_TRUE(cover);
  for (int t = fade->currentTime(); t < fade->duration(); t += 25) {
    fade->setCurrentTime(t);
    QApplication::processEvents();
  }
  EXPECT_GT(shell->fadePaints(), coverPaints) << "the fade's frames";
  EXPECT_EQ(pagePaints.frames, 0) << "the module painted again during the fade";
  EXPECT_EQ(backdrop->blobPaints(), backdropBlobs) << "the backdrop painted its blobs again for a frame";
  EXPECT_LE(backdrop->pixelsComposed() - composed,
            qint64(shell->fadePaints() - coverPaints) * cover->width() * cover->height())
      << "a frame composed more of the backdrop than the cover shows";
  EXPECT_EQ(navPaints.frames, 0) << "the side navigation painted with the module";
  EXPECT_EQ(dockPaints.frames, 0) << "the dock painted with the module";
  fade->setCurrentTime(fade->duration());
  drainEvents();
  EXPECT_DOUBLE_EQ(shell->contentOpacity(), 1.0);
  page->update();
  drainEvents();
  EXPECT_GE(pagePaints.frames, 1) << "after the fade the module itself is on screen";
  const QColor after = root->grab().toImage().pixelColor(corner);
  const int apart =
      std::max({std::abs(midFade.red() - after.red()), std::abs(midFade.green() - after.green()),
                std::abs(midFade.blue() - after.blue())});
  EXPECT_LE(apart, 1) << "a slab over the backdrop during the fade: " << midFade.name().toStdString()
                      << " then " << after.name().toStdString();
}

// Paint events of every widget of the application, by widget.
struct AllPaints : QObject {
  AllPaints() { qApp->installEventFilter(this); }
  ~AllPaints() override { qApp->removeEventFilter(this); }
  QHash<QObject*, int> paints;
  // Named as they paint: a widget the page rebuilds while it is counted is gone when it is read.
  QHash<QObject*, std::string> names;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && ++paints[watched] == 1)
      names[watched] = std::string(watched->metaObject()->className()) + " " + watched->objectName().toStdString();
    return false;
  }
};

// The ledger's page builds its content as it first shows, and lays a full-width button at the
// foot of the column whose soft shadow runs past the window's right edge. In a window as wide as
// the column allows (the shadow reaching the window's edge) and in one with room to spare:
// - the fade's picture has the page's content (before, the content Qt shows from the event loop
//   came after the picture: an empty column faded in, and the page came at once at its end);
// - the fade's frames paint the cover alone (before, that shadow was hosted by the window itself,
//   above the fade, and painted again under every frame of it, a fifth of the switch);
// - the shadow is under the button once the fade has ended.
TEST_F(FullShellTest, TheFirstOpenFadesInThePagesContentAndItsFramesPaintTheCoverAlone) {
  LoopbackHttpServer server;
  signedInWithEmptyLists(server);
  for (const QSize window : {QSize(1280, 840), QSize(1400, 900)}) {
    SCOPED_TRACE(window.width());
    bus.keepShownModule(auth.moruId(), QStringLiteral("home"));  // each window opens on home
    makeShell(window);
    QVariantAnimation* fade = shell->fadeAnimation();
    const int ledger = DesktopFullShellState::indexOf(shell->specs(), QStringLiteral("ledger"));
    shell->select(ledger);
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    QWidget* cover = shell->findChild<QWidget*>(QStringLiteral("fadeCover"));
    ASSERT_TRUE(cover);
    // The picture drew the page's resting cards straight into itself, not each through a
    // picture of its own (what made a first open dear).
    int cardPictures = 0, cards = 0;
    for (design::Surface* e : shell->hostAt(ledger)->findChildren<design::Surface*>()) {
      if (e->widget()->isVisible() && !e->shadows().isEmpty()) {
        ++cards;
        cardPictures += e->picturesTaken();
        EXPECT_EQ(e->widget()->graphicsEffect(), nullptr);
      }
    }
    EXPECT_GE(cards, 2);
    EXPECT_EQ(cardPictures, 0) << "pictures of the ledger's " << cards << " cards taken for the fade";
    // The page's own button with a shadow of its own, at the foot of the column.
    QWidget* add = nullptr;
    for (QWidget* w : shell->hostAt(ledger)->findChildren<QWidget*>(QStringLiteral("addButton")))
      if (w->isVisible()) add = w;
    ASSERT_TRUE(add) << "the page's content was not shown when the fade took its picture";
    const QRect button(add->mapTo(root.get(), QPoint(0, 0)), add->size());
    auto* backdrop = root->findChild<design::AmbientBackground*>();
    ASSERT_TRUE(backdrop);
    const auto backdropAt = [&](QPoint at) {
      QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
      QPainter p(&one);
      backdrop->paintBackdrop(p, QRect(backdrop->mapFrom(root.get(), at), QSize(1, 1)));
      p.end();
      return one.pixelColor(0, 0);
    };
    const auto apart = [](QColor a, QColor b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    QWidget* overview = nullptr;
    for (QWidget* w : shell->hostAt(ledger)->findChildren<QWidget*>(QStringLiteral("overviewCard")))
      if (w->isVisible()) overview = w;
    ASSERT_TRUE(overview);
    // The middle of the overview card's right half, which holds nothing but the card's paper.
    const QPoint paper =
        overview->mapTo(root.get(), QPoint(overview->width() * 3 / 4, overview->height() / 2));
    const QImage midFade = root->grab().toImage();
    midFade.save(QDir(test::screenshotDir()).filePath(QStringLiteral("full_shell_first_open_mid_fade_%1.png").arg(window.width())));
    EXPECT_GE(apart(midFade.pixelColor(button.center()), backdropAt(button.center())), 40)
        << "the button is not in the fade's picture: "
        << midFade.pixelColor(button.center()).name().toStdString() << " over "
        << backdropAt(button.center()).name().toStdString();
    // The fade is stepped by hand from here: its own clock stands still, so a slow machine (a
    // sanitizer under load) does not run it to its end between two steps.
    fade->pause();
    // The switch's own first frame (the side navigation's rows, the new module) is not the fade's.
    fade->setCurrentTime(fade->currentTime() + 25);
    QApplication::processEvents();
    AllPaints all;
    const int coverPaints = shell->fadePaints();
    for (int t = fade->currentTime() + 10; t < fade->duration(); t += 10) {
      fade->setCurrentTime(t);
      QApplication::processEvents();
    }
    const int frames = shell->fadePaints() - coverPaints;
    EXPECT_GE(frames, 12) << "the fade's frames";
    // The page changing under the cover (its records arriving, its button's glow coming up) may
    // repaint what lies around it now and then, not with every frame.
    for (auto it = all.paints.cbegin(); it != all.paints.cend(); ++it) {
      if (it.key() == cover) continue;
      EXPECT_LE(it.value(), frames / 3)
          << "painted with the fade's " << frames << " frames: " << all.names.value(it.key());
    }
    // Once the fade has ended the page is on screen with the shadow under its button.
    fade->setCurrentTime(fade->duration());
    drainEvents();
    const QImage after = root->grab().toImage();
    const QImage without = [&] {
      add->hide();
      drainEvents();
      QImage img = root->grab().toImage();
      add->show();
      drainEvents();
      return img;
    }();
    // Mid-fade, the picture puts each part of the page where it is once the fade has ended.
    for (const QPoint at : {button.center(), paper}) {
      EXPECT_LT(apart(midFade.pixelColor(at), after.pixelColor(at)),
                apart(backdropAt(at), after.pixelColor(at)))
          << "at " << at.x() << "," << at.y() << " mid-fade " << midFade.pixelColor(at).name().toStdString()
          << ", after " << after.pixelColor(at).name().toStdString() << ", backdrop "
          << backdropAt(at).name().toStdString();
    }
    const QPoint below(button.center().x(), button.bottom() + 6);
    EXPECT_LT(after.pixelColor(below).lightness(), without.pixelColor(below).lightness())
        << "no shadow under the button after the fade";
    delete shell;
    shell = nullptr;
    settle();
  }
}

// Shadows are painted beneath their surfaces by the widgets that hold them: the home, its side
// column and the to-do page show their cards' and glass panels' shadows with no widget drawn
// through a graphics effect (each cost a picture of the whole card or column whenever anything in
// it changed), and the shadows' pieces are blurred once, not again for each repaint or switch.
TEST_F(FullShellTest, TheHomeAndTheTodoPageCastTheirShadowsWithoutGraphicsEffects) {
  LoopbackHttpServer server;
  signedInWithEmptyLists(server);
  makeShell(QSize(1280, 840));
  auto shownSurfaces = [&] {
    int n = 0;
    for (design::Surface* s : root->findChildren<design::Surface*>())
      n += s->widget()->isVisible() && !s->shadows().isEmpty() && s->shadowHost();
    return n;
  };
  auto drawnThroughEffects = [&] {
    QStringList found;
    for (QWidget* w : root->findChildren<QWidget*>())
      if (w->isVisible() && w->graphicsEffect() && w->graphicsEffect()->isEnabled())
        found << QString::fromLatin1(w->metaObject()->className());
    return found.join(QLatin1Char(' ')).toStdString();
  };
  drainEvents();
  EXPECT_GE(shownSurfaces(), 3) << "the home's shadows";
  EXPECT_EQ(drawnThroughEffects(), "");
  const int blurred = design::shadowCacheMisses();
  for (int i = 0; i < 5; ++i) root->repaint();
  EXPECT_EQ(design::shadowCacheMisses(), blurred);

  const int todo = DesktopFullShellState::indexOf(shell->specs(), QStringLiteral("todo"));
  shell->select(todo);
  shell->fadeAnimation()->setCurrentTime(shell->fadeAnimation()->duration());
  drainEvents();
  EXPECT_GE(shownSurfaces(), 2) << "the to-do page's and the column's shadows";
  EXPECT_EQ(drawnThroughEffects(), "");
  const int afterTodo = design::shadowCacheMisses();
  shell->select(0);
  shell->fadeAnimation()->setCurrentTime(shell->fadeAnimation()->duration());
  drainEvents();
  for (int i = 0; i < 5; ++i) root->repaint();
  EXPECT_EQ(design::shadowCacheMisses(), afterTodo) << "the way back home blurred its shadows again";
  EXPECT_EQ(drawnThroughEffects(), "");
}

// A page's wash is placed by the window and runs on past the page: the strip between the side
// column's glass and the content area shows the ground of the page beside it, in every module and
// both appearances (the wash ended in a straight line 14 px from the glass, plainest in dark).
TEST_F(FullShellTest, EveryPagesGroundRunsOnToTheSideColumn) {
  LoopbackHttpServer server;
  signedInWithEmptyLists(server);
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    AppearanceSettings look = appearance.settings();
    look.mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    look.darkMode = dark;
    appearance.update(look);
    makeShell(QSize(1280, 800));
    const int strip = shell->sideNav()->geometry().right() + 1 + 7;
    const QRect area = shell->contentArea()->geometry();
    for (const PageSpec& spec : shell->specs()) {
      SCOPED_TRACE(spec.id.toStdString());
      shell->openModuleById(spec.id);
      shell->fadeAnimation()->setCurrentTime(shell->fadeAnimation()->duration());
      drainEvents();
      const QImage shot = root->grab().toImage();
      // Rows where the strip and the page's first column differ by more than two levels (the
      // backdrop's grain may mark a few).
      int apart = 0, most = 0;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        const QColor a = shot.pixelColor(strip, y), b = shot.pixelColor(area.left() + 1, y);
        const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                std::abs(a.blue() - b.blue())});
        apart += d > 2;
        most = std::max(most, d);
      }
      EXPECT_LE(apart, area.height() / 50) << "the page's ground ends beside the side column (up to " << most
                                           << " levels apart)";
    }
    delete shell;
    shell = nullptr;
  }
}

TEST_F(FullShellTest, AModuleRequestWaitingAtStartIsServedAfterTheFirstFrameThenOpaqueReady) {
  requestDesktopModule(QStringLiteral("tipcase"));
  makeShell();
  EXPECT_EQ(shell->state().selected(), 2);
  EXPECT_FALSE(desktopModuleRequest().value().has_value());
  drainEvents();
  EXPECT_EQ(rig.host.count("opaqueReady"), 0);
  clock.advance(std::chrono::milliseconds(79));
  drainEvents();
  EXPECT_EQ(rig.host.count("opaqueReady"), 0);
  clock.advance(std::chrono::milliseconds(1));
  drainEvents();
  EXPECT_EQ(rig.host.count("opaqueReady"), 1);
  clock.advance(std::chrono::milliseconds(1000));
  drainEvents();
  EXPECT_EQ(rig.host.count("opaqueReady"), 1);
}

TEST_F(FullShellTest, ModuleRequestsWhileRunningUnknownIdsAreConsumedWithoutEffect) {
  makeShell();
  requestDesktopModule(QStringLiteral("nope"));
  EXPECT_FALSE(desktopModuleRequest().value().has_value());
  EXPECT_EQ(shell->state().selected(), 0);
  requestDesktopModule(QStringLiteral("ledger"));
  EXPECT_FALSE(desktopModuleRequest().value().has_value());
  EXPECT_EQ(shell->state().selected(), 5);
  shell->openModuleById(QStringLiteral("nope"));
  EXPECT_EQ(shell->state().selected(), 5);
}

// The coach marks belong to the page whose controls they point at. The first full window brought
// by Ctrl+Alt+J opens on the letters page: the home's tour waits there (nothing dimmed, clicks
// reach the page) and comes when the home is shown; it waits again while another module or a
// page pushed over the home is in front, at the step it had reached; the steps on the side
// navigation and the dock show over any page.
TEST_F(FullShellTest, TheTourShowsOnlyOverThePageItPointsAt) {
  DesktopGuide tour(&settings);
  guide = &tour;
  tour.start();
  requestDesktopModule(QStringLiteral("tipcase"));  // what Ctrl+Alt+J asks for
  makeShell();
  auto* coach = shell->findChild<desktop::CoachOverlay*>(QStringLiteral("CoachOverlay"));
  ASSERT_NE(coach, nullptr);
  const auto shownId = [&] { return shell->specs()[shell->state().selected()].id; };
  // Over the page it belongs to, the overlay is up and its hole lies on the step's control.
  const auto pointsAtItsTarget = [&](GuideKey key) -> ::testing::AssertionResult {
    settle();
    if (!coach->isVisible()) return ::testing::AssertionFailure() << "no tour over " << shownId().toStdString();
    const QWidget* target = guideTarget(key);
    if (!target || !target->isVisible()) return ::testing::AssertionFailure() << "the target is not on screen";
    const QRect want(target->mapTo(root.get(), QPoint(0, 0)) - coach->mapTo(root.get(), QPoint(0, 0)),
                     target->size());
    if (coach->targetRect() != QRectF(want))
      return ::testing::AssertionFailure() << "the hole is not over the target";
    return ::testing::AssertionSuccess();
  };
  const auto waits = [&]() -> ::testing::AssertionResult {
    settle();
    if (coach->isVisible() || !coach->waiting())
      return ::testing::AssertionFailure() << "the tour shows over " << shownId().toStdString();
    return ::testing::AssertionSuccess();
  };

  ASSERT_EQ(shownId(), QStringLiteral("tipcase"));
  EXPECT_TRUE(waits());
  // A click on the letters page reaches it, not the tour.
  QWidget* letters = shell->hostAt(shell->state().selected());
  ASSERT_NE(letters, nullptr);
  EXPECT_NE(QApplication::widgetAt(letters->mapToGlobal(letters->rect().center())), coach);
  EXPECT_EQ(tour.step(), 0);

  shell->openModuleById(QStringLiteral("home"));
  EXPECT_TRUE(pointsAtItsTarget(guideHomeInputKey));
  run(tour.next());
  EXPECT_TRUE(pointsAtItsTarget(guideAwarenessKey));

  // Another module in front (Ctrl+K, Ctrl+Alt+J while the tour runs): it waits at its step.
  shell->openModuleById(QStringLiteral("diary"));
  EXPECT_TRUE(waits());
  shell->openModuleById(QStringLiteral("home"));
  EXPECT_TRUE(pointsAtItsTarget(guideAwarenessKey));
  EXPECT_EQ(tour.step(), 1);

  // A page pushed over the home hides the home's controls: the tour waits until it is popped.
  Navigator* home = shell->navKeyFor(0);
  ASSERT_NE(home, nullptr);
  home->pushNamed(QString::fromLatin1(DesktopFullShell::kAppearanceRoute));
  EXPECT_TRUE(waits());
  home->pop(QVariant());
  EXPECT_TRUE(pointsAtItsTarget(guideAwarenessKey));

  // The side navigation's step shows over any page, and so does the dock's after it.
  run(tour.next());
  run(tour.next());
  ASSERT_EQ(tour.step(), 3);
  shell->openModuleById(QStringLiteral("tipcase"));
  EXPECT_TRUE(pointsAtItsTarget(guideAllFeaturesKey));
  run(tour.next());
  EXPECT_TRUE(pointsAtItsTarget(guideDockCollapseKey));
  guide = nullptr;
  delete shell;
  settle();
}

TEST_F(FullShellTest, AwarenessRequestsBeforeTheShellOpenTheSettingsOnce) {
  requestDesktopAwareness();
  requestDesktopAwareness();
  makeShell();
  EXPECT_TRUE(spinUntil([&] { return awarenessOpened == 1; }));
  drainEvents();
  EXPECT_EQ(awarenessOpened, 1);
  requestDesktopAwareness();
  EXPECT_TRUE(spinUntil([&] { return awarenessOpened == 2; }));
}

TEST_F(FullShellTest, AMorphRequestPlaysTheScaleBackToThePlainWindow) {
  requestDesktopMorph();
  makeShell();
  EXPECT_EQ(shell->morphsPlayed(), 1);
  QVariantAnimation* morph = shell->morphAnimation();
  EXPECT_EQ(morph->duration(), 340);
  morph->setCurrentTime(0);
  EXPECT_DOUBLE_EQ(shell->morphT(), 0.0);
  morph->setCurrentTime(340);
  EXPECT_DOUBLE_EQ(shell->morphT(), 1.0);
  EXPECT_FALSE(takeDesktopMorph());
  // Without a request nothing plays.
  delete shell;
  makeShell();
  EXPECT_EQ(shell->morphsPlayed(), 0);
  EXPECT_DOUBLE_EQ(shell->morphT(), 1.0);
}

TEST_F(FullShellTest, TitleBarColoursAreSentOncePerChange) {
  makeShell();
  ASSERT_TRUE(spinUntil([&] { return titlebarMessages() == 1; }));
  const auto* light = rig.host.last("setTitlebarTheme");
  EXPECT_FALSE(light->argumentsMap()->find("dark")->asBool());
  EXPECT_EQ(light->argumentsMap()->find("rgb")->asInt32(), 0xFAF9F4);

  AppearanceSettings dark = appearance.settings();
  dark.mode = QStringLiteral("dark");
  dark.darkMode = true;
  appearance.update(dark);
  ASSERT_TRUE(spinUntil([&] { return titlebarMessages() == 2; }));
  const auto* sent = rig.host.last("setTitlebarTheme");
  EXPECT_TRUE(sent->argumentsMap()->find("dark")->asBool());
  EXPECT_EQ(sent->argumentsMap()->find("rgb")->asInt32(), 0x1A1817);

  // Rebuilds with the same colours send nothing.
  bus.bumpTodo();
  shell->select(3);
  appearance.update(dark);
  drainEvents();
  shell->update();
  drainEvents();
  EXPECT_EQ(titlebarMessages(), 2);
}

TEST_F(FullShellTest, ServicesComeFromTheViewTree) {
  Provider::on(root.get())->provide<DesktopBus>(&bus);
  Provider::on(root.get())->provide<DesktopSettings>(&settings);
  Provider::on(root.get())->provide<DesktopController>(&controller);
  Provider::on(root.get())->provide<AuthService>(&auth);
  auto* inner = new QWidget(new QWidget(root.get()));
  const FullShellServices s = FullShellServices::fromTree(inner);
  EXPECT_EQ(s.appearance, &appearance);
  EXPECT_EQ(s.bus, &bus);
  EXPECT_EQ(s.settings, &settings);
  EXPECT_EQ(s.controller, &controller);
  EXPECT_EQ(s.auth, &auth);
  EXPECT_EQ(s.update, nullptr);
  EXPECT_TRUE(s.showAwarenessSettings);  // the awareness settings dialog
}

TEST_F(FullShellTest, TheDocksDesktopSettingsOpenTheDisplaySettings) {
  Provider::on(root.get())->provide<DesktopSettings>(&settings);
  Provider::on(root.get())->provide<DesktopController>(&controller);
  Provider::on(root.get())->provide<DesktopBus>(&bus);
  makeShell();
  auto* dock = shell->findChild<desktop::DesktopDock*>();
  ASSERT_NE(dock, nullptr);
  const int pages = root->findChildren<PlaceholderPage*>().size();
  dock->activate(desktop::DesktopDock::DisplaySettings);
  ASSERT_TRUE(spinUntil([&] { return root->findChild<desktop::DisplaySettings*>() != nullptr; }));
  EXPECT_NE(openDialog(), nullptr);
  EXPECT_EQ(root->findChildren<PlaceholderPage*>().size(), pages);  // no "still being made" page
}

// A message stands clear of the dock (its 江湖笺匣 pill included), short or long, in a window
// wide or narrow.
TEST_F(FullShellTest, MessagesStandClearOfTheDock) {
  for (QSize size : {QSize(1280, 800), QSize(960, 640)}) {
    makeShell(size);
    auto* dock = shell->findChild<desktop::DesktopDock*>();
    ASSERT_NE(dock, nullptr);
    const QRect dockBox(dock->mapTo(root.get(), QPoint(0, 0)), dock->size());
    for (const QString& text : {QStringLiteral("已保存"), QString(QStringLiteral("一句很长的话")).repeated(12)}) {
      AppUi::toast(text);
      QWidget* toast = AppUi::currentToast();
      ASSERT_TRUE(toast);
      EXPECT_FALSE(toast->geometry().intersects(dockBox)) << size.width() << " " << text.size();
      EXPECT_GE(toast->y(), 0);
    }
    AppUi::dismissTransient();
    delete shell;
    shell = nullptr;
  }
}

// ---- Keys ----

TEST_F(FullShellTest, KeyBindingsNeedControlAlone) {
  makeShell();
  ASSERT_TRUE(shell->hasFocus() || shell->isAncestorOf(QApplication::focusWidget()));
  key(Qt::Key_5);
  EXPECT_EQ(shell->state().selected(), 4);
  key(Qt::Key_1);
  EXPECT_EQ(shell->state().selected(), 0);
  key(Qt::Key_9);
  EXPECT_EQ(shell->state().selected(), 8);
  key(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
  key(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
  key(Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier);
  key(Qt::Key_2, Qt::NoModifier);
  EXPECT_EQ(shell->state().selected(), 8);

  key(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(openDialog(), nullptr);
  key(Qt::Key_K);
  design::GlassDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  auto* switcher = dialog->findChild<desktop::QuickSwitcher*>();
  ASSERT_NE(switcher, nullptr);
  EXPECT_EQ(switcher->current(), 8);
  EXPECT_EQ(switcher->results().size(), 19);
}

TEST_F(FullShellTest, ChoosingInTheQuickSwitcherSelectsTheModule) {
  makeShell();
  auto task = shell->openQuickSwitcher();
  settle();
  auto* switcher = openDialog()->findChild<desktop::QuickSwitcher*>();
  ASSERT_NE(switcher, nullptr);
  ASSERT_TRUE(spinUntil([&] { return switcher->queryField()->hasFocus(); }));
  QTest::keyClicks(switcher->queryField(), QStringLiteral("ledger"));
  QTest::keyClick(switcher->queryField(), Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return task.isReady(); }));
  EXPECT_EQ(shell->state().selected(), 5);
}

// Ctrl+K straight after the quick switcher took the window to a module that was open already:
// the switcher gives the keyboard back as it closes, so the next Ctrl+K opens it again (the key
// went to the closed switcher and nowhere before).
TEST_F(FullShellTest, ControlKWorksAgainRightAfterSwitchingToAnOpenModule) {
  makeShell();
  const struct {
    const char* id;
    int index;
  } steps[] = {{"todo", 4}, {"ledger", 5}, {"todo", 4}, {"ledger", 5}, {"more", 17}};
  QPointer<design::GlassDialog> previous;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    // Straight after the last switch, while that switcher still fades out.
    key(Qt::Key_K);
    design::GlassDialog* dialog = openDialog();
    ASSERT_TRUE(dialog && dialog != previous.data() && dialog->isVisible()) << "Ctrl+K opened no switcher";
    auto* switcher = dialog->findChild<desktop::QuickSwitcher*>();
    ASSERT_NE(switcher, nullptr);
    ASSERT_TRUE(spinUntil([&] { return switcher->queryField()->hasFocus(); }));
    QTest::keyClicks(switcher->queryField(), QString::fromLatin1(step.id));
    QTest::keyClick(switcher->queryField(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return shell->state().selected() == step.index; }));
    previous = dialog;
  }
}

TEST_F(FullShellTest, ControlCommaOpensTheAppearancePageInsideTheModuleOnScreen) {
  makeShell();
  shell->openModuleById(QStringLiteral("growth"));
  Navigator* growth = shell->navKeyFor(6);
  ASSERT_NE(growth, nullptr);
  QWidget* root = growth->currentPage();
  key(Qt::Key_Comma);
  ASSERT_EQ(growth->depth(), 2);
  EXPECT_EQ(growth->currentPage()->objectName(), QStringLiteral("AppearancePage"));
  EXPECT_EQ(shell->navKeyFor(0)->depth(), 1);
  growth->pop(QVariant());
  settle();
  EXPECT_EQ(growth->depth(), 1);
  EXPECT_EQ(growth->currentPage(), root);
}

// ---- Module hosting ----

TEST_F(FullShellTest, EachModuleKeepsItsOwnStack) {
  makeShell();
  EXPECT_EQ(shell->hostAt(5), nullptr);
  shell->openModuleById(QStringLiteral("ledger"));
  ModuleHost* ledger = shell->hostAt(5);
  ASSERT_NE(ledger, nullptr);
  EXPECT_EQ(ledger->identity(), QStringLiteral("ledger-0"));
  EXPECT_EQ(ledger->rootPage()->objectName(), QStringLiteral("LedgerHomePage"));
  ledger->navigator()->pushNamed(QStringLiteral("/pkgFeature/pages/ledger/ledger-detail"),
                                 QJsonObject{{"record_id", "7"}});
  QWidget* detail = ledger->navigator()->currentPage();
  shell->openModuleById(QStringLiteral("diary"));
  EXPECT_FALSE(ledger->isVisible());
  shell->openModuleById(QStringLiteral("ledger"));
  EXPECT_EQ(shell->hostAt(5), ledger);
  EXPECT_EQ(ledger->navigator()->depth(), 2);
  EXPECT_EQ(ledger->navigator()->currentPage(), detail);
  EXPECT_TRUE(ledger->isVisible());
  // Leaving full mode mid-fade, with a page open in a module, takes everything down cleanly.
  shell->openModuleById(QStringLiteral("diary"));
  ASSERT_EQ(shell->fadeAnimation()->state(), QAbstractAnimation::Running);
  delete shell;
  settle();
}

// After a visit to every module the window holds about what the module on screen needs: the
// hidden pages' washes hold no picture. What the switches leave behind (the pictures Qt filed in
// its pixmap cache for the modules' card effects, never read back for a widget; the freed heap;
// the fade's one buffer) is kept from switch to switch, which would otherwise fault it all in
// again, and given back once the user has rested a long while after them, once. (The heap of a
// module let go of goes back sooner: AWalkThroughEveryModuleHoldsHomeAndTheLastTwoLeftOnly.)
TEST_F(FullShellTest, VisitingEveryModuleKeepsThePicturesOfTheShownOneOnly) {
  FrameClockOf frameClock(&clock);
  makeShell();
  QVariantAnimation* fade = shell->fadeAnimation();
  const int modules = static_cast<int>(std::size(kCatalogue));
  const qint64 column = qint64(shell->contentColumn()->width()) * shell->contentColumn()->height() * 4;
  int washes = 0;
  const int returns = freedMemoryReturns();
  for (int index = 1; index < modules; ++index) {
    design::motion::noteInput();  // the click that opens it
    shell->select(index);
    fade->setCurrentTime(fade->duration());
    drainEvents();
    washes += static_cast<int>(shell->hostAt(index)->findChildren<design::AuraBackground*>().size());
  }
  ASSERT_GE(washes, 8) << "the modules' pages draw washes";
  // What the module on screen shows, and the last picture of one left, for the way back.
  EXPECT_LE(design::AuraBackground::stillBytesHeld(), 2 * column);
  EXPECT_EQ(shell->fadeBuffers(), 1) << "one buffer for every switch's picture";
  EXPECT_EQ(freedMemoryReturns(), returns) << "nothing given back between switches";

  QPixmap filed(64, 64);
  filed.fill(Qt::red);
  const QPixmapCache::Key key = QPixmapCache::insert(filed);
  design::motion::noteInput();
  shell->select(3);
  QPixmap found;
  fade->setCurrentTime(fade->duration());
  drainEvents();
  EXPECT_TRUE(QPixmapCache::find(key, &found)) << "kept for the next switch";
  EXPECT_EQ(shell->trims(), 0);
  // The user rests: what the switches left goes, once.
  auto idle = [&](int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      clock.advance(std::chrono::milliseconds(100));
      QApplication::processEvents();
    }
  };
  idle(design::motion::kRestAfterMs / 1000 + 1);
  ASSERT_TRUE(design::motion::atRest());
  EXPECT_TRUE(QPixmapCache::find(key, &found)) << "a short rest between switches keeps it";
  // (The last switch let a module go: the heap it freed went back a moment after it.)
  EXPECT_EQ(freedMemoryReturns(), returns + shell->releaseReturns());
  EXPECT_EQ(shell->releaseReturns(), 1);
  idle(static_cast<int>(DesktopFullShell::kTrimAfterRest.count() / 1000));
  EXPECT_FALSE(QPixmapCache::find(key, &found));
  EXPECT_EQ(freedMemoryReturns(), returns + shell->releaseReturns() + 1);
  EXPECT_EQ(shell->trims(), 1);
  design::motion::noteInput();
  idle(design::motion::kRestAfterMs / 1000 + 1 +
       static_cast<int>(DesktopFullShell::kTrimAfterRest.count() / 1000));
  EXPECT_EQ(shell->trims(), 1) << "no switch since: nothing to give back";
  // Home and the last modules left kept their pages.
  EXPECT_TRUE(shell->hostAt(0)->rootPage());
  for (int left = 1; left <= DesktopFullShellState::kKeptLeft; ++left)
    EXPECT_TRUE(shell->hostAt(modules - left)->rootPage()) << left;
}

// A window keeps the modules a user goes back to at once (home, the one shown, the last two
// left: their pages, stacks and scroll as left) and lets go of the ones left before them, so
// after a walk through every module the window holds about what a walk through three holds, not
// every module's pages. A module let go of is built anew when opened again, with the text the
// user typed there and did not send.
// The heap its pages freed is given back half a second after the switch that let it go, never
// inside a run of switches.
TEST_F(FullShellTest, AWalkThroughEveryModuleHoldsHomeAndTheLastTwoLeftOnly) {
  LoopbackHttpServer server;
  signedInWithEmptyLists(server);
  makeShell();
  QVariantAnimation* fade = shell->fadeAnimation();
  const auto visit = [&](int index) {
    design::motion::noteInput();
    shell->select(index);
    fade->setCurrentTime(fade->duration());
    drainEvents();
    settle();
  };
  const auto widgetsOf = [](const QWidget* w) { return static_cast<int>(w->findChildren<QWidget*>().size()) + 1; };
  const auto liveHosts = [&] { return static_cast<int>(shell->findChildren<ModuleHost*>().size()); };
  const int kept = DesktopFullShellState::kKeptLeft;
  const int modules = static_cast<int>(std::size(kCatalogue));
  const auto still = [&](std::chrono::milliseconds span) {
    clock.advance(span);
    drainEvents();
  };
  const int returns = freedMemoryReturns();
  int largest = 0;  // the most widgets one module's host held
  for (int index = 1; index < modules; ++index) {
    visit(index);
    largest = std::max(largest, widgetsOf(shell->hostAt(index)));
    EXPECT_LE(liveHosts(), 2 + kept) << index;
  }
  EXPECT_EQ(freedMemoryReturns(), returns) << "a run of switches gives nothing back between them";
  visit(0);
  EXPECT_EQ(liveHosts(), 1 + kept);
  EXPECT_LE(widgetsOf(shell->contentColumn()), 1 + widgetsOf(shell->hostAt(0)) + kept * largest);
  EXPECT_EQ(shell->releasedHosts(), modules - 1 - kept);
  for (int left = 1; left <= kept; ++left) EXPECT_TRUE(shell->hostAt(modules - left)) << left;
  EXPECT_EQ(shell->hostAt(modules - 1 - kept), nullptr);
  // What the modules let go of freed goes back to the system once the window is still after the
  // switch, once, long before the trim after a rest; a return to a module kept lets nothing go and
  // gives nothing back.
  still(DesktopFullShell::kReturnAfterRelease / 2);
  EXPECT_EQ(freedMemoryReturns(), returns);
  still(DesktopFullShell::kReturnAfterRelease);
  EXPECT_EQ(freedMemoryReturns(), returns + 1);
  EXPECT_EQ(shell->releaseReturns(), 1);
  EXPECT_EQ(shell->trims(), 0);
  visit(modules - 1);
  still(2 * DesktopFullShell::kReturnAfterRelease);
  EXPECT_EQ(freedMemoryReturns(), returns + 1) << "nothing let go of";
  // A switch that lets a module go, followed by another before the window is still: given back
  // once, after the last.
  visit(1);
  visit(2);
  visit(3);
  EXPECT_EQ(shell->releasedHosts(), modules + 1 - kept);
  EXPECT_EQ(freedMemoryReturns(), returns + 1);
  still(2 * DesktopFullShell::kReturnAfterRelease);
  EXPECT_EQ(freedMemoryReturns(), returns + 2);
  EXPECT_EQ(shell->releaseReturns(), 2);

  // Typed in the diary, then three other modules: the diary's page goes, its text does not.
  const auto diaryField = [&]() -> QPlainTextEdit* {
    ModuleHost* host = shell->hostAt(shell->state().selected());
    if (!host || !host->rootPage()) return nullptr;
    for (auto* e : host->rootPage()->findChildren<QPlainTextEdit*>())
      if (e->placeholderText() == u("此刻在想什么？")) return e;
    return nullptr;
  };
  shell->openModuleById(QStringLiteral("diary"));
  fade->setCurrentTime(fade->duration());
  settle();
  const int diary = shell->state().selected();
  QPointer<ModuleHost> diaryHost = shell->hostAt(diary);
  QPlainTextEdit* field = diaryField();
  ASSERT_TRUE(field);
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("abcd"));
  for (const char* other : {"todo", "growth", "ledger"}) {
    shell->openModuleById(QString::fromLatin1(other));
    fade->setCurrentTime(fade->duration());
    settle();
  }
  EXPECT_FALSE(diaryHost) << "let go of";
  shell->openModuleById(QStringLiteral("diary"));
  fade->setCurrentTime(fade->duration());
  settle();
  ASSERT_TRUE(shell->hostAt(diary));
  EXPECT_NE(shell->hostAt(diary), diaryHost.data());
  field = diaryField();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("abcd"));
}

TEST_F(FullShellTest, AModuleNotBuiltYetSaysSoUnderItsOwnName) {
  makeShell();
  int placeholders = 0;
  for (int i = 0; i < static_cast<int>(std::size(kCatalogue)); ++i) {
    const CatalogueRow& row = kCatalogue[i];
    shell->openModuleById(QString::fromLatin1(row.id));
    ModuleHost* host = shell->hostAt(i);
    ASSERT_NE(host, nullptr) << row.id;
    auto* page = qobject_cast<PlaceholderPage*>(host->rootPage());
    if (!page) continue;  // its real page is built
    ++placeholders;
    QStringList shown;
    for (const design::PaperText* text : page->findChildren<design::PaperText*>()) shown << text->text();
    EXPECT_TRUE(shown.contains(u(row.title))) << row.id << shown.join(u(" | ")).toStdString();
    EXPECT_TRUE(shown.contains(u(PlaceholderPage::kNotBuiltText))) << row.id;
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(u("「") + u(row.title) + u("」还在细细打磨")))
        << row.id;
    // The page's own name is for us, not for the user.
    for (const QString& text : shown)
      EXPECT_FALSE(text.contains(page->pageName())) << row.id << text.toStdString();
  }
  // Every module of the catalogue has its page now; one whose page is missing says so under the
  // module's own name.
  EXPECT_EQ(placeholders, 0);
  for (const CatalogueRow& row : kCatalogue) {
    if (QLatin1String(row.id) != QLatin1String("ledger")) continue;
    PlaceholderPage missing(QStringLiteral("LedgerHomePage"),
                            QStringLiteral("/pkgFeature/pages/ledger/ledger-home"), {});
    QStringList shown;
    for (const design::PaperText* text : missing.findChildren<design::PaperText*>()) shown << text->text();
    EXPECT_TRUE(shown.contains(u(row.title))) << shown.join(u(" | ")).toStdString();
    EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(u("「") + u(row.title) + u("」还在细细打磨")));
  }
  shell->openModuleById(QStringLiteral("growth"));
  spinUntil([&] { return shell->fadeAnimation()->state() != QAbstractAnimation::Running; });
  saveScreenshot(root.get(), QStringLiteral("full_shell_not_built_yet"));
  // A page outside the catalogue goes under the product's name.
  PlaceholderPage outside(QStringLiteral("PointsPage"), QStringLiteral("/pkgFeature/pages/f4/f4"), {});
  QStringList shown;
  for (const design::PaperText* text : outside.findChildren<design::PaperText*>()) shown << text->text();
  EXPECT_TRUE(shown.contains(u("禾沃笺匣")));
  EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(u("这一页还在细细打磨")));
  EXPECT_FALSE(shown.join(QLatin1Char('\n')).contains(QStringLiteral("PointsPage")));
}

TEST_F(FullShellTest, RevisionsChangeOnlyTheHostsThatShowThem) {
  makeShell();
  bus.bumpTodo();  // "todo" was never selected: no host
  EXPECT_EQ(shell->hostAt(4), nullptr);
  shell->openModuleById(QStringLiteral("todo"));
  EXPECT_EQ(shell->hostAt(4)->identity(), QStringLiteral("todo-1"));
  EXPECT_EQ(shell->hostAt(4)->rootBuilds(), 1);

  shell->openModuleById(QStringLiteral("growth"));
  ModuleHost* home = shell->hostAt(0);
  ModuleHost* growth = shell->hostAt(6);
  QWidget* growthRoot = growth->rootPage();
  bus.bumpDiary();
  settle();
  EXPECT_EQ(home->identity(), QStringLiteral("home-1"));
  EXPECT_EQ(home->rootBuilds(), 1);  // the letters home reloads its lists in place
  EXPECT_EQ(growth->identity(), QStringLiteral("growth-0"));
  EXPECT_EQ(growth->rootPage(), growthRoot);
  EXPECT_EQ(shell->hostAt(4)->identity(), QStringLiteral("todo-1"));
}

TEST(ModuleHostTest, AStaleRootPageIsBuiltAnewOnlyOnceNothingIsOpenOverIt) {
  int builds = 0;
  ModuleHost host(
      [&builds] {
        ++builds;
        return new QWidget;
      },
      QStringLiteral("diary-0"));
  host.navigator()->setAnimated(false);
  auto* open = new QWidget;
  host.navigator()->push(open);
  host.setIdentity(QStringLiteral("diary-1"));
  EXPECT_TRUE(host.stale());
  EXPECT_EQ(host.navigator()->currentPage(), open);
  EXPECT_EQ(host.rootBuilds(), 1);
  host.navigator()->pop(QVariant());
  ASSERT_TRUE(spinUntil([&] { return host.rootBuilds() == 2; }));
  EXPECT_FALSE(host.stale());
  EXPECT_EQ(host.navigator()->depth(), 1);
}

// A save elsewhere bumps the bus while the user types in a module's root page: the page loads
// its records again and keeps the same field with its text, cursor and focus.
TEST_F(FullShellTest, ARevisionBumpReloadsRootPagesWithoutLosingTyping) {
  LoopbackHttpServer server;
  signedInWithEmptyLists(server);
  makeShell();
  struct Case {
    const char* module;
    const char* hint;
    const char* listPath;
    void (DesktopBus::*bump)();
    // What the user does first so the field is on the page; none when it is there at once.
    void (*open)(QWidget* page) = nullptr;
  };
  const Case cases[] = {
      {"diary", "此刻在想什么？", "/diary_v2/list", &DesktopBus::bumpDiary},
      {"folders", "新秘库名字，比如：读书笔记", "/diary_v2/folders/list", &DesktopBus::bumpDiary},
      {"tipcase", "比如：我要怎么给这本书写一个作者简介？", "/life_system/tipcase/list",
       &DesktopBus::bumpLetters,
       [](QWidget* page) {
         // The header's "问一封" opens the question field.
         auto* title = page->findChild<design::PageTitle*>();
         ASSERT_TRUE(title && title->actionPill());
         QTest::mouseClick(title->actionPill(), Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    shell->openModuleById(QString::fromLatin1(c.module));
    ModuleHost* host = shell->hostAt(shell->state().selected());
    ASSERT_TRUE(host);
    QWidget* page = host->rootPage();
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() > 0; }));
    settle();
    if (c.open) c.open(page);
    settle();
    QWidget* editor = nullptr;
    for (auto* e : page->findChildren<QLineEdit*>())
      if (e->placeholderText() == u(c.hint)) editor = e;
    for (auto* e : page->findChildren<QPlainTextEdit*>())
      if (e->placeholderText() == u(c.hint)) editor = e;
    ASSERT_TRUE(editor);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("abcd"));
    QTest::keyClick(editor, Qt::Key_Left);
    const auto textOf = [](QWidget* e) {
      if (auto* l = qobject_cast<QLineEdit*>(e)) return std::make_pair(l->text(), l->cursorPosition());
      auto* t = qobject_cast<QPlainTextEdit*>(e);
      return std::make_pair(t->toPlainText(), t->textCursor().position());
    };
    const auto before = textOf(editor);
    ASSERT_EQ(before, std::make_pair(QStringLiteral("abcd"), 3));
    const auto reloadsOf = [&] {
      int n = 0;
      for (const auto& r : server.requests()) n += r.path == c.listPath ? 1 : 0;
      return n;
    };
    const int reloads = reloadsOf();
    (bus.*c.bump)();
    ASSERT_TRUE(spinUntil([&] { return reloadsOf() > reloads; }));
    settle();
    EXPECT_EQ(host->rootPage(), page);
    EXPECT_EQ(host->rootBuilds(), 1);
    ASSERT_TRUE(page->isAncestorOf(editor));
    EXPECT_EQ(textOf(editor), before);
    EXPECT_EQ(QApplication::focusWidget(), editor);
  }
}

// The full window is built anew on every entry (from the ball, the note, ...): what the user
// was typing and did not send is there again in the next one, for the same user only. The
// letters home's question comes back with the ask mode it was typed in; a module's page gets
// back its fields' text.
TEST_F(FullShellTest, WhatWasTypedComesBackInTheNextFullWindowForTheSameUserOnly) {
  LoopbackHttpServer server;
  serve(server, R"({"code":0,"data":{}})");
  ASSERT_NO_FATAL_FAILURE(switchTo("10001"));
  Provider::on(root.get())->provide<AuthService>(&auth);
  Provider::on(root.get())->provide<DesktopBus>(&bus);
  const auto questionEditor = [&]() -> QPlainTextEdit* {
    auto* field = root->findChild<QWidget*>(QStringLiteral("guideHomeInputKey"));
    return field ? field->findChild<QPlainTextEdit*>() : nullptr;
  };
  // The diary's quick note, once the diary is open.
  const auto noteEditor = [&]() -> QWidget* {
    shell->openModuleById(QStringLiteral("diary"));
    settle();
    QWidget* editor = nullptr;
    for (auto* e : root->findChildren<QLineEdit*>())
      if (e->placeholderText() == u("此刻在想什么？") && e->isVisible()) editor = e;
    for (auto* e : root->findChildren<QPlainTextEdit*>())
      if (e->placeholderText() == u("此刻在想什么？") && e->isVisible()) editor = e;
    return editor;
  };
  const auto textOf = [](QWidget* e) {
    if (auto* l = qobject_cast<QLineEdit*>(e)) return l->text();
    return qobject_cast<QPlainTextEdit*>(e)->toPlainText();
  };
  const auto nextFullWindow = [&] {
    delete shell;
    settle();
    makeShell();
    settle();
  };

  makeShell();
  settle();
  ASSERT_EQ(questionEditor(), nullptr) << "the home starts in the trigger mode";
  click(root->findChild<QWidget*>(QStringLiteral("segmentAskHover")));
  ASSERT_TRUE(spinUntil([&] { return questionEditor() != nullptr; }));
  questionEditor()->setFocus();
  QTest::keyClicks(questionEditor(), QStringLiteral("closer to home"));
  QWidget* note = noteEditor();
  ASSERT_TRUE(note);
  note->setFocus();
  QTest::keyClicks(note, QStringLiteral("rain on the pier"));
  // Back on the home, where the next window opens again.
  shell->openModuleById(QStringLiteral("home"));
  settle();

  nextFullWindow();
  ASSERT_NE(questionEditor(), nullptr) << "the ask mode was not kept";
  EXPECT_EQ(questionEditor()->toPlainText(), QStringLiteral("closer to home"));
  note = noteEditor();
  ASSERT_TRUE(note);
  EXPECT_EQ(textOf(note), QStringLiteral("rain on the pier"));

  // Another user signed in: nothing of the first one's.
  ASSERT_NO_FATAL_FAILURE(switchTo("10002"));
  nextFullWindow();
  EXPECT_EQ(questionEditor(), nullptr);
  note = noteEditor();
  ASSERT_TRUE(note);
  EXPECT_EQ(textOf(note), QString());
}

// Not only a module's root page: a page pushed above it (a to-do's page) keeps what was typed
// into it across full windows, and gets it back when the same page opens again (another to-do's
// page does not). And every module keeps its drafts, whichever module was shown last: the home,
// built and never shown in a window that opened on the diary, still has its question after two
// such windows.
TEST_F(FullShellTest, PushedPagesAndModulesNotShownLastKeepTheirDrafts) {
  LoopbackHttpServer server;
  ASSERT_NO_FATAL_FAILURE(signedInWithDrafts(server));
  const auto questionEditor = [&]() -> QPlainTextEdit* {
    auto* field = root->findChild<QWidget*>(QStringLiteral("guideHomeInputKey"));
    return field ? field->findChild<QPlainTextEdit*>() : nullptr;
  };
  const auto nextFullWindow = [&] {
    delete shell;
    settle();
    makeShell();
    settle();
  };
  // The page of to-do `id` opened above the to-do module's root.
  const auto openToDo = [&](const char* id) {
    shell->openModuleById(QStringLiteral("todo"));
    settle();
    TodoItem item;
    item.todoId = QString::fromLatin1(id);
    item.title = QStringLiteral("Call the landlord");
    auto* page = new todo::TodoDetailPage(item);
    shell->hostAt(shell->state().selected())->navigator()->push(page);
    settle();
    return QPointer<todo::TodoDetailPage>(page);
  };

  makeShell();
  settle();
  click(root->findChild<QWidget*>(QStringLiteral("segmentAskHover")));
  ASSERT_TRUE(spinUntil([&] { return questionEditor() != nullptr; }));
  questionEditor()->setFocus();
  QTest::keyClicks(questionEditor(), QStringLiteral("closer to home"));
  QPointer<todo::TodoDetailPage> detail = openToDo("7");
  ASSERT_TRUE(detail && detail->detailField());
  detail->detailField()->editor()->setFocus();
  QTest::keyClicks(detail->detailField()->editor(), QStringLiteral("ask about the heating"));
  // The diary is shown last: the next windows open on it, the home built under it and not shown.
  shell->openModuleById(QStringLiteral("diary"));
  settle();

  nextFullWindow();
  nextFullWindow();
  detail = openToDo("8");
  ASSERT_TRUE(detail && detail->detailField());
  EXPECT_EQ(detail->detailField()->text(), QString()) << "another to-do took this one's draft";
  shell->hostAt(shell->state().selected())->navigator()->pop(QVariant());
  settle();
  detail = openToDo("7");
  ASSERT_TRUE(detail && detail->detailField());
  EXPECT_EQ(detail->detailField()->text(), QStringLiteral("ask about the heating"));
  shell->openModuleById(QStringLiteral("home"));
  settle();
  ASSERT_NE(questionEditor(), nullptr) << "the ask mode was not kept";
  EXPECT_EQ(questionEditor()->toPlainText(), QStringLiteral("closer to home"));
}

// Pages of one kind opened for different subjects keep their drafts apart: a letter's page and
// a capture's sheet are pushed as objects, and under the name of their kind alone a draft typed
// on one (a capture's title written by hand after its recognition failed) came back on the next
// (another capture's empty fields), to be saved as that one's. The same subject finds its place
// again.
TEST_F(FullShellTest, PagesPushedForDifferentSubjectsKeepTheirDraftsApart) {
  LoopbackHttpServer server;
  ASSERT_NO_FATAL_FAILURE(signedInWithDrafts(server));
  makeShell();
  settle();
  Navigator* nav = shell->hostAt(shell->state().selected())->navigator();
  ASSERT_TRUE(nav);
  struct Kind {
    const char* name;
    std::function<QWidget*(const QString&)> make;
  };
  const Kind kinds[] = {
      {"letter", [](const QString& id) { return new tipcase::TipcaseDetailPage(id, QString(), QString()); }},
      {"capture sheet",
       [](const QString& id) {
         return new feature::ScreenCaptureSheet(QStringLiteral("/captures/%1.png").arg(id), {}, false, true);
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QString places[3];
    const char* subjects[] = {"a", "b", "a"};
    for (int i = 0; i < 3; ++i) {
      QWidget* page = kind.make(QString::fromLatin1(subjects[i]));
      nav->push(page);
      settle();
      places[i] = design::FieldDrafts::placeOf(page);
      nav->pop(QVariant());
      settle();
    }
    EXPECT_NE(places[0], places[1]) << "two subjects share the place " << places[0].toStdString();
    EXPECT_EQ(places[0], places[2]);
  }
}

// A trip to the capture panel, the note or the ball builds the full window anew: it comes back
// on the module the user was in, with no fade, for the same user only; a module request still
// wins.
TEST_F(FullShellTest, TheNextFullWindowOpensOnTheModuleTheLastOneShowed) {
  LoopbackHttpServer server;
  serve(server, R"({"code":0,"data":{}})");
  ASSERT_NO_FATAL_FAILURE(switchTo("10001"));
  Provider::on(root.get())->provide<AuthService>(&auth);
  Provider::on(root.get())->provide<DesktopBus>(&bus);
  const auto nextFullWindow = [&] {
    delete shell;
    settle();
    makeShell();
    settle();
  };
  const auto shownId = [&] { return shell->specs()[shell->state().selected()].id; };

  makeShell();
  settle();
  EXPECT_EQ(shownId(), QStringLiteral("home"));
  shell->openModuleById(QStringLiteral("todo"));
  settle();
  nextFullWindow();
  EXPECT_EQ(shownId(), QStringLiteral("todo"));
  EXPECT_NE(shell->fadeAnimation()->state(), QAbstractAnimation::Running);
  ASSERT_NE(shell->hostAt(shell->state().selected()), nullptr);

  requestDesktopModule(QStringLiteral("ledger"));
  nextFullWindow();
  EXPECT_EQ(shownId(), QStringLiteral("ledger"));

  ASSERT_NO_FATAL_FAILURE(switchTo("10002"));
  nextFullWindow();
  EXPECT_EQ(shownId(), QStringLiteral("home"));

  // The window that goes with a sign-out no longer knows its user: what it showed was kept at the
  // switch, and the same user, signed in again, comes back to it (not to a module shown before).
  ASSERT_NO_FATAL_FAILURE(switchTo("10001"));
  nextFullWindow();
  EXPECT_EQ(shownId(), QStringLiteral("ledger"));
  shell->openModuleById(QStringLiteral("diary"));
  settle();
  Task<> out = auth.clear();
  ASSERT_TRUE(spinUntil([&] { return out.isReady(); }));
  delete shell;
  settle();
  ASSERT_NO_FATAL_FAILURE(switchTo("10001"));
  makeShell();
  settle();
  EXPECT_EQ(shownId(), QStringLiteral("diary"));
}

// The texts of the views under `top` that are on screen and drawn smaller than they measure now,
// each by its text: a one-line text narrower than its line, a wrapped one lower than its lines,
// a home button's label narrower than the label.
QStringList textsCut(QWidget* top) {
  QStringList cut;
  for (auto* t : top->findChildren<design::PaperText*>()) {
    if (!t->isVisibleTo(top) || t->text().isEmpty()) continue;
    const QFontMetricsF fm(t->style().font());
    if (t->hasHeightForWidth()) {
      const QStringList lines = design::PaperText::layoutLines(t->text(), t->style(), t->width(), 0, true);
      if (t->height() + 1 < std::floor(lines.size() * t->style().lineAdvance())) cut << t->text();
    } else if (t->width() + 1 < std::floor(fm.horizontalAdvance(QString(t->text()).replace(u'\n', u' ')))) {
      cut << t->text();
    }
  }
  for (auto* b : top->findChildren<desktop::HomeButton*>()) {
    if (!b->isVisibleTo(top) || b->label().isEmpty()) continue;
    const QFontMetricsF fm(b->labelStyle().font());
    if (b->labelRect().width() + 1 < std::floor(fm.horizontalAdvance(b->label()))) cut << b->label();
  }
  return cut;
}

// A new text size or font reaches the pages already made: shown or visited before, every text
// measures itself again and is cut no more than in a page made after the change.
TEST_F(FullShellTest, PagesAlreadyMadeMeasureTheirTextsAgainWhenTheTextSizeOrFontChanges) {
  LoopbackHttpServer server;
  signedInWithEmptyLists(server);
  struct Restore {
    ~Restore() {
      design::ui::setFontScale(1.0);
      design::ui::setFontFamily(QString());
    }
  } restore;
  const auto shownId = [&] { return shell->specs()[shell->state().selected()].id; };
  struct Case {
    const char* what;
    double scale;
    const char* family;
  } cases[] = {{"140 %", 1.4, ""}, {"a wider font", 1.0, "DejaVu Serif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    design::ui::setFontScale(1.0);
    design::ui::setFontFamily(QString());
    bus.keepShownModule(auth.moruId(), QStringLiteral("home"));
    makeShell(QSize(1280, 840));
    // The to-do page visited before, the home on screen.
    shell->openModuleById(QStringLiteral("todo"));
    settle();
    shell->openModuleById(QStringLiteral("home"));
    settle();
    ASSERT_EQ(shownId(), QStringLiteral("home"));
    design::ui::setFontScale(c.scale);
    design::ui::setFontFamily(QString::fromLatin1(c.family));
    settle();
    const QStringList homeCut = textsCut(shell);
    shell->openModuleById(QStringLiteral("todo"));
    settle();
    const QStringList todoCut = textsCut(shell);
    shell->openModuleById(QStringLiteral("home"));
    settle();

    // The same pages made after the change.
    delete shell;
    settle();
    makeShell(QSize(1280, 840));
    const QStringList freshHomeCut = textsCut(shell);
    shell->openModuleById(QStringLiteral("todo"));
    settle();
    const QStringList freshTodoCut = textsCut(shell);
    for (const QString& t : homeCut) EXPECT_TRUE(freshHomeCut.contains(t)) << "home: " << t.toStdString();
    for (const QString& t : todoCut) EXPECT_TRUE(freshTodoCut.contains(t)) << "to-do: " << t.toStdString();
    if (c.scale > 1) saveScreenshot(root.get(), QStringLiteral("full_shell_todo_at_140"));
    delete shell;
    settle();
  }
}

// Coming back to the letters home asks for the growth ring's progress once: its body is built
// again at most once, and only the card that is shown loads.
TEST_F(FullShellTest, ReturningHomeAsksForTheGrowthProgressOnce) {
  LoopbackHttpServer server;
  server.setResponse({200, R"({"code":0,"data":{}})"});
  client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
  Provider::on(root.get())->provide<AuthService>(&auth);
  const auto progressRequests = [&] {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == "/life_system/dimensions_progress" ? 1 : 0;
    return n;
  };
  const auto quiet = [&] {
    // Until no request has come for a while of the loop's own turns.
    size_t seen = server.requestCount();
    for (int idle = 0; idle < 20;) {
      settle();
      QTest::qWait(10);
      if (server.requestCount() == seen) {
        ++idle;
      } else {
        seen = server.requestCount();
        idle = 0;
      }
    }
  };
  makeShell();
  ASSERT_TRUE(spinUntil([&] { return progressRequests() >= 1; }));
  quiet();
  ASSERT_EQ(progressRequests(), 1);
  auto* home = qobject_cast<desktop::JianxiaHomePage*>(shell->hostAt(0)->rootPage());
  ASSERT_TRUE(home);
  for (const char* away : {"diary", "todo", "growth"}) {
    SCOPED_TRACE(away);
    const int before = progressRequests();
    const int builds = home->cardBuilds();
    shell->openModuleById(QString::fromLatin1(away));
    quiet();
    const int awayRequests = progressRequests() - before;  // the growth board asks for its own
    shell->openModuleById(QStringLiteral("home"));
    quiet();
    EXPECT_EQ(progressRequests() - before - awayRequests, 1);
    EXPECT_LE(home->cardBuilds() - builds, 1);
    EXPECT_EQ(shell->hostAt(0)->rootPage(), home);
  }
  // A change of look builds the cards again on the spot: the new ring card shows what the old
  // one read and does not ask again.
  const int before = progressRequests();
  const int builds = home->cardBuilds();
  QPointer<desktop::GrowthRingCard> oldCard = home->growthCard();
  QEvent lookChanged(design::DQ::changeEventType());
  QCoreApplication::sendEvent(home, &lookChanged);
  quiet();
  EXPECT_GT(home->cardBuilds(), builds);
  EXPECT_NE(home->growthCard(), oldCard.data());
  EXPECT_FALSE(home->growthCard()->loading);
  EXPECT_EQ(progressRequests(), before);
}

class ReloadingPage : public QWidget, public ReloadableModulePage {
public:
  int reloads = 0;
  void reloadModule() override { ++reloads; }
};

TEST(ModuleHostTest, AReloadableRootPageReloadsInPlace) {
  auto* page = new ReloadingPage;
  ModuleHost host([page] { return page; }, QStringLiteral("diary-0"));
  EXPECT_EQ(host.rootPage(), page);
  host.setIdentity(QStringLiteral("diary-1"));
  EXPECT_EQ(page->reloads, 1);
  EXPECT_EQ(host.rootPage(), page);
  EXPECT_EQ(host.rootBuilds(), 1);
  host.setIdentity(QStringLiteral("diary-1"));
  EXPECT_EQ(page->reloads, 1);
}

}  // namespace
