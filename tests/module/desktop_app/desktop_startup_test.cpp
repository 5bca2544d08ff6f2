// The desktop start-up: the crash log, the text scale and trace rules, and the whole start-up
// over a scripted host and a loopback service: consent → gate → shell, the once-per-process
// first-run steps on a manual clock, a 401, and a start-up that fails.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "../desktop/desktop_fixture.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/async/signal.h"
#include "core/constants/app_version.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/palette.h"
#include "design/paper_text_counts.h"
#include "design/ui_scale.h"
#include "desktop/desktop_app.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/shell/desktop_shell.h"
#include "desktop/shell/side_nav.h"
#include "desktop/startup/crash_log.h"
#include "desktop/widgets/desktop_guide.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "desktop/widgets/onboarding/jianxia_onboarding.h"
#include "desktop/widgets/pages/appearance_picker.h"
#include "routes/placeholder_page.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"
#include "support/painted_texts.h"

#include "bench/desktop/startup_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

#include <dlfcn.h>
#include <sys/stat.h>

namespace halvo::test {
namespace {

using namespace std::chrono_literals;
using desktop::crashEntry;
using desktop::crashLogPathFor;
using desktop::crashTimeText;

QString readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

int countOf(const QString& text, const QString& needle) { return static_cast<int>(text.count(needle)); }

// The lines of the "root build" entries, in order.
QStringList traceLines(const QString& log) {
  QStringList out;
  const QStringList lines = log.split(QLatin1Char('\n'));
  for (int i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].endsWith(QStringLiteral("] root build"))) out << lines[i + 1];
  return out;
}

// ---- Crash log ----

// Every folder the toolkit makes goes through libc's mkdir: the test binary defines it (and exports
// it, see CMakeLists.txt) to count the attempts before handing each on.
int foldersMade = 0;

}  // namespace
}  // namespace halvo::test

extern "C" int mkdir(const char* path, mode_t mode) {
  using Make = int (*)(const char*, mode_t);
  static const auto libc = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "mkdir"));
  ++halvo::test::foldersMade;
  return libc(path, mode);
}

namespace halvo::test {
namespace {

TEST(CrashLogTest, PathFollowsTheVariables) {
  struct Row {
    std::optional<QString> local, roaming;
    QString want;
  };
  const QString fb = QStringLiteral("FALLBACK");
  const Row rows[] = {
      {QStringLiteral("C:/L"), QStringLiteral("C:/R"), QStringLiteral("C:/L/HalvoSpace/desktop_crash.log")},
      {std::nullopt, QStringLiteral("C:/R"), QStringLiteral("C:/R/HalvoSpace/desktop_crash.log")},
      {std::nullopt, std::nullopt, QStringLiteral("FALLBACK/HalvoSpace/desktop_crash.log")},
      // An empty variable counts as unset.
      {QString(), QStringLiteral("C:/R"), QStringLiteral("C:/R/HalvoSpace/desktop_crash.log")},
      {QString(), QString(), QStringLiteral("FALLBACK/HalvoSpace/desktop_crash.log")},
  };
  for (const Row& r : rows)
    EXPECT_EQ(crashLogPathFor(r.local, r.roaming, fb), r.want) << r.want.toStdString();
  EXPECT_EQ(crashLogPathFor(std::nullopt, std::nullopt, QStringLiteral(".")),
            QStringLiteral("./HalvoSpace/desktop_crash.log"));
}

TEST(CrashLogTest, TimeAndEntryLayout) {
  const QDateTime t(QDate(2026, 3, 4), QTime(9, 5, 7, 250));
  struct Row {
    int micros;
    const char* want;
  };
  for (const Row r : {Row{0, "2026-03-04T09:05:07.250"}, Row{431, "2026-03-04T09:05:07.250431"},
                      Row{5, "2026-03-04T09:05:07.250005"}})
    EXPECT_EQ(crashTimeText(t, r.micros), QString::fromLatin1(r.want));
  EXPECT_EQ(crashEntry(t, 0, QStringLiteral("root build"), QStringLiteral("agreed=true"), QString()),
            QStringLiteral("[2026-03-04T09:05:07.250] root build\nagreed=true\n\n\n"));
  EXPECT_EQ(crashEntry(t, 0, QStringLiteral("x"), QStringLiteral("e"), QStringLiteral("s")),
            QStringLiteral("[2026-03-04T09:05:07.250] x\ne\ns\n\n"));
}

TEST(CrashLogTest, AppendsCreatesFoldersAndNeverFails) {
  desktop::resetCrashLogForTest();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a/b/desktop_crash.log"));
  desktop::logCrash(QStringLiteral("early"), QStringLiteral("nothing yet"));  // before install: nothing
  EXPECT_FALSE(QFile::exists(path));

  desktop::installCrashLog(path);
  desktop::logCrash(QStringLiteral("one"), QStringLiteral("first"));
  desktop::logCrash(QStringLiteral("two"), QStringLiteral("second"), QStringLiteral("stack"));
  const QString text = readAll(path);
  EXPECT_TRUE(text.contains(QStringLiteral("] one\nfirst\n\n\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("] two\nsecond\nstack\n\n")));
  EXPECT_LT(text.indexOf(QStringLiteral("] one")), text.indexOf(QStringLiteral("] two")));

  // Once the folder is there an entry makes none (an entry asked for each of its folders before);
  // a folder removed meanwhile is made again.
  const int made = foldersMade;
  desktop::logCrash(QStringLiteral("three"), QStringLiteral("third"));
  EXPECT_EQ(foldersMade - made, 0);
  ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("a"))).removeRecursively());
  desktop::logCrash(QStringLiteral("four"), QStringLiteral("fourth"));
  EXPECT_TRUE(readAll(path).contains(QStringLiteral("] four\nfourth\n")));

