// The full window as a user drives it from the keyboard, on the real program: its title,
// Ctrl+K works again right after switching to a module that is already open (a module switch
// changes the content area's pixels), a page pushed inside a module is left with Esc and
// Alt+Left, and a hotkey works every time also when the hand lets go of Ctrl and Alt before the
// letter. Without a notification area, a capture that fails says so in a notice of the
// program's own.
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

// The content area of the full window (right of the side navigation, above the dock), where
// every module draws its page.
const QRect kContent(320, 40, 900, 660);
// A module switch redraws most of the content area; a stale window changes nothing.
constexpr double kRedrawn = 0.05;
// The "问 AI" row of the more page, in the content area.
const QPoint kAskAi(120, 258);

class WindowTripsEndToEnd : public DeskEndToEnd {
protected:
  QImage content(const Shown& full) { return shot(kContent.translated(full.rect.topLeft())); }

  // Opens the module and says how much of the content area changed (the switcher's own
  // fade has ended by then).
  double switchTo(const Shown& full, const QString& id, const char* shotName) {
    const QImage before = content(full);
    openModule(id);
    pause(500);
    const QImage after = keep(content(full), shotName);
    return changedShare(before, after);
  }
};

TEST_F(WindowTripsEndToEnd, TheKeyboardFindsItsWayAcrossModulesAndBackFromAPushedPage) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  ASSERT_TRUE(startWindowManager()) << "the window manager did not start";
  w = waitClientShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  EXPECT_EQ(windowTitle(w->window), QString::fromUtf8("禾沃笺匣"));
  // A second start wakes the first, which comes to the front with the keyboard focus.
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  pause(800);
  ASSERT_GT(switchTo(*w, QStringLiteral("todo"), "e2e_trips_1_todo"), kRedrawn);
  ASSERT_GT(switchTo(*w, QStringLiteral("ledger"), "e2e_trips_2_ledger"), kRedrawn);

  // Ctrl+K to modules already open, each followed straight away by the next Ctrl+K.
  EXPECT_GT(switchTo(*w, QStringLiteral("todo"), "e2e_trips_3_open_module"), kRedrawn);
  EXPECT_GT(switchTo(*w, QStringLiteral("ledger"), "e2e_trips_4_open_module"), kRedrawn)
      << "the Ctrl+K after switching to an open module went nowhere";
  ASSERT_GT(switchTo(*w, QStringLiteral("more"), "e2e_trips_5_more"), kRedrawn)
      << "the Ctrl+K after switching to an open module went nowhere";

  // "更多" → "问 AI", left with Esc, then again with Alt+Left.
  const QImage more = content(*w);
  for (const XKeySym back : {XKeySym(XK_Escape), XKeySym(XK_Left)}) {
    click(w->rect.topLeft() + kContent.topLeft() + kAskAi);
    pause(900);
    const QImage pushed = keep(content(*w), "e2e_trips_6_ask_ai");
    ASSERT_GT(changedShare(more, pushed), kRedrawn) << "the \"问 AI\" page did not open";
    keyWith(back, back == XK_Left ? std::vector<XKeySym>{XK_Alt_L} : std::vector<XKeySym>{});
    pause(900);
    EXPECT_LT(changedShare(more, keep(content(*w), "e2e_trips_7_back_to_more")), 0.01)
        << (back == XK_Escape ? "Esc" : "Alt+Left") << " did not go back to the more page";
  }
}

TEST_F(WindowTripsEndToEnd, HotkeysLetGoModifiersFirstAndAFailedCaptureSaysSo) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  pause(600);
  // Ctrl and Alt let go before Q, three times: note, ball, note.
  const QSize expected[] = {kNote, kBall, kNote};
  for (const QSize& size : expected) {
    keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
    w = waitShown(desk.get(), size, 10000);
    ASSERT_TRUE(w && w->rect.size() == size)
        << "a hotkey press did not switch to " << size.width() << "x" << size.height() << ":"
        << describe(windowsOf(desk->processId()));
    pause(400);
  }

  // The private display's screen holds nothing but the program, which steps aside for the
  // capture: a blank screen, and no notification area for the balloon.
  keyModifiersFirst(XK_s, {XK_Control_L, XK_Alt_L});
  std::optional<Shown> notice;
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const Shown& s : windowsOf(desk->processId()))
          if (s.rect.width() == 320) notice = s;
        return notice.has_value();
      },
      10000))
      << "a failed capture showed nothing:" << describe(windowsOf(desk->processId())) << "\n"
      << programLogs();
  if (notice) {
    pause(300);
    EXPECT_TRUE(drawn(keep(shot(notice->rect), "e2e_trips_8_capture_failed")));
  }
}

}  // namespace
