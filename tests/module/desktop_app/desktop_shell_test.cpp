// The compact shell over a controller with a scripted host: one panel per mode, the colour-key
// backdrop for the small modes only, the ball's look and its gestures with real mouse input (the
// tap and long-press timers on a manual clock).
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <fstream>
#include <sstream>
#include <string>

#include "../desktop/controller_fixture.h"
#include "core/platform/freed_memory.h"
#include "core/platform/resident_pages.h"
#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/backdrop_blur.h"
#include "design/glass_dialog.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/shell/desktop_shell.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/desktop_guide.h"
#include "routes/placeholder_page.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

namespace halvo::test {
namespace {

using channel::Map;
using namespace std::chrono_literals;

class DesktopShellTest : public ControllerFixture {
protected:
  void SetUp() override {
    storage.initSync();
    settings.load();
    boot();
    waitFor(settings.setSilentSettle(false));
    waitFor(settings.setClipboardWatch(true));
    host.resize(900, 700);
    Provider* p = Provider::on(&host);
    p->provide<DesktopController>(&controller);
    p->provide<AppearanceService>(&appearance);
    p->provide<DesktopGuide>(&guide);
    p->provide<DesktopSettings>(&settings);
    p->provide<DesktopContextService>(&context);
    shell = new DesktopShell(&host, &clock);
    shell->setGeometry(host.rect());
    host.show();
    drainEvents();
  }
  void TearDown() override {
    delete shell;
    // Mode switches still writing the last mode finish before the controller goes.
    waitFor(storage.flush());
    drainEvents();
  }

  QString panelName() const {
    if (shell->ball()) return QStringLiteral("FloatingBall");
    if (qobject_cast<desktop::DesktopFullShell*>(shell->panel())) return QStringLiteral("DesktopFullShell");
    auto* page = qobject_cast<PlaceholderPage*>(shell->panel());
    return page ? page->pageName() : shell->panel()->objectName();
  }
  QColor pixel(QPoint at) const { return shell->grab().toImage().pixelColor(at); }
  void press(Qt::MouseButton button) { QTest::mouseClick(shell->ball(), button, {}, QPoint(36, 36)); }
  void copy(const char* text) {
    rig.host.event("onClipboard", Map{{"text", text}});
    drainEvents();
  }