  // A parent that is a file: nothing written, nothing thrown.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  desktop::installCrashLog(dir.filePath(QStringLiteral("file/sub/desktop_crash.log")));
  EXPECT_NO_THROW(desktop::logCrash(QStringLiteral("t"), QStringLiteral("e")));
  desktop::resetCrashLogForTest();
}

// The crash log after a task that nobody awaits ends with `error`.
template <class Error>
QString logAfterUnobserved(Error error) {
  desktop::resetCrashLogForTest();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("desktop_crash.log"));
  desktop::installCrashLog(path);
  [](QObject* gate, Error thrown) -> Task<> {
    co_await awaitSignal(gate, &QObject::objectNameChanged);
    throw thrown;
  }(qApp, error);
  qApp->setObjectName(qApp->objectName() + QStringLiteral("+"));
  drainEvents();
  desktop::resetCrashLogForTest();
  return readAll(path);
}

TEST(CrashLogTest, ErrorsNobodyAwaitsAreLoggedAndTheProgramGoesOn) {
  EXPECT_TRUE(logAfterUnobserved(std::runtime_error("late failure"))
                  .contains(QStringLiteral("] platform\nlate failure\n")));
}

TEST(CrashLogTest, ServiceErrorsAreLoggedByTheirMessageOnly) {
  const QString text = logAfterUnobserved(
      ApiException(QString::fromUtf8("网络异常，请检查网络连接"), 500,
                   QString::fromUtf8("POST https://api.halvo.space/x?moru_id=42 token=abc")));
  EXPECT_TRUE(text.contains(QStringLiteral("] platform\n网络异常，请检查网络连接\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("moru_id")));
  EXPECT_FALSE(text.contains(QStringLiteral("token")));
}

// ---- Rules ----

TEST(TextScaleTest, WidthFactorAndClamps) {
  struct Row {
    double fontScale, width, system, want;
  };
  const Row rows[] = {
      {1.0, 2560, 1.0, 1.1}, {1.0, 1100, 1.0, 0.92}, {2.0, 2560, 1.0, 1.6}, {0.7, 1100, 1.0, 0.85},
      {1.0, 1200, 1.0, 1.0}, {1.0, 2100, 1.0, 1.0},  {1.0, 1600, 1.2, 1.2}, {1.5, 1600, 1.2, 1.6},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(desktopTextScale(r.fontScale, r.width, r.system), r.want, 1e-9)
        << r.fontScale << " " << r.width;
}

TEST(RootTraceTest, LineForm) {
  EXPECT_EQ(rootTraceLine(true, false, ShellMode::Full, true),
            QStringLiteral("agreed=true loggedIn=false mode=ShellMode.full lockToFull=true"));
  EXPECT_EQ(rootTraceLine(false, true, ShellMode::Ball, false),
            QStringLiteral("agreed=false loggedIn=true mode=ShellMode.ball lockToFull=false"));
}

// Hands every event that reaches `target` to `seen`, for as long as it lives.
class EventWatch : public QObject {
public:
  EventWatch(QObject* target, std::function<void(QObject*, QEvent*)> seen) : seen_(std::move(seen)) {
    target->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    seen_(watched, event);
    return false;
  }

private:
  std::function<void(QObject*, QEvent*)> seen_;
};

// ---- The whole start-up ----

class StartupTest : public ::testing::Test {
protected:
  StartupTest() : credentials(dir.path(), CredentialStore::Backend::File) {
    desktop::resetCrashLogForTest();
    rig.host.reply("getAutoStart", false);
    rig.host.reply("captureHotkey", channel::Map{{"id", 1}, {"key", "S"}});
    rig.host.reply("screenWorkArea", channel::Map{{"x", 0}, {"y", 0}, {"width", 1920}, {"height", 1040}});
    rig.host.reply("getBounds", channel::Map{{"x", 320}, {"y", 100}, {"width", 1280}, {"height", 840}});
    rig.host.hideAndShowAWindow();
    rig.init();
    server.setHandler([this](const RecordedRequest& r) {
      if (r.path == "/login")
        return CannedResponse{200, R"({"code":0,"moru_id":"42","data":{"nickname":"远方"}})"};
      if (unauthorized && r.path == "/get_user_info") return CannedResponse{401, R"({"code":401})"};
      return CannedResponse{200, R"({"code":0,"data":{}})"};
    });
    root.resize(1280, 840);
    root.show();
  }
  ~StartupTest() override {
    AppUi::attach(nullptr);
    QList<QPointer<QObject>> children;
    for (QObject* child : root.children()) children << child;
    for (const QPointer<QObject>& child : children) delete child.data();
    drainEvents();
    desktop::resetCrashLogForTest();
  }

  void seed(const QJsonObject& prefs) {
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(prefs).toJson());
  }
  QString storePath() const { return dir.filePath(QStringLiteral("prefs.json")); }
  QString logPath() const { return dir.filePath(QStringLiteral("log/desktop_crash.log")); }

  DesktopStartOptions options() {
    DesktopStartOptions o;
    o.root = &root;
    o.bridge = &rig.bridge;
    o.storagePath = storePath();
    o.credentials = &credentials;
    o.clock = &clock;
    o.once = &once;
    o.crashLogPath = logPath();
    const std::string base = server.baseUrl();
    o.configureClient = [base](ApiClient& client) { client.setBaseUrl(QUrl(QString::fromStdString(base))); };
    return o;
  }
  DesktopApp* start() {
    DesktopApp* started = waitFor(runDesktopApp(options()));
    drainEvents();
    return started;
  }
  DesktopRoot* rootPage(DesktopApp* app) const { return app->findChild<DesktopRoot*>(); }
  int requestsTo(const std::string& path) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }
  // Moves the clock in small steps, letting the loop run between them.
  void advance(std::chrono::milliseconds by) {
    for (auto left = by; left > 0ms; left -= 100ms) {
      clock.advance(std::min(left, std::chrono::milliseconds(100)));
      drainEvents(5);
    }
    drainEvents();
  }
  PlaceholderPage* topPlaceholder(DesktopApp* app) const {
    return qobject_cast<PlaceholderPage*>(app->navigator()->currentPage());
  }

  QTemporaryDir dir;
  BridgeRig rig;
  LoopbackHttpServer server;
  CredentialStore credentials;
  ManualClock clock;
  StartupOnce once;
  QWidget root;
  bool unauthorized = false;
};

// Records the texts the window shows in the frame that first paints a `className` (or inside
// one), once that frame is done, as the start-up benchmark's probe times it.
class FirstFrameTexts : public QObject {
public:
  FirstFrameTexts(const char* className, QWidget* window) : className_(className), window_(window) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!posted_ && event->type() == QEvent::Paint) {
      for (const QObject* o = watched; o; o = o->parent()) {
        if (!o->inherits(className_)) continue;
        posted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority + 100);
        break;
      }
    }
    return QObject::eventFilter(watched, event);
  }
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    texts = test::paintedTexts(window_);
    recorded = true;
    return true;
  }
  std::vector<test::PaintedText> texts;
  bool recorded = false;

