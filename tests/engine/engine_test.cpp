#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "engine_test_support.h"
#include "support/fresh_process.h"
#include "support/screenshot.h"

#include <filesystem>
#include <string>

namespace halvo::engine::test {
namespace {

using channel::Map;
using channel::MethodReply;
using channel::Value;

TEST_F(EngineFixture, EntryRunsOnTheViewWithTheProjectsContext) {
  EXPECT_EQ(context->root, viewWidget());
  EXPECT_EQ(context->apiVersion, kModuleApiVersion);
  EXPECT_NE(context->messenger, nullptr);
  EXPECT_NE(context->messenger, &engine->messenger()) << "the module gets the other end";
  EXPECT_TRUE(std::filesystem::path(context->assetsPath.toStdString()).is_absolute());
  EXPECT_TRUE(context->assetsPath.endsWith(QStringLiteral("good/data/assets")));
  // The module filled the view, which has the asked size (offscreen: one pixel per pixel).
  EXPECT_EQ(viewWidget()->findChildren<QWidget*>().size(), 1);
  EXPECT_EQ(viewWidget()->size(), QSize(640, 480));
  EXPECT_FALSE(viewWidget()->isVisible()) << "shown only when the host embeds it";
}

TEST(EngineProjectTest, EntryArgumentsAndOptionsReachTheModule) {
  EngineProject project = projectFromDataFolder(moduleDataFolder("good"));
  project.entryArguments = {"--flag", "値"};
  project.options[3] = 2;
  auto controller = createViewController(100, 100, project);
  ASSERT_NE(controller, nullptr);
  ModuleContext* context = TestModule::lastContext();
  EXPECT_EQ(context->arguments, QStringList({QStringLiteral("--flag"), QStringLiteral("値")}));
  EXPECT_EQ(context->options[3], 2);
}

TEST(EngineProjectTest, DataFolderLayout) {
  EngineProject project = projectFromDataFolder("data");
  EXPECT_EQ(project.assetsPath, std::filesystem::path("data") / assetFolderName());
  EXPECT_EQ(project.icuDataPath, std::filesystem::path("data") / "icudtl.dat");
  EXPECT_EQ(project.appModulePath, std::filesystem::path("data") / appModuleFileName());
  EXPECT_TRUE(project.entrypoint.empty());
  EXPECT_EQ(project.options[3], 0);
}

TEST_F(EngineFixture, CallsAndRepliesCrossOnTheEventLoop) {
  const Value arguments =
      Map{{"text", "禾沃"}, {"n", int64_t(1) << 40}, {"list", channel::List{1.5, nullptr}}};
  channel::MethodChannel host(engine->messenger(), "test/echo");
  std::optional<MethodReply> reply;
  host.invokeMethod("echo", arguments, [&](const MethodReply& r) { reply = r; });
  EXPECT_FALSE(reply) << "answered inside send";
  ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(*reply, MethodReply::success(arguments));

  // The other way: the module calls a handler on the host's end.
  channel::MethodChannel desktop(engine->messenger(), "halvo/desktop");
  bool handled = false;
  desktop.setMethodCallHandler(
      [&](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> result) {
        handled = true;
        result->success(Value(call.method + "!"));
      });
  std::optional<MethodReply> fromHost;
  channel::MethodChannel module(*context->messenger, "halvo/desktop");
  module.invokeMethod("nativeVersion", {}, [&](const MethodReply& r) { fromHost = r; });
  EXPECT_FALSE(handled) << "delivered inside send";
  ASSERT_TRUE(waitUntil([&] { return fromHost.has_value(); }));
  EXPECT_EQ(*fromHost, MethodReply::success(Value("nativeVersion!")));
}

TEST_F(EngineFixture, UnknownMethodsAndChannelsAreNotImplemented) {
  struct Case {
    const char* channel;
    const char* method;
  };
  for (const Case& c : {Case{"test/echo", "nope"}, Case{"test/echo", "Echo"}, Case{"nobody/home", "echo"}}) {
    auto reply = callAndWait(engine->messenger(), c.channel, c.method);
    ASSERT_TRUE(reply) << c.channel << " " << c.method;
    EXPECT_TRUE(reply->isNotImplemented()) << c.channel << " " << c.method;
  }
}

TEST_F(EngineFixture, QueuedDeliveriesForAGoneEngineAreDropped) {
  bool answered = false;
  {
    channel::MethodChannel host(engine->messenger(), "test/echo");
    host.invokeMethod("echo", Value(1), [&](const MethodReply&) { answered = true; });
  }
  controller.reset();  // the call is still queued
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(answered);
}

TEST_F(EngineFixture, NextFrameCallbackRunsOnceAfterTheViewIsDrawn) {
  viewWidget()->show();
  int calls = 0;
  int paintsWhenCalled = -1;
  const int paintsBefore = TestModule::paintCount();
  engine->setNextFrameCallback([&] {
    ++calls;
    paintsWhenCalled = TestModule::paintCount();
  });
  engine->forceRedraw();
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
  EXPECT_GT(paintsWhenCalled, paintsBefore) << "called before the module's widget was drawn";

  engine->forceRedraw();
  waitUntil([&] { return TestModule::paintCount() > paintsWhenCalled; });
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
}

TEST_F(EngineFixture, NextFrameCallbackOfAHiddenViewStillRuns) {
  // The host shows its window on the first frame; a view that is not shown yet must not keep
  // it hidden forever.
  bool called = false;
  engine->setNextFrameCallback([&] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(waitUntil([&] { return called; }));
}

TEST_F(EngineFixture, ALaterNextFrameCallbackReplacesAnEarlierOne) {
  int first = 0, second = 0;
  engine->setNextFrameCallback([&] { ++first; });
  engine->setNextFrameCallback([&] { ++second; });
  ASSERT_TRUE(waitUntil([&] { return second > 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// Embedded into a Qt window, the view is a plain child widget drawn through that window: a
// native window of its own would die with the host's X window when Qt makes that anew (as it
// does on a change of the stays-on-top flag). Asking for the view's native window afterwards
// answers the window it draws in and gives it none of its own.
TEST_F(EngineFixture, EmbeddingIntoAQtWindowMakesTheViewItsChild) {
  QWidget window;
  window.resize(300, 200);
  QWidget* view = viewWidget();
  ASSERT_NE(view, nullptr);
  controller->view()->embedInto(static_cast<NativeWindow>(window.winId()));
  controller->view()->resize(300, 200);
  window.show();
  EXPECT_EQ(view->parentWidget(), &window);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->size(), QSize(300, 200));
  EXPECT_EQ(controller->view()->nativeWindow(), static_cast<NativeWindow>(window.winId()));
  EXPECT_EQ(view->internalWinId(), WId(0)) << "the view kept a native window of its own";
  controller.reset();  // the view goes with the controller, not with the window
  EXPECT_TRUE(window.findChildren<QWidget*>().isEmpty());
}

// A Qt host that embeds the view before it asks for its native window (as the Linux host does)
// makes no native window for it at all: the view draws in the host's window from the start. A
// window made for it up front was set up with the X server only to be dropped at the embedding.
TEST(EngineEmbeddingTest, AViewEmbeddedIntoAQtWindowGetsNoNativeWindowOfItsOwn) {
  QWidget window;
  window.resize(300, 200);
  const NativeWindow host = static_cast<NativeWindow>(window.winId());
  struct SurfacesMade : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::PlatformSurface &&
          static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
              QPlatformSurfaceEvent::SurfaceCreated)
        ++count;
      return false;
    }
  } made;
  qApp->installEventFilter(&made);
  auto controller = createViewController(300, 200, projectFromDataFolder(moduleDataFolder("good")));
  ASSERT_NE(controller, nullptr);
  controller->view()->embedInto(host);
  window.show();
  QCoreApplication::processEvents();
  qApp->removeEventFilter(&made);
  EXPECT_EQ(made.count, 0) << "native windows made for the view";
  EXPECT_EQ(controller->view()->nativeWindow(), host);
  const QList<QWidget*> children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), 1);
  EXPECT_EQ(children.front()->internalWinId(), WId(0));
  controller.reset();
}

TEST_F(EngineFixture, PluginRegistrarsAreOnePerName) {
  PluginRegistrar* files = engine->pluginRegistrar("FileSelectorPlugin");
  EXPECT_EQ(files, engine->pluginRegistrar("FileSelectorPlugin"));
  EXPECT_NE(files, engine->pluginRegistrar("SharePlugin"));
  EXPECT_EQ(&files->messenger(), &engine->messenger());
  // The window the view draws in (its own, made when the host asks for it).
  const NativeWindow viewWindow = controller->view()->nativeWindow();
  EXPECT_EQ(files->view(), viewWindow);
}

TEST_F(EngineFixture, TopLevelWindowMessagesAreLeftToTheHost) {
  intptr_t result = 7;
  EXPECT_FALSE(engine->handleTopLevelWindowMessage(0, 0x001D /* font change */, 0, 0, &result));
  EXPECT_EQ(result, 7);
  engine->reloadSystemFonts();  // must not disturb the view
  engine->resyncOutputStreams();
  EXPECT_EQ(viewWidget()->findChildren<QWidget*>().size(), 1);
}

// A module that cannot start gives the host no controller, and says why on standard error.
TEST(EngineFailureTest, ModuleProblemsAreReportedWithoutACrash) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const std::filesystem::path broken = std::filesystem::path(scratch.path().toStdString()) / "broken";
  std::filesystem::create_directories(broken);
  {
    QFile garbage(QString::fromStdString((broken / appModuleFileName()).string()));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a shared library");
  }

