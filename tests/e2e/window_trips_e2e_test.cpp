// The full window as a user drives it from the keyboard, on the real program: its title,
// Ctrl+K works again right after switching to a module that is already open (a module switch
// changes the content area's pixels), a page pushed inside a module is left with Esc and
// Alt+Left, and a hotkey works every time also when the hand lets go of Ctrl and Alt before the
// letter. Without a notification area, a capture that fails says so in a notice of the
// program's own. After trips to the ball, the note window and the capture panel, the full
// window and the panel go on drawing.
#include <QJsonObject>
#include <QLabel>

#include <cstdio>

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
// The screen-diary panel a double click on the ball opens.
const QSize kCapture(520, 680);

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

  // The full window with the keyboard focus again: a second start brings it to the front.
  std::optional<Shown> fullToFront() {
    second = launch();
    EXPECT_TRUE(second->waitForFinished(15000));
    pause(800);
    return waitClientShown(desk.get(), kFull, 10000);
  }
  // From the full window to the ball: its close request.
  std::optional<Shown> toBall(const Shown& full) {
    requestClose(full.window);
    std::optional<Shown> ball = waitClientShown(desk.get(), kBall, 10000);
    // (What the wait returns after its time is the window shown then, whatever its size.)
    if (!ball || ball->rect.size() != kBall) {
      // Under load the window named can be the one the program was about to replace (the note's
      // or the ball's, given the full size a moment before the framed window is made anew on the
      // same place): the close goes with it, and the program's log shows no close request. A
      // user's click lands on the window shown; so does the test's second close, and it says so.
      const std::optional<Shown> now = waitClientShown(desk.get(), kFull, 2000);
      std::fprintf(stderr, "window trips: no ball 10 s after a close to window %lu; closing %lu again\n",
                   static_cast<unsigned long>(full.window),
                   static_cast<unsigned long>(now ? now->window : full.window));
      requestClose(now ? now->window : full.window);
      ball = waitClientShown(desk.get(), kBall, 10000);
    }
    // Where the ball is once the window manager has placed it and the program has put it back
    // where it was (either may move it after the first map, later under load): a press at an
    // earlier place misses it. The same place twice, 300 ms apart.
    for (int i = 0; ball && i < 20; ++i) {
      pause(300);
      const std::optional<Shown> now = waitClientShown(desk.get(), kBall, 2000);
      if (now && now->rect == ball->rect && now->window == ball->window) return now;
      ball = now;
    }
    return ball;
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

// Each change between the full window and the ball, the note or the capture panel makes the
// toolkit make the window's X window anew; the page it shows must still be drawn afterwards,
// not the last frame from before the trip.
TEST_F(WindowTripsEndToEnd, TheWindowGoesOnDrawingAfterTripsToTheBallTheNoteAndTheCapturePanel) {
  // Something on the screen for the ball's double click to capture.
  QLabel page(
      QStringLiteral("<h1>Harbour log</h1><p style='color:#2a6f97'>Gulls at the pier, low tide.</p>"));
  page.setStyleSheet(QStringLiteral("background:#fdf6e3; padding:40px; font-size:22px"));
  page.setGeometry(80, 80, 640, 360);
  page.show();
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  ASSERT_TRUE(startWindowManager()) << "the window manager did not start";
  w = waitClientShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  pause(800);

  // Full → ball (the close request) → full (a long press on the ball).
  std::optional<Shown> ball = toBall(*w);
  ASSERT_TRUE(ball && ball->rect.size() == kBall) << "no ball";
  press(ball->rect.center());
  w = waitClientShown(desk.get(), kFull, 10000);
  release(ball->rect.center());
  ASSERT_TRUE(w && w->rect.size() == kFull)
      << "a long press did not open the full window:" << describe(windowsOf(desk->processId())) << "\n"
      << programLogs();
  w = fullToFront();
  ASSERT_TRUE(w);
  EXPECT_GT(switchTo(*w, QStringLiteral("todo"), "e2e_trips_9_after_ball"), kRedrawn)
      << "after full -> ball -> full a module switch is not drawn";
  EXPECT_GT(switchTo(*w, QStringLiteral("ledger"), "e2e_trips_10_after_ball"), kRedrawn)
      << "after full -> ball -> full a module switch is not drawn";

  // Full → note (Ctrl+Alt+Q) → full (Ctrl+Alt+J, the tip case).
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  std::optional<Shown> note = waitClientShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(note && note->rect.size() == kNote) << "Ctrl+Alt+Q did not open the note";
  pause(600);
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  w = waitClientShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w && w->rect.size() == kFull) << "Ctrl+Alt+J did not open the full window";
  pause(800);
  keep(shot(w->rect), "e2e_trips_11_tipcase_after_note");
  w = fullToFront();
  ASSERT_TRUE(w);
  EXPECT_GT(switchTo(*w, QStringLiteral("todo"), "e2e_trips_12_after_note"), kRedrawn)
      << "after full -> note -> Ctrl+Alt+J a module switch is not drawn";

  // Full → ball → a double click: the capture panel, "正在看图…" while the stand-in writes the
  // draft (two status polls), then the draft's text in the editor.
  standinPost(QStringLiteral("/_standin/screenshot/script"),
              QJsonObject{{QStringLiteral("polls_until_ready"), 2}});
  ball = toBall(*w);
  ASSERT_TRUE(ball && ball->rect.size() == kBall) << "no ball";
  move(ball->rect.center());
  pause(60);
  click(ball->rect.center());
  click(ball->rect.center());
  std::optional<Shown> panel = waitClientShown(desk.get(), kCapture, 15000);
  ASSERT_TRUE(panel && panel->rect.size() == kCapture) << "a double click did not capture\n" << programLogs();
  // The status line and the text field below the picture.
  const QRect status(16, 185, 488, 340);
  const QImage looking = keep(shot(status.translated(panel->rect.topLeft())), "e2e_trips_13_capture_looking");
  const QString draftPath = QStringLiteral("/diary_v2/screenshot/draft/");
  ASSERT_TRUE(waitUntil(
      [&] { return read(requestLog()).count(QStringLiteral("\"path\":\"") + draftPath) >= 2; }, 20000))
      << "the draft was not polled";
  QImage written;
  EXPECT_TRUE(waitUntil(
      [&] {
        written = shot(status.translated(panel->rect.topLeft()));
        // A few lines of text in place of others: a small share of the area, but far above
        // the spinner's turn.
        return changedShare(looking, written) > 0.01;
      },
      10000))
      << "the capture panel stays on \"正在看图…\"";
  keep(written, "e2e_trips_14_capture_written");
}