private:
  const char* className_;
  QWidget* window_;
  bool posted_ = false;
};

// The start-up benchmark's baseline is a bare window drawing the texts of the gate's and the
// signed-in home's first frames in the fonts the program asks for them (startup_texts.h). These
// are what those frames draw: a page that changes a text or its font changes the list with it
// (the probe writes the list anew with HALVO_PROBE_TEXTS). The signed-in start is the stand-in's
// demo account: its user number and its nickname.
// Compared by the text, the first family asked (the engine appends the application font's
// fallbacks, which this test runs without), the weight and the slant, and by the size at this
// display's text scale (the list is the benchmark's display's, at a scale of 1), a text elided
// to its width by what it keeps.
void expectListedTexts(std::vector<test::PaintedText> drawn, const std::vector<bench::StartupText>& listed) {
  auto first = [](const QString& families) { return families.section(QLatin1Char(','), 0, 0); };
  auto describe = [](const std::vector<test::PaintedText>& list) {
    QStringList lines;
    for (const test::PaintedText& t : list)
      lines << QStringLiteral("%1 [%2 %3px %4%5]")
                   .arg(t.text, t.families)
                   .arg(t.pixelSize)
                   .arg(t.weight)
                   .arg(t.italic ? " italic" : "");
    return lines.join(QLatin1Char('\n')).toStdString();
  };
  // A text elided to its width ends where the width ends, which the text scale moves.
  auto sameText = [](const QString& a, const QString& b) {
    const QChar ellipsis(0x2026);
    if (a == b) return true;
    if (a.endsWith(ellipsis)) return b.startsWith(a.chopped(2));
    if (b.endsWith(ellipsis)) return a.startsWith(b.chopped(2));
    return false;
  };
  // Sizes at this display's text scale, or fixed ones (the toolkit's own font for the tabs).
  const double scale = design::ui::fontScale();
  std::vector<test::PaintedText> missing;
  for (const bench::StartupText& t : listed) {
    const test::PaintedText want{QString::fromUtf8(t.text), QString::fromUtf8(t.families), t.pixelSize,
                                 t.weight, t.italic};
    const auto hit = std::find_if(drawn.begin(), drawn.end(), [&](const test::PaintedText& d) {
      return sameText(d.text, want.text) && first(d.families) == first(want.families) &&
             d.weight == want.weight && d.italic == want.italic &&
             (std::abs(d.pixelSize - want.pixelSize * scale) <= 1.0 || d.pixelSize == want.pixelSize);
    });
    if (hit == drawn.end()) {
      missing.push_back(want);
    } else {
      drawn.erase(hit);
    }
  }
  EXPECT_TRUE(missing.empty()) << "listed but not drawn (text scale " << scale << "):\n" << describe(missing);
  EXPECT_TRUE(drawn.empty()) << "drawn but not listed:\n" << describe(drawn);
}

TEST_F(StartupTest, TheStartupBaselineListsTheGatesTexts) {
  seed({{"privacy_policy_agreed", true}});
  FirstFrameTexts first("halvo::desktop::DesktopAuthGate", &root);
  ASSERT_TRUE(start());
  ASSERT_TRUE(spinUntil([&] { return first.recorded; }));
  expectListedTexts(first.texts, bench::gateTexts());
}

TEST_F(StartupTest, TheStartupBaselineListsTheSignedInHomesTexts) {
  server.setHandler([](const RecordedRequest& r) {
    if (r.path == "/get_user_info") return CannedResponse{200, R"({"code":0,"data":{"nickname":"沃青春"}})"};
    return CannedResponse{200, R"({"code":0,"data":{}})"};
  });
  seed({{"privacy_policy_agreed", true}, {"moru_id", "10001"}, {"desktop_appearance_chosen", true}});
  FirstFrameTexts first("halvo::desktop::JianxiaHomePage", &root);
  ASSERT_TRUE(start());
  ASSERT_TRUE(spinUntil([&] { return first.recorded; }));
  expectListedTexts(first.texts, bench::homeTexts());
}