  struct Case {
    const char* name;
    std::filesystem::path dataFolder;
    const char* entrypoint;
    const char* reason;
  };
  const Case cases[] = {
      {"no library", std::filesystem::path(scratch.path().toStdString()) / "missing", "", "not found"},
      {"not a library", broken, "", "cannot load"},
      {"no entry", moduleDataFolder("noentry"), "", "has no entry halvo_module_main"},
      {"named entry missing", moduleDataFolder("good"), "no_such_entry", "has no entry no_such_entry"},
      {"entry fails", moduleDataFolder("good"), "halvo_test_failing_entry", "entry failed"},
      {"entry throws", moduleDataFolder("good"), "halvo_test_throwing_entry", "the module broke"},
  };
  for (const Case& c : cases) {
    EngineProject project = projectFromDataFolder(c.dataFolder);
    project.entrypoint = c.entrypoint;
    const int widgetsBefore = QApplication::allWidgets().size();
    ::testing::internal::CaptureStderr();
    auto controller = createViewController(320, 240, project);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(controller, nullptr) << c.name;
    EXPECT_NE(err.find("Failed to create view controller.\n"), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore) << c.name << ": the view was left behind";
  }
}

#if defined(HALVO_APP_DATA_DIR)
TEST(AppModuleTest, TheShippedModuleLoadsAndStartsTheDesktop) {
  // The host's relative "data" is taken against the program's folder (this test sits beside
  // the data folder, as halvo_desk does), not against the current folder.
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(HALVO_APP_DATA_DIR) / appModuleFileName()));
  QTemporaryDir elsewhere;
  // The module keeps its preferences and logs under the user's folders: here, a private home.
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    qputenv(name, elsewhere.path().toLocal8Bit());
  const QString previous = QDir::currentPath();
  QDir::setCurrent(elsewhere.path());
  auto controller = createViewController(480, 320, projectFromDataFolder("data"));
  QDir::setCurrent(previous);
  ASSERT_NE(controller, nullptr);
  QWidget* view = QWidget::find(static_cast<WId>(controller->view()->nativeWindow()));
  ASSERT_NE(view, nullptr);
  view->show();
  // The desktop start-up runs on the event loop and ends with the root view (the consent page,
  // since nothing is stored yet); without a host the bridge falls back and start-up goes on.
  QElapsedTimer waited;
  waited.start();
  while (!view->findChild<QWidget*>(QStringLiteral("DesktopRoot")) && waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_NE(view->findChild<QWidget*>(QStringLiteral("DesktopRoot")), nullptr);
  EXPECT_FALSE(halvo::test::saveScreenshot(view, QStringLiteral("engine_app_desktop")).isEmpty());
  controller.reset();
}
#endif