  AppearanceService appearance{&storage};
  DesktopGuide guide{&settings};
  QWidget host;
  DesktopShell* shell = nullptr;
};

TEST_F(DesktopShellTest, EachModeShowsItsPanelAndOnlySmallModesPaintTheColourKey) {
  struct Row {
    const char* mode;
    const char* panel;
    QSize size;  // empty: fills the window
    bool backdrop;
  };
  const Row rows[] = {
      {"ball", "FloatingBall", QSize(), true},
      {"note", "QuickCapturePanel", QSize(400, 560), true},
      {"quick", "AwarenessQuickPanel", QSize(320, 430), true},
      {"capture", "ScreenDiaryPanel", QSize(), false},
      {"full", "DesktopFullShell", QSize(), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    adopt(r.mode);
    drainEvents();
    EXPECT_EQ(panelName(), QString::fromLatin1(r.panel));
    EXPECT_EQ(shell->panel()->geometry(), r.size.isEmpty() ? shell->rect() : QRect(QPoint(0, 0), r.size));
    EXPECT_EQ(shell->paintsBackdrop(), r.backdrop);
    const QColor corner = pixel(QPoint(shell->width() - 2, shell->height() - 2));
    EXPECT_EQ(corner == DesktopShell::colourKey(), r.backdrop) << corner.name().toStdString();
  }
}

// The host sizes the ball's window for the screen (72 px, 1.1 times that on work areas wider
// than 2100 px, 0.95 times on those narrower than 1200): the ball fills the window at each size
// and is drawn to it, centred and whole (a 72-px ball in the corner of a 68-px window was cut at
// its right and bottom edges; in a 79-px one it stood off-centre and the window, no longer filled
// by the ball, was shaped by grabbing and scanning every frame).
TEST_F(DesktopShellTest, TheBallFillsItsWindowAndIsDrawnWholeAtEachSize) {
  // The drawn pixels' bounds in a window of `side` pixels.
  auto drawnBounds = [&](int side) {
    host.resize(side, side);
    shell->setGeometry(host.rect());
    adopt("ball");
    drainEvents();
    EXPECT_EQ(shell->panel()->geometry(), shell->rect()) << side;
    const QImage image = shell->grab().toImage();
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) != DesktopShell::colourKey()) bounds |= QRect(x, y, 1, 1);
    return bounds;
  };
  const QRect whole = drawnBounds(72);
  ASSERT_FALSE(whole.isEmpty());
  for (int side : {68, 79}) {
    SCOPED_TRACE(side);
    const QRect bounds = drawnBounds(side);
    saveScreenshot(shell, QStringLiteral("desktop_shell_ball_%1").arg(side));
    // The 72-px ball scaled about the window's centre, to within a pixel of anti-aliasing.
    const double f = side / 72.0;
    auto scaled = [&](int at) { return side / 2.0 + (at - 36) * f; };
    EXPECT_NEAR(bounds.left(), scaled(whole.left()), 1.5);
    EXPECT_NEAR(bounds.top(), scaled(whole.top()), 1.5);
    EXPECT_NEAR(bounds.right() + 1, scaled(whole.right() + 1), 1.5);
    EXPECT_NEAR(bounds.bottom() + 1, scaled(whole.bottom() + 1), 1.5);
  }
}

// The process's resident memory of the font files it maps, in KB.
long fontFilePagesKb() {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool counted = false;
  long kb = 0;
  while (std::getline(smaps, line)) {
    std::istringstream words(line);
    std::string range, perms, offset, device, inode, path;
    if (line.find('-') < line.find(' ') && words >> range >> perms >> offset >> device >> inode &&
        perms.size() == 4) {
      words >> path;
      counted = isFontFilePath(path.c_str());
      continue;
    }
    if (counted && line.rfind("Rss:", 0) == 0) kb += std::stol(line.substr(4));
  }
  return kb;
}

// The full window's pages free far more than the small modes use again: once the full shell is
// gone, the heap hands it back to the system (once, after the whole tree went), and the pages of
// the font files its texts brought in leave the resident memory; small modes switching among
// themselves leave both alone.
TEST_F(DesktopShellTest, LeavingTheFullWindowHandsItsFreedMemoryBack) {
  adopt("full");
  drainEvents();
  QPointer<desktop::DesktopFullShell> full = qobject_cast<desktop::DesktopFullShell*>(shell->panel());
  ASSERT_TRUE(full);
  for (int module : {3, 5, 0}) full->select(module);
  drainEvents();
  (void)shell->grab();  // the pages' texts shaped and drawn
  const long fullKb = fontFilePagesKb();
  ASSERT_GT(fullKb, 256) << "the texts' fonts are mapped";
  int returnedWhileAlive = -1;
  QObject::connect(full.data(), &QObject::destroyed, [&] { returnedWhileAlive = freedMemoryReturns(); });
  const int before = freedMemoryReturns(), pagesBefore = fontFilePageReturns();
  adopt("ball");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  drainEvents();
  (void)shell->grab();  // the ball drawn
  EXPECT_FALSE(full);
  EXPECT_EQ(returnedWhileAlive, before) << "not before the full window is gone";
  EXPECT_EQ(freedMemoryReturns(), before + 1);
  EXPECT_EQ(fontFilePageReturns(), pagesBefore + 1);
  const long ballKb = fontFilePagesKb();
  EXPECT_LT(ballKb, fullKb / 4) << "font files' pages resident: " << ballKb << " KB in the ball, " << fullKb
                                << " KB in the full window";
  adopt("note");
  drainEvents();
  adopt("ball");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  drainEvents();
  EXPECT_EQ(freedMemoryReturns(), before + 1);
  EXPECT_EQ(fontFilePageReturns(), pagesBefore + 1);
  // The way back works from the file cache: the full window shows its pages again.
  adopt("full");
  drainEvents();
  full = qobject_cast<desktop::DesktopFullShell*>(shell->panel());
  ASSERT_TRUE(full);
  EXPECT_FALSE(shell->grab().isNull());
}

TEST_F(DesktopShellTest, TheBallShowsItsStyleAuraAndPendingMark) {
  adopt("ball");
  ASSERT_TRUE(shell->ball());
  struct Row {
    int stored, shown;
  };
  for (const Row r : {Row{7, 0}, Row{-1, 0}, Row{3, 3}, Row{2, 2}})
    EXPECT_EQ(DesktopShell::ballStyleOf(r.stored), r.shown) << r.stored;

  EXPECT_FALSE(shell->ball()->config().auraOn);
  waitFor(settings.setContextPace(true));  // the watch stays off
  drainEvents();
  EXPECT_TRUE(shell->ball()->config().auraOn);
  EXPECT_EQ(shell->ball()->config().themeColor, appearance.settings().primary());

  EXPECT_FALSE(shell->ball()->config().pending);
  copy("一条复制下来等着记的话");
  EXPECT_TRUE(shell->ball()->config().pending);

  waitFor(settings.setContextWatch(true));
  foreground("code.exe");
  EXPECT_TRUE(shell->ball()->config().categoryIcon.has_value());
  EXPECT_FALSE(saveScreenshot(shell->ball(), QStringLiteral("desktop_shell_ball")).isEmpty());
}

TEST_F(DesktopShellTest, TapOpensTheNoteWindowOrThePendingReview) {
  adopt("ball");
  press(Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(controller.mode(), ShellMode::Ball);  // waits for a possible second tap
  clock.advance(shell->ball()->doubleTapWindow());
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Note; }));

  adopt("ball");
  copy("第一条等待确认的复制内容");
  copy("第二条等待确认的复制内容");
  ASSERT_EQ(controller.pendingItems().size(), 2);
  press(Qt::LeftButton);
  clock.advance(shell->ball()->doubleTapWindow());
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Capture; }));
  EXPECT_TRUE(controller.reviewPending());
}