// A signed-in start's first frame of the home is put together from few widgets: what the side
// column, the home's buttons and its mode switch draw themselves (spaces, insets, labels, marks),
// and what nothing draws at rest (a hover's glow, a button made again at once), is no widget of
// its own (180 widgets in the window at the home's first paint before, 133 then; the shadows'
// layers, one in each widget that paints the shadows of the surfaces it holds, took the place of
// the cards' and the column's graphics effects: 138; the side column's rows each one widget, its
// section labels and rule drawn in spaces of its layouts and no empty list for pinned rows: 131;
// no scroll area around the column's list while its rows fit: 125; the letters shortcut's card
// its own hover: 124; the trace views' content straight in the views, with no holder each: 120).
TEST_F(StartupTest, TheHomesFirstFrameIsBuiltFromFewWidgets) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "10001"}, {"desktop_appearance_chosen", true}});
  int widgets = -1;
  EventWatch watch(qApp, [&](QObject* watched, QEvent* event) {
    if (widgets >= 0 || event->type() != QEvent::Paint) return;
    for (QObject* o = watched; o; o = o->parent()) {
      if (o->inherits("halvo::desktop::JianxiaHomePage")) {
        widgets = static_cast<int>(root.findChildren<QWidget*>().size());
        break;
      }
    }
  });
  ASSERT_TRUE(start());
  ASSERT_TRUE(spinUntil([&] { return widgets >= 0; }));
  EXPECT_LE(widgets, 120);
}

// The app's constructor builds its theme and its design palette once each (it built both, then
// both again as it applied the look: a palette works out its text colours by searching for
// readable mixes). Counted up to the moment the start-up hands the app its services' holder,
// right after the constructor.
TEST_F(StartupTest, TheAppBuildsItsThemeAndPaletteOnce) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "10001"}, {"desktop_appearance_chosen", true}});
  const qint64 palettes = design::DPalette::built(), themes = AppTheme::built();
  qint64 palettesBuilt = -1, themesBuilt = -1;
  EventWatch watch(qApp, [&](QObject* watched, QEvent* event) {
    if (palettesBuilt >= 0 || event->type() != QEvent::ChildAdded || !qobject_cast<DesktopApp*>(watched)) return;
    if (static_cast<QChildEvent*>(event)->child()->objectName() != QLatin1String("desktopObjects")) return;
    palettesBuilt = design::DPalette::built() - palettes;
    themesBuilt = AppTheme::built() - themes;
  });
  ASSERT_TRUE(start());
  EXPECT_EQ(palettesBuilt, 1);
  EXPECT_EQ(themesBuilt, 1);
}

// A signed-in start lays out, up to the home's first frame, only the texts that wrap there: a
// wrapped text that fits the width it is given is one line a paragraph, as its size hint measured
// it, whatever widths the page's layouts ask about while they settle (each of those asked for a
// layout of its own, shaping the text again: 20 paragraphs here before, 27 in the real start, where
// the plain program with the same texts shapes each once to draw it).
TEST_F(StartupTest, TheHomesFirstFrameLaysOutNoWrappedTextThatFitsItsWidth) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "10001"}, {"desktop_appearance_chosen", true}});
  const qint64 before = design::paperTextParagraphsShaped();
  qint64 shaped = -1;
  EventWatch watch(qApp, [&](QObject* watched, QEvent* event) {
    if (shaped >= 0 || event->type() != QEvent::Paint) return;
    for (QObject* o = watched; o; o = o->parent()) {
      if (o->inherits("halvo::desktop::JianxiaHomePage")) {
        shaped = design::paperTextParagraphsShaped() - before;
        break;
      }
    }
  });
  ASSERT_TRUE(start());
  ASSERT_TRUE(spinUntil([&] { return shaped >= 0; }));
  EXPECT_LE(shaped, 2);
}

// Counts the style changes of each widget from the start up to the first paint of a page of
// `pageClass` (or inside one).
class StyleChanges {
public:
  explicit StyleChanges(const char* pageClass)
      : watch_(qApp, [this, pageClass](QObject* watched, QEvent* event) {
          if (framed || !watched->isWidgetType()) return;
          if (event->type() == QEvent::StyleChange) ++count_[watched];
          if (event->type() != QEvent::Paint) return;
          for (QObject* o = watched; o; o = o->parent()) framed = framed || o->inherits(pageClass);
        }) {}
  // The widgets of `page` restyled more often than `allowed` says, with their class, name and count.
  QStringList beyond(const QWidget* page, const std::function<int(const QWidget*)>& allowed) const {
    QStringList out;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
      if (count_.value(w) > allowed(w))
        out << QStringLiteral("%1 %2 (%3)").arg(w->metaObject()->className(), w->objectName()).arg(count_.value(w));
    }
    return out;
  }
  bool framed = false;

private:
  QHash<const QObject*, int> count_;
  EventWatch watch_;
};

// A signed-in start gives each widget of the window its style once, up to the home's first frame:
// as it is put into the window under the root's style sheet. A style sheet of a widget's own
// inside the window (the side column's list and the home's rails had one, their scroll bars
// another) gave every widget put under it a style of its own and a style change for each sheet
// above it, each repolishing the widget: the rails' scroll bars were restyled five times, the
// column's rows three times, 264 style changes for 138 widgets.
TEST_F(StartupTest, TheHomesFirstFrameStylesEachWidgetOnce) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "10001"}, {"desktop_appearance_chosen", true}});
  StyleChanges changes("halvo::desktop::JianxiaHomePage");
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  ASSERT_TRUE(spinUntil([&] { return changes.framed; }));
  DesktopRoot* page = rootPage(app);
  const QStringList twice = changes.beyond(page, [](const QWidget*) { return 1; });
  EXPECT_TRUE(twice.isEmpty()) << twice.join(QLatin1Char('\n')).toStdString();
  // The scroll areas are clear and their bars drawn by the root's style sheet alone.
  for (const QWidget* w : page->findChildren<QWidget*>())
    EXPECT_TRUE(w->styleSheet().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
}