TEST(EventLoopTest, QuitEndsTheLoopWithItsCode) {
  QTimer::singleShot(0, [] { quitEventLoop(3); });
  EXPECT_EQ(runEventLoop(), 3);
  // A quit asked for before the loop runs is not lost.
  quitEventLoop(4);
  EXPECT_EQ(runEventLoop(), 4);
}

TEST(DpiTest, ScreensReportTheirScaledDpi) {
  // Offscreen has one screen at ratio 1.
  EXPECT_EQ(monitorDpi(0), 96);
  EXPECT_EQ(monitorDpi(99), 96) << "an unknown monitor is the primary one";
  EXPECT_EQ(dpiAtPoint(10, 10), 96);
  EXPECT_EQ(dpiAtPoint(-100000, -100000), 96);
}

TEST(ToolkitWarmUpTest, TheWarmUpLoadsNoImagePlugin) {
  // The warm-up reads which codecs the image plug-ins offer, on its thread, as a module starts.
  // Asking them by writing a picture (or reading one with its format detected) loaded all of
  // them, GIF, ICO, JPEG and libjpeg, before every first frame, for no picture of it. A fresh
  // process of this binary shows it: a test before may have loaded them here.
  EXPECT_FRESH_PROCESS_PASSES("ToolkitWarmUpTest.InAFreshProcess", "the warm-up loaded an image plug-in");
}