TEST_F(DesktopShellTest, OtherGesturesReachTheController) {
  adopt("ball");
  press(Qt::RightButton);
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Quick; }));

  adopt("ball");
  QTest::mouseRelease(shell->ball(), Qt::MiddleButton, {}, QPoint(36, 36));
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Full; }));

  adopt("ball");
  rig.host.calls.clear();
  QTest::mousePress(shell->ball(), Qt::LeftButton, {}, QPoint(36, 36));
  QTest::mouseMove(shell->ball(), QPoint(50, 50));
  QTest::mouseRelease(shell->ball(), Qt::LeftButton, {}, QPoint(50, 50));
  drainEvents();
  EXPECT_EQ(rig.host.count("startDrag"), 1);
  clock.advance(1s);
  drainEvents();
  EXPECT_EQ(controller.mode(), ShellMode::Ball);  // a drag is no tap

  QTest::mousePress(shell->ball(), Qt::LeftButton, {}, QPoint(36, 36));
  clock.advance(shell->ball()->longPressDelay());
  EXPECT_EQ(controller.mode(), ShellMode::Ball);  // the morph plays out first
  clock.advance(desktop::FloatingBall::kMorph);
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Full; }));
}

TEST_F(DesktopShellTest, AGestureDuringTheBallCoachMarkEndsTheGuide) {
  guide.start();
  guide.toBallPhase();
  adopt("ball");
  drainEvents();
  clock.advance(desktop::FloatingBall::kGuideScale);
  EXPECT_DOUBLE_EQ(shell->ball()->guideScale(), DesktopShell::kGuideBallScale);
  ASSERT_TRUE(shell->ball()->findChild<QWidget*>(QStringLiteral("BallCoachOverlay")));
  EXPECT_TRUE(shell->ball()->findChild<QWidget*>(QStringLiteral("BallCoachOverlay"))->isVisible());
  press(Qt::RightButton);
  drainEvents();
  EXPECT_FALSE(guide.active());
  EXPECT_TRUE(settings.guideDone());
  EXPECT_TRUE(spinUntil([&] { return controller.mode() == ShellMode::Quick; }));
}