// The sign-in gate's first frame likewise: its page scrolls in a clear area without a style sheet
// of the area's own, which restyled the area's viewport, bars and their holders three times each
// (52 style changes for 39 widgets); the gate's buttons and fields, drawn by style sheets of their
// own, may take a second one for it.
TEST_F(StartupTest, TheGatesFirstFrameStylesEachWidgetOnce) {
  seed({{"privacy_policy_agreed", true}});
  StyleChanges changes("halvo::desktop::DesktopAuthGate");
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  ASSERT_TRUE(spinUntil([&] { return changes.framed; }));
  const QStringList more =
      changes.beyond(rootPage(app), [](const QWidget* w) { return w->styleSheet().isEmpty() ? 1 : 2; });
  EXPECT_TRUE(more.isEmpty()) << more.join(QLatin1Char('\n')).toStdString();
}

TEST_F(StartupTest, FirstRunGoesFromConsentToGateToShellAndSchedulesTheFirstRunStepsOnce) {
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  const DesktopObjects& o = app->objects();
  // The desktop's own first-run look was stored before the root ran.
  ASSERT_TRUE(o.storage->getJson(QStringLiteral("diary_appearance")));
  EXPECT_EQ(
      o.storage->getJson(QStringLiteral("diary_appearance"))->value(QStringLiteral("themeColor")).toString(),
      QStringLiteral("#D9A441"));
  EXPECT_EQ(app->windowTitle(), QStringLiteral("禾沃笺匣"));

  DesktopRoot* page = rootPage(app);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->shows(), DesktopRoot::Shows::Consent);
  EXPECT_TRUE(o.controller->lockToFull());

  waitFor(o.privacy->agree());
  drainEvents();
  EXPECT_EQ(page->shows(), DesktopRoot::Shows::Gate);
  EXPECT_TRUE(o.storage->getBool(QStringLiteral("privacy_policy_agreed")));
  EXPECT_EQ(requestsTo("/get_notification_unread_count"), 0);  // signed out: no polling

  waitFor(o.auth->login(QStringLiteral("me@halvo.cn"), QStringLiteral("pw")));
  drainEvents();
  EXPECT_EQ(page->shows(), DesktopRoot::Shows::Shell);
  EXPECT_TRUE(qobject_cast<DesktopShell*>(page->shownPage()));
  EXPECT_FALSE(o.controller->lockToFull());

  // One "root build" entry per change of what the root sees, in order, never the same twice running.
  const QStringList traces = traceLines(readAll(logPath()));
  ASSERT_GE(traces.size(), 3);
  EXPECT_EQ(traces.first(),
            QStringLiteral("agreed=false loggedIn=false mode=ShellMode.full lockToFull=false"));
  EXPECT_TRUE(
      traces.contains(QStringLiteral("agreed=true loggedIn=false mode=ShellMode.full lockToFull=true")));
  EXPECT_TRUE(
      traces.contains(QStringLiteral("agreed=true loggedIn=true mode=ShellMode.full lockToFull=true")));
  for (int i = 1; i < traces.size(); ++i) EXPECT_NE(traces[i], traces[i - 1]);
  const QString log = readAll(logPath());
  EXPECT_EQ(countOf(log, QStringLiteral("] view\nphysicalSize=")), 1);

  // 600 ms after the first shell: the appearance picker, then 700 ms after it closes the
  // introduction, then the coach marks.
  EXPECT_TRUE(once.pickerDecided);
  advance(500ms);
  EXPECT_FALSE(topPlaceholder(app));
  advance(200ms);
  QWidget* window = app->window();
  desktop::AppearancePickerView* picker = nullptr;
  ASSERT_TRUE(
      spinUntil([&] { return (picker = window->findChild<desktop::AppearancePickerView*>()) != nullptr; }));
  waitFor(picker->finish());
  EXPECT_TRUE(o.settings->appearanceChosen());
  EXPECT_TRUE(spinUntil([&] { return !window->findChild<desktop::AppearancePickerView*>(); }));
  drainEvents();
  advance(800ms);
  desktop::JianxiaOnboarding* intro = nullptr;
  ASSERT_TRUE(
      spinUntil([&] { return (intro = window->findChild<desktop::JianxiaOnboarding*>()) != nullptr; }));
  EXPECT_FALSE(o.guide->active());
  QTest::mouseClick(intro, Qt::LeftButton, {}, intro->skipRect().center().toPoint());
  EXPECT_TRUE(spinUntil([&] { return o.guide->active(); }));
  EXPECT_TRUE(o.settings->onboardingDone());
  EXPECT_EQ(o.guide->phase(), GuidePhase::Full);

  // 4 s after the first shell: the automatic update check asked the service and stored its time.
  advance(3s);
  EXPECT_TRUE(spinUntil([&] { return !o.settings->updateCheckDue(); }));
  EXPECT_EQ(requestsTo("/desktop/latest"), 1);

  // A sign-out returns to the gate and holds the window in full mode; nothing is scheduled again.
  waitFor(o.auth->clear());
  drainEvents();
  EXPECT_EQ(page->shows(), DesktopRoot::Shows::Gate);
  EXPECT_TRUE(o.controller->lockToFull());
  waitFor(o.auth->login(QStringLiteral("me@halvo.cn"), QStringLiteral("pw")));
  drainEvents();
  advance(5s);
  EXPECT_EQ(app->navigator()->depth(), 1);
  EXPECT_EQ(requestsTo("/desktop/latest"), 1);
}

TEST_F(StartupTest, ARebuildWithTheSameStateAddsNoTrace) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "42"}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  const int before = countOf(readAll(logPath()), QStringLiteral("] root build\n"));
  emit app->objects().auth->changed();
  emit app->objects().privacy->changed();
  drainEvents();
  EXPECT_EQ(countOf(readAll(logPath()), QStringLiteral("] root build\n")), before);
}