// Under a window manager the full window comes back on the same client area after every trip to
// the ball and to the note, placed once: its size is the full window's, not that plus the frame
// on alternate trips, and it stands where it stood. What the program keeps of it is that client
// area too, not the frame around it.
TEST_F(WindowTripsEndToEnd, TheFullWindowComesBackOnTheSameClientAreaAfterTenTrips) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  ASSERT_TRUE(startWindowManager()) << "the window manager did not start";
  w = waitClientShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  // The place it settles on at the start (the manager frames it a moment after the first map).
  // The same X window too: on the way back to the full window the program first gives the
  // ball's or the note's window the full size and then makes the framed window anew on the same
  // client area, and a close sent to the first is lost with it.
  const auto settled = [&](std::optional<Shown> s) {
    for (int i = 0; s && i < 20; ++i) {
      pause(300);
      const std::optional<Shown> now = waitClientShown(desk.get(), kFull, 3000);
      if (now && now->rect == s->rect && now->window == s->window) return now;
      s = now;
    }
    return s;
  };
  w = settled(w);
  ASSERT_TRUE(w);
  const QRect first = w->rect;
  EXPECT_EQ(first.size(), kFull);
  for (int trip = 1; trip <= 10; ++trip) {
    // Each trip starts from a window that stands still: under load the manager's framing of the
    // window just come back can still be on its way, and a close sent into it was seen lost.
    w = settled(w);
    ASSERT_TRUE(w) << "trip " << trip << ": the full window did not come back";
    if (trip % 2) {
      std::optional<Shown> ball = toBall(*w);
      ASSERT_TRUE(ball && ball->rect.size() == kBall)
          << "trip " << trip << ": no ball:" << describe(clientWindowsOf(desk->processId())) << "\n"
          << programLogs();
      press(ball->rect.center());
      w = waitClientShown(desk.get(), kFull, 10000);
      release(ball->rect.center());
    } else {
      keyWith(XK_q, {XK_Control_L, XK_Alt_L});
      std::optional<Shown> note = waitClientShown(desk.get(), kNote, 10000);
      ASSERT_TRUE(note && note->rect.size() == kNote)
          << "trip " << trip << ": Ctrl+Alt+Q did not open the note";
      pause(400);
      keyWith(XK_j, {XK_Control_L, XK_Alt_L});
      w = waitClientShown(desk.get(), kFull, 10000);
    }
    ASSERT_TRUE(w) << "trip " << trip << ": no full window:" << describe(clientWindowsOf(desk->processId()));
    // Wherever it first lands, it must come to rest on the first client area (and not move on).
    w = settled(w);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rect, first) << "trip " << trip << (trip % 2 ? " (ball)" : " (note)")
                              << ": the full window at " << describe({*w}) << ", first at "
                              << describe({Shown{w->window, first}});
  }
  keep(shot(w->rect), "e2e_trips_15_after_ten_trips");
  // The kept rectangle of the full window is its client area.
  const QString kept = storedPreferences().value(QStringLiteral("desktop_full_bounds")).toString();
  EXPECT_EQ(
      kept,
      QStringLiteral("%1,%2,%3,%4").arg(first.x()).arg(first.y()).arg(first.width()).arg(first.height()))
      << kept.toStdString();
}

}  // namespace