// A dialog opened for the window as a whole (the first-run colour choice, from the root's page)
// belongs to the full window: Ctrl+Alt+Q to the note while it is open puts it aside (it stood
// over the small note window), and it comes back with the full window, on top and with the
// keyboard, as it was. A dialog of a page of the full window goes with that window.
TEST_F(DesktopShellTest, AWindowsDialogStaysWithTheFullWindowAndComesBackWithIt) {
  QApplication::setActiveWindow(&host);
  adopt("full");
  drainEvents();
  QPointer<design::GlassDialog> choice =
      design::openGlassDialog(&host, [](design::GlassDialog*) { return new QWidget; }, 400, false);
  QPointer<design::GlassDialog> pages =
      design::openGlassDialog(shell->panel(), [](design::GlassDialog*) { return new QWidget; }, 400);
  drainEvents();
  ASSERT_TRUE(choice && choice->isVisible());
  for (const char* away : {"note", "ball", "quick"}) {
    SCOPED_TRACE(away);
    adopt(away);
    drainEvents();
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->isVisible()) << "the full window's dialog shows over the " << away;
    EXPECT_FALSE(pages && pages->isVisible());
    adopt("full");
    drainEvents();
    ASSERT_TRUE(choice) << "the dialog was lost";
    EXPECT_TRUE(choice->isVisible());
    EXPECT_TRUE(choice->hasFocus() || choice->isAncestorOf(QApplication::focusWidget()));
  }
  EXPECT_FALSE(pages) << "a page's dialog outlived its full window";
  choice->close(QVariant(true));
  drainEvents();
}

// The window's dialog coming back over a full window brought by Ctrl+Alt+J: the letters page
// opens behind it at once (the dialog dims it), and the dialog's frosted ground is that page as
// it shows now, not the home the window first showed (the picture was taken once, when the
// dialog came back, and kept across the switch).
TEST_F(DesktopShellTest, AWindowsDialogShowsThePageOpenedBehindIt) {
  QApplication::setActiveWindow(&host);
  adopt("full");
  drainEvents();
  QPointer<design::GlassDialog> choice =
      design::openGlassDialog(&host, [](design::GlassDialog*) { return new QWidget; }, 400, false);
  drainEvents();
  adopt("ball");
  drainEvents();
  requestDesktopModule(QStringLiteral("tipcase"));
  adopt("full");
  auto* full = qobject_cast<desktop::DesktopFullShell*>(shell->panel());
  ASSERT_TRUE(full);
  ASSERT_TRUE(spinUntil([&] { return full->firstFrameDone(); }));
  ASSERT_TRUE(spinUntil([&] { return full->specs()[full->state().selected()].id == QLatin1String("tipcase"); }))
      << "the page asked for did not open behind the dialog";
  full->fadeAnimation()->setCurrentTime(full->fadeAnimation()->duration());
  drainEvents();
  ASSERT_TRUE(choice && choice->isVisible());
  const QImage shown = host.grab().toImage();
  // What the dialog would show were its picture of the window taken now.
  design::BackdropBlur::invalidateAll();
  const QImage now = host.grab().toImage();
  int apart = 0;
  for (int y = 0; y < now.height(); y += 2)
    for (int x = 0; x < now.width(); x += 2) {
      const QRgb a = shown.pixel(x, y), b = now.pixel(x, y);
      apart += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))}) > 3;
    }
  EXPECT_LT(apart, now.width() * now.height() / 4 / 100) << "the dialog shows the page it first stood over";
  choice->close(QVariant(true));
  drainEvents();
}

}  // namespace
}  // namespace halvo::test