TEST_F(StartupTest, ALaterRunStartsSignedInAndPollsWithoutThePicker) {
  seed({{"privacy_policy_agreed", true},
        {"moru_id", "42"},
        {"desktop_appearance_chosen", true},
        {"desktop_jianxia_onboarding_done", true},
        {"diary_appearance", QStringLiteral(R"({"themeColor":"#2E6B5A"})")}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  const DesktopObjects& o = app->objects();
  EXPECT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
  // A stored look stays as it is.
  EXPECT_EQ(o.appearance->settings().themeColor, QStringLiteral("#2E6B5A"));
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_TRUE(spinUntil([&] { return requestsTo("/get_notification_unread_count") > 0; }));
  // No picker, no introduction: the coach marks 700 ms after the first shell.
  advance(600ms);
  EXPECT_FALSE(o.guide->active());
  advance(200ms);
  EXPECT_TRUE(o.guide->active());
  EXPECT_EQ(app->navigator()->depth(), 1);
}

// A signed-in start builds the letters home once, at the size it is shown at: its cards and its
// page bar are made and put into their arrangement one time (the root's page is shown at the
// root's size, not first at a provisional one that the root's layout corrects after the show;
// the bar is not made before the page is in its window and made again in its colours).
TEST_F(StartupTest, ASignedInStartBuildsTheHomePageOnceAtItsFinalSize) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "42"}, {"desktop_appearance_chosen", true}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  ASSERT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
  auto* home = app->findChild<desktop::JianxiaHomePage*>();
  ASSERT_TRUE(home);
  ASSERT_TRUE(spinUntil([&] { return !home->state()->loading; }));
  drainEvents();
  EXPECT_TRUE(home->wide());
  EXPECT_EQ(home->cardBuilds(), 1);
  EXPECT_EQ(home->arrangements(), 1);
  EXPECT_EQ(home->barBuilds(), 1);
  auto* host = app->findChild<desktop::ModuleHost*>(QStringLiteral("host_home"));
  ASSERT_TRUE(host);
  EXPECT_EQ(host->rootBuilds(), 1);
  auto* shell = app->findChild<desktop::DesktopFullShell*>();
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->sideNav()->builds(), 1);
}

// A signed-in start of a user who was shown letters and rings before makes, up to the home's
// first paint, no widget inside the home that is dropped before it: the ring card built a loading
// card in its constructor and built itself again at once with the rings kept, and the page held a
// stand-in for its bar until the bar was made, each of those widgets polished all the same (9
// dropped before, and the ring card built twice).
TEST_F(StartupTest, TheHomesFirstFrameDropsNothingItMade) {
  const QString kept = QString::fromUtf8(
      R"({"moru_id":"42","bags":[{"id":"r1","title":"第一封"}],"pending_id":"","pending_question":""})");
  const QString rings = QString::fromUtf8(
      R"({"moru_id":"42","slices":[{"color":"#ff7a9988","value":0.4,"label":"情绪"}],"overall":40,"round":"第 2 圈"})");
  seed({{"privacy_policy_agreed", true},
        {"moru_id", "42"},
        {"desktop_appearance_chosen", true},
        {"desktop_home_last@42", kept},
        {"desktop_growth_last@42", rings}});
  QList<QPointer<QWidget>> made;  // polished inside the home before its first paint
  int dropped = 0;
  int ringBuilds = -1;
  bool framed = false;
  EventWatch watch(qApp, [&](QObject* watched, QEvent* event) {
    if (framed || !watched->isWidgetType()) return;
    desktop::JianxiaHomePage* home = nullptr;
    for (QObject* o = watched; o && !home; o = o->parent()) home = qobject_cast<desktop::JianxiaHomePage*>(o);
    if (!home) return;
    if (event->type() == QEvent::Polish) made << static_cast<QWidget*>(watched);
    if (event->type() != QEvent::Paint) return;
    framed = true;
    dropped = static_cast<int>(std::count_if(made.begin(), made.end(), [](const QPointer<QWidget>& w) { return !w; }));
    if (desktop::GrowthRingCard* card = home->growthCard()) ringBuilds = card->builds();
  });
  ASSERT_TRUE(start());
  ASSERT_TRUE(spinUntil([&] { return framed; }));
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(ringBuilds, 1);
}

// A signed-in start draws the letters home with the letters and the rings this user was last
// shown, from its first frame on, while the service's answer is still on its way; the answer
// then replaces them.
TEST_F(StartupTest, TheHomeShowsTheLastKnownLettersInItsFirstFrameAndRefreshesThem) {
  const QString kept = QString::fromUtf8(
      R"({"moru_id":"42","bags":[{"id":"r1","title":"第一封"},{"id":"r2","title":"第二封"}],)"
      R"("pending_id":"","pending_question":""})");
  const QString rings = QString::fromUtf8(
      R"({"moru_id":"42","slices":[{"color":"#ff7a9988","value":0.4,"label":"情绪"}],"overall":40,"round":"第 2 圈"})");
  seed({{"privacy_policy_agreed", true},
        {"moru_id", "42"},
        {"desktop_appearance_chosen", true},
        {"desktop_home_last@42", kept},
        {"desktop_home_last@7", kept},
        {"desktop_growth_last@42", rings}});
  // The list's answer waits until the page's first paint has been seen (at most 10 s).
  std::promise<void> painted;
  std::shared_future<void> paintedSeen = painted.get_future().share();
  server.setHandler([paintedSeen](const RecordedRequest& r) {
    if (r.path == "/life_system/tipcase/list") {
      paintedSeen.wait_for(std::chrono::seconds(10));
      return CannedResponse{200, R"({"code":0,"data":{"records":[{"request_id":"n1","title":"新的一封"}]}})"};
    }
    return CannedResponse{200, R"({"code":0,"data":{}})"};
  });
  QList<QStringList> firstFrame;  // the letters on the home's bag cards at its first paint
  QStringList firstRings;         // and the labels of the rings on its growth card
  int loadsAtFirstFrame = -1;     // and the loads of the list begun by then (they come after)
  EventWatch watch(qApp, [&](QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !firstFrame.isEmpty()) return;
    // The first paint of the page or of anything in it (a page covered by its cards gets none).
    desktop::JianxiaHomePage* home = nullptr;
    for (QObject* o = watched; o && !home; o = o->parent()) home = qobject_cast<desktop::JianxiaHomePage*>(o);
    if (!home) return;
    for (auto* card : home->findChildren<desktop::MyBagsCard*>()) {
      QStringList titles;
      for (const auto& bag : card->bags()) titles << bag.title;
      firstFrame << titles;
    }
    if (firstFrame.isEmpty()) firstFrame << QStringList();
    if (desktop::GrowthRingCard* card = home->growthCard())
      for (const auto& slice : card->slices) firstRings << slice.label;
    loadsAtFirstFrame = home->state()->loadGeneration();
    painted.set_value();
  });
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  auto* home = app->findChild<desktop::JianxiaHomePage*>();
  ASSERT_TRUE(home);
  ASSERT_TRUE(spinUntil([&] { return !firstFrame.isEmpty(); }));
  EXPECT_EQ(firstFrame,
            QList<QStringList>{(QStringList{QStringLiteral("第一封"), QStringLiteral("第二封")})});
  EXPECT_EQ(firstRings, QStringList{QStringLiteral("情绪")});
  // The load is no part of the first frame: its change would be worked into it.
  EXPECT_EQ(loadsAtFirstFrame, 0);
  ASSERT_TRUE(spinUntil(
      [&] { return requestsTo("/life_system/tipcase/list") == 1 && !home->state()->loading; }, 5000));
  ASSERT_EQ(home->state()->bags.size(), 1);
  EXPECT_EQ(home->state()->bags[0].id, QStringLiteral("n1"));
  EXPECT_EQ(requestsTo("/life_system/tipcase/list"), 1);
  // What was shown now is what the next start shows; another user's value is left alone.
  const std::optional<QJsonObject> now =
      app->objects().storage->getJson(QStringLiteral("desktop_home_last@42"));
  ASSERT_TRUE(now);
  EXPECT_EQ(now->value(QStringLiteral("bags")).toArray().size(), 1);
  EXPECT_EQ(app->objects().storage->getString(QStringLiteral("desktop_home_last@7")), kept);
}

TEST_F(StartupTest, An401SignsOutReturnsToTheGateAndForcesFullMode) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "42"}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  const DesktopObjects& o = app->objects();
  ASSERT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
  waitFor(o.controller->toBall());
  ASSERT_EQ(o.controller->mode(), ShellMode::Ball);

  unauthorized = true;
  try {
    waitFor(o.api->getUserInfo(QStringLiteral("42")));
  } catch (...) {
  }
  EXPECT_TRUE(spinUntil([&] { return rootPage(app)->shows() == DesktopRoot::Shows::Gate; }));
  EXPECT_TRUE(o.controller->lockToFull());
  EXPECT_TRUE(spinUntil([&] { return o.controller->mode() == ShellMode::Full; }));
  auto* toast = AppUi::currentToast();
  auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QStringLiteral("登录已过期，请重新登录"));
}