TEST(ToolkitWarmUpTest, InAFreshProcess) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  ASSERT_FALSE(halvo::test::mappedIntoThisProcess("/imageformats/"));
  {
    auto controller = createViewController(100, 100, projectFromDataFolder(moduleDataFolder("good")));
    ASSERT_NE(controller, nullptr);
  }  // the engine waits for the warm-up's thread as it goes
  EXPECT_FALSE(halvo::test::mappedIntoThisProcess("/imageformats/"));
}

int threadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(ToolkitWarmUpTest, TheWarmUpMakesTheGlobalPoolsThreads) {
  // The raster engine hands the parts of a large fill to the global pool; the first frame's
  // fills made the pool's threads on the GUI thread, in the middle of its paint. A fresh
  // process of this binary shows it: a test before may have made them here.
  EXPECT_FRESH_PROCESS_PASSES("ToolkitWarmUpTest.PoolInAFreshProcess", "a fill made threads after the warm-up");
}

TEST(ToolkitWarmUpTest, PoolInAFreshProcess) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  {
    auto controller = createViewController(100, 100, projectFromDataFolder(moduleDataFolder("good")));
    ASSERT_NE(controller, nullptr);
  }  // the engine waits for the warm-up's thread as it goes
  const int before = threadsOfThisProcess();
  // A translucent fill of 512 rows: the raster engine splits it over the pool's threads.
  QImage image(64, 512, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(image.rect(), QColor(0, 0, 0, 100));
  p.end();
  EXPECT_EQ(threadsOfThisProcess(), before) << "the fill made the pool's threads on this thread";
  EXPECT_NE(image.pixel(10, 5), QColor(Qt::white).rgba());
  EXPECT_EQ(image.pixel(10, 500), image.pixel(10, 5)) << "the fill is whole";
}

}  // namespace
}  // namespace halvo::engine::test