TEST_F(StartupTest, SigningOutFromTheSideNavigationAsksFirstThenReturnsToTheGate) {
  seed({{"privacy_policy_agreed", true},
        {"moru_id", "42"},
        {"desktop_appearance_chosen", true},
        {"desktop_jianxia_onboarding_done", true}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  const DesktopObjects& o = app->objects();
  ASSERT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
  auto logoutButton = [&]() -> QWidget* {
    QWidget* w = app->findChild<QWidget*>(QStringLiteral("logout"));
    return w && w->isVisible() ? w : nullptr;
  };
  auto pressLogout = [&] {
    ASSERT_TRUE(spinUntil([&] { return logoutButton() != nullptr; }));
    EXPECT_EQ(logoutButton()->toolTip(), QStringLiteral("退出登录"));
    QTest::mouseClick(logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([] { return AppUi::confirmDialog() != nullptr; }));
  };
  // Every message the window shows, as it comes up (a message goes again after a while).
  QStringList messages;
  EventWatch watch(app, [&](QObject*, QEvent* e) {
    if (e->type() != QEvent::ChildPolished) return;
    auto* child = static_cast<QChildEvent*>(e)->child();
    if (child->objectName() != QStringLiteral("appUiToast")) return;
    if (auto* label = child->findChild<QLabel*>(QStringLiteral("text"))) messages << label->text();
  });
  auto answer = [](const char* button) {
    QPointer<QWidget> dialog = AppUi::confirmDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("退出登录"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), QStringLiteral("退出"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !dialog || !dialog->isVisible(); }));
  };

  // Cancelled: still signed in, nothing forgotten.
  pressLogout();
  answer("cancel");
  drainEvents();
  EXPECT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
  EXPECT_EQ(o.storage->getString(QStringLiteral("moru_id")), QStringLiteral("42"));

  // Confirmed: the account is forgotten and the window is back at the gate, held in full mode.
  pressLogout();
  answer("ok");
  EXPECT_TRUE(spinUntil([&] { return rootPage(app)->shows() == DesktopRoot::Shows::Gate; }));
  EXPECT_FALSE(o.auth->loggedIn());
  EXPECT_TRUE(o.storage->getString(QStringLiteral("moru_id")).isEmpty());
  EXPECT_TRUE(o.controller->lockToFull());
  EXPECT_TRUE(spinUntil([&] { return messages.contains(QStringLiteral("已退出登录")); }))
      << messages.join(u' ').toStdString();
  EXPECT_TRUE(traceLines(readAll(logPath())).last().startsWith(QStringLiteral("agreed=true loggedIn=false")));
}

// The sign-in page takes the keyboard in its form: the account field, at a start and after a
// sign-out. Each Tab stop, all the way round, lies in the page and shows that it has the keyboard:
// the page's pixels there differ from those with the keyboard elsewhere.
TEST_F(StartupTest, TheGateTakesTheKeyboardInItsFormAndEveryTabStopShowsIt) {
  seed({{"privacy_policy_agreed", true}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  QApplication::setActiveWindow(&root);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
  ASSERT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Gate);
  QWidget* gate = rootPage(app)->shownPage();
  ASSERT_TRUE(gate);
  const auto accountEditor = [&]() -> QWidget* {
    QWidget* field = rootPage(app)->shownPage()->findChild<QWidget*>(QStringLiteral("accountField"));
    return field ? field->findChild<QLineEdit*>() : nullptr;
  };
  ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == accountEditor(); }))
      << "the keyboard is on "
      << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->metaObject()->className())
                                      : "nothing");

  // A steady caret: the pictures do not depend on its blinking.
  const int flash = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  struct RestoreFlash {
    int ms;
    ~RestoreFlash() { QApplication::setCursorFlashTime(ms); }
  } restoreFlash{flash};
  // The stop and a margin round it (a field's frame lies round its editor).
  const auto picture = [&](QWidget* w) {
    drainEvents();
    return root.grab(QRect(w->mapTo(&root, QPoint(0, 0)), w->size()).adjusted(-12, -12, 12, 12)).toImage();
  };
  QWidget* first = QApplication::focusWidget();
  QWidget* stop = first;
  for (int i = 0; i < 20; ++i) {
    // The stop with the keyboard and with the keyboard nowhere in the window.
    const QImage focused = picture(stop);
    stop->clearFocus();
    const QImage unfocused = picture(stop);
    stop->setFocus(Qt::TabFocusReason);
    drainEvents();
    EXPECT_NE(focused, unfocused) << "the Tab stop " << stop->metaObject()->className() << " \""
                                  << stop->objectName().toStdString() << "\" shows no focus";
    QTest::keyClick(stop, Qt::Key_Tab);
    drainEvents();
    QWidget* next = QApplication::focusWidget();
    ASSERT_TRUE(next);
    EXPECT_TRUE(gate->isAncestorOf(next))
        << "Tab went out of the page, to " << next->metaObject()->className();
    stop = next;
    if (stop == first) break;
  }
  EXPECT_EQ(stop, first) << "Tab did not come round to the account field";

  // Signed in, then out again: the new page has the keyboard in its form as well.
  waitFor(app->objects().auth->login(QStringLiteral("me@halvo.cn"), QStringLiteral("pw")));
  drainEvents();
  ASSERT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
  waitFor(app->objects().auth->clear());
  drainEvents();
  ASSERT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Gate);
  QWidget* field = nullptr;
  EXPECT_TRUE(spinUntil([&] {
    field = rootPage(app)->shownPage()->findChild<QWidget*>(QStringLiteral("passwordField"));
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == accountEditor() || (field && field->isAncestorOf(focus))) && focus->hasFocus();
  })) << "after a sign-out the keyboard is not in the form";
}

TEST_F(StartupTest, AFailedStartIsLoggedOnceAndReachesTheCaller) {
  DesktopStartOptions o = options();
  o.configureClient = [](ApiClient&) { throw std::runtime_error("no client today"); };
  bool thrown = false;
  try {
    waitFor(runDesktopApp(o));
  } catch (const std::runtime_error& e) {
    thrown = QString::fromUtf8(e.what()) == QStringLiteral("no client today");
  }
  EXPECT_TRUE(thrown);
  const QString log = readAll(logPath());
  EXPECT_EQ(countOf(log, QString::fromUtf8(desktop::kStartupFailedTag)), 1);
  EXPECT_TRUE(log.contains(QStringLiteral("no client today")));
  EXPECT_FALSE(root.findChild<DesktopApp*>());
}

TEST_F(StartupTest, AManualCheckWithoutANewerBuildNamesTheOneVersion) {
  seed({{"privacy_policy_agreed", true}, {"moru_id", "42"}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  QString said;
  waitFor(app->objects().controller->manualUpdateCheck([&](QString text) { said = text; }));
  EXPECT_EQ(said, QStringLiteral("已经是最新版本（v%1）").arg(appVersionNumber()));
  EXPECT_EQ(requestsTo("/desktop/latest"), 1);
}

// ---- Consent ----

TEST_F(StartupTest, ConsentWithAStoredUserStartsPolling) {
  seed({{"moru_id", "42"}});
  DesktopApp* app = start();
  ASSERT_TRUE(app);
  EXPECT_EQ(requestsTo("/get_user_info"), 0);  // no session start-up before consent
  waitFor(app->objects().privacy->agree());
  drainEvents();
  EXPECT_TRUE(app->objects().auth->loggedIn());
  EXPECT_TRUE(spinUntil([&] { return requestsTo("/get_notification_unread_count") > 0; }));
  EXPECT_EQ(rootPage(app)->shows(), DesktopRoot::Shows::Shell);
}

// ---- Guide ----

TEST(DesktopGuideTest, StartsOnceAndRemembersWhenDone) {
  QTemporaryDir dir;
  StorageService storage(dir.filePath(QStringLiteral("p.json")));
  storage.initSync();
  DesktopSettings settings(&storage);
  settings.load();
  DesktopGuide guide(&settings);
  EXPECT_FALSE(guide.active());
  guide.start();
  EXPECT_TRUE(guide.active());
  EXPECT_EQ(guide.stepCount(), DesktopGuide::kFullSteps);
  for (int i = 0; i < DesktopGuide::kFullSteps - 1; ++i) waitFor(guide.next());
  EXPECT_EQ(guide.step(), DesktopGuide::kFullSteps - 1);
  waitFor(guide.next());
  EXPECT_FALSE(guide.active());
  EXPECT_TRUE(settings.guideDone());
  guide.start();
  EXPECT_FALSE(guide.active());
}

}  // namespace
}  // namespace halvo::test
