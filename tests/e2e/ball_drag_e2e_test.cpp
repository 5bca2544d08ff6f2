// The floating ball's drag on the real program under a real window manager (openbox on the
// private display): the drag is a system move that the manager carries out, so only here does
// the ball window really follow the mouse. A drag moves the ball and it stays where it was let
// go, opens nothing, and the program stores the place; after a restart the ball comes back
// there. A ball left half beyond the screen's edge comes back inside the screen.
#include <QJsonObject>
#include <QLabel>

#include <cmath>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

const QSize kScreen(1920, 1080);

class BallDragEndToEnd : public DeskEndToEnd {
protected:
  // The ball's stored place, "x,y,w,h" as the program writes it.
  QString storedBall() const {
    return storedPreferences().value(QStringLiteral("desktop_ball_pos")).toString();
  }
  static QString placeText(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }
  std::optional<Shown> ball() const { return clientWindowOf(desk->processId()); }

  struct Dragged {
    std::optional<Shown> at;  // where the ball came to rest
    QRect want;               // where the mouse took it
  };
  // Presses on the ball's centre and moves towards `by` as a hand does. The system move begins
  // only once the program saw a drag (the pointer past the toolkit's drag distance) and asked
  // for it, and it follows the pointer from where it was then, so the first small steps go
  // until the window moves; from the window's offset then, the place where the mouse takes it
  // is known exactly. The rest of the way in steps, let go, and wait for the window to rest.
  Dragged drag(const Shown& from, QPoint by) {
    const QPoint start = from.rect.center();
    const double length = std::hypot(by.x(), by.y());
    const auto along = [&](double d) {
      return start + QPoint(qRound(by.x() * d / length), qRound(by.y() * d / length));
    };
    press(start);
    QPoint pointer = start;
    std::optional<Shown> at;
    bool moving = false;
    for (double d = 4; d <= 120 && !moving; d += 4) {
      pointer = along(d);
      move(pointer);
      moving = waitUntil(
          [&] {
            at = ball();
            return at && at->rect.topLeft() != from.rect.topLeft();
          },
          150);
    }
    EXPECT_TRUE(moving) << "the window manager never moved the ball";
    const QPoint anchor = moving ? pointer - (at->rect.topLeft() - from.rect.topLeft()) : start;
    const QPoint end = start + by;
    for (int step = 1; step <= 12; ++step) {
      move(pointer + (end - pointer) * step / 12);
      pause(25);
    }
    release(end);
    Dragged out;
    out.want = from.rect.translated(end - anchor);
    waitUntil(
        [&] {
          out.at = ball();
          return out.at && out.at->rect == out.want;
        },
        5000);
    return out;
  }

  // Ends the program by a close request to `w` (from the ball or the note it quits) and starts
  // it again; the signed-in start shows the full window, whose close request turns it into the
  // ball.
  std::optional<Shown> restartToBall(XWindow w) {
    requestClose(w);
    EXPECT_TRUE(desk->waitForFinished(15000)) << "the close request did not quit";
    const qsizetype traceFrom = read(crashLog()).size();
    desk = launch();
    std::optional<Shown> full = waitClientShown(desk.get(), kFull);
    if (!full) keep(shot(QRect(QPoint(0, 0), kScreen)), "e2e_ball_drag_no_full_window");
    EXPECT_TRUE(full) << "no full window after the restart; " << processReport(desk.get()) << "; its windows:"
                      << describe(clientWindowsOf(desk->processId())) << "\n"
                      << programLogs();
    if (!full) return std::nullopt;
    EXPECT_TRUE(waitUntil(
        [&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true"), traceFrom); }, 15000));
    pause(600);
    requestClose(full->window);
    return waitClientShown(desk.get(), kBall, 10000);
  }
};

TEST_F(BallDragEndToEnd, ADragMovesTheBallWhichStaysAndComesBackThereAfterARestart) {
  std::optional<Shown> full = startSignedIn();
  ASSERT_TRUE(full);
  pause(600);
  requestClose(full->window);
  ASSERT_TRUE(waitShown(desk.get(), kBall, 10000)) << "no ball";
  ASSERT_TRUE(startWindowManager()) << "the window manager did not start:\n"
                                    << windowManager->log().toStdString();
  std::optional<Shown> w = waitClientShown(desk.get(), kBall, 10000);
  ASSERT_TRUE(w) << "the ball is gone under the window manager";
  // With no place stored yet the ball stands 120 px left of the screen's right edge, 160 down.
  EXPECT_EQ(w->rect.topLeft(), QPoint(kScreen.width() - 120, 160));
  pause(600);
  keep(shot(w->rect.adjusted(-30, -30, 30, 30)), "e2e_ball_drag_1_before");

  // A drag down and to the left: the ball follows the mouse and stays where it was let go.
  Dragged d = drag(*w, QPoint(-700, 420));
  ASSERT_TRUE(d.at) << "the ball is gone after the drag";
  EXPECT_EQ(d.at->rect, d.want) << "the ball did not follow the drag";
  EXPECT_GT((d.want.topLeft() - w->rect.topLeft()).manhattanLength(), 1000) << "the ball hardly moved";
  pause(1000);
  const std::optional<Shown> later = ball();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->rect, d.want) << "the ball did not stay where it was let go";
  EXPECT_EQ(clientWindowsOf(desk->processId()).size(), 1u) << "a drag opened a window";
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/screenshot/draft")), 0) << "a drag captured the screen";
  const QRect dropped = later->rect;
  EXPECT_TRUE(waitUntil([&] { return storedBall() == placeText(dropped); }, 5000))
      << "stored " << storedBall().toStdString() << ", dropped at " << placeText(dropped).toStdString();
  keep(shot(dropped.adjusted(-30, -30, 30, 30)), "e2e_ball_drag_2_dropped");

  // The ball still answers a click where it now stands: the note opens beside it.
  click(dropped.center());
  std::optional<Shown> note = waitClientShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(note && note->rect.size() == kNote) << "a click on the moved ball did not open the note";
  EXPECT_LT(std::abs(note->rect.center().y() - dropped.center().y()), kNote.height() / 2)
      << "the note did not open beside the ball";

  // Restart (the note's close request quits): the ball comes back where it was left.
  w = restartToBall(note->window);
  ASSERT_TRUE(w) << "no ball after the restart";
  EXPECT_EQ(w->rect, dropped) << "the ball did not come back where it was left";
  keep(shot(w->rect.adjusted(-30, -30, 30, 30)), "e2e_ball_drag_3_restarted");

  // Left half beyond the left edge: the window manager lets it stand there, the program stores
  // that place, and the next start brings the ball back inside the screen at the same height.
  // (The left edge: on the way from the full window to the ball, the app first moves the 1280-px
  // full window to the ball's place, and near the right edge the manager keeps a tenth of that
  // window on the screen; see docs/end-to-end.md.)
  // The pointer itself stops at the screen's edge: it is let go 2 px inside it.
  d = drag(*w, QPoint(2, 150) - w->rect.center());
  ASSERT_TRUE(d.at);
  EXPECT_EQ(d.at->rect, d.want) << "the window manager kept the ball from the edge";
  const QRect halfOut = d.at->rect;
  ASSERT_LT(halfOut.left(), 0) << "the drag did not take the ball past the edge";
  EXPECT_TRUE(waitUntil([&] { return storedBall() == placeText(halfOut); }, 5000))
      << storedBall().toStdString();
  w = restartToBall(d.at->window);
  ASSERT_TRUE(w) << "no ball after the second restart";
  EXPECT_EQ(w->rect, QRect(QPoint(0, halfOut.top()), kBall))
      << "the ball did not come back inside the screen";
  keep(shot(w->rect.adjusted(0, -30, 30, 30)), "e2e_ball_drag_4_edge");
}

// Ctrl+Alt+S from the note hides the window while the region picker is up; Ctrl+Alt+Q then, or
// after the picker was left with Esc, turns the note into the ball. The window manager frames
// the ball anew, and the place stored for it once was the ball's spot inside that frame, 0,0:
// the next ball came up in the screen's corner. The program's own placements store nothing;
// a drag afterwards still stores where the ball was let go.
TEST_F(BallDragEndToEnd, TheBallsPlaceIsKeptWhenTheNoteTurnsIntoTheBallAroundTheRegionPicker) {
  // Something on the screen for the picker to show (a blank screen fails the capture at once).
  QLabel page(QStringLiteral("<h1>Harbour log</h1><p>Gulls at the pier, low tide.</p>"));
  page.setStyleSheet(QStringLiteral("background:#fdf6e3; padding:40px; font-size:22px"));
  page.setGeometry(80, 80, 640, 360);
  page.show();
  // The capture key opens the region picker.
  std::optional<Shown> full = startSignedIn(QJsonObject{{"desktop_capture_scope", "region"}});
  ASSERT_TRUE(full);
  ASSERT_TRUE(startWindowManager()) << "the window manager did not start:\n"
                                    << windowManager->log().toStdString();
  ASSERT_TRUE(waitClientShown(desk.get(), kFull, 10000));
  pause(600);

  const auto picker = [&] {
    for (const Shown& s : clientWindowsOf(desk->processId()))
      if (s.rect.size() == kScreen) return true;
    return false;
  };
  struct Case {
    const char* name;
    bool escFirst;  // the picker left with Esc before Ctrl+Alt+Q
  } cases[] = {{"Ctrl+Alt+Q while the picker is up", false}, {"Esc, then Ctrl+Alt+Q", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString storedBefore = storedBall();
    keyWith(XK_q, {XK_Control_L, XK_Alt_L});
    ASSERT_TRUE(waitClientShown(desk.get(), kNote, 10000)) << "no note:" << describe(clientWindowsOf(desk->processId()));
    pause(400);
    keyWith(XK_s, {XK_Control_L, XK_Alt_L});
    ASSERT_TRUE(waitUntil(picker, 10000)) << "no region picker:" << describe(clientWindowsOf(desk->processId()))
                                          << "\n" << programLogs();
    pause(400);
    if (c.escFirst) {
      keyWith(XK_Escape, {});
      EXPECT_TRUE(waitUntil([&] { return !picker(); }, 10000)) << "Esc left the picker up";
      ASSERT_TRUE(waitClientShown(desk.get(), kNote, 10000)) << "the note did not come back";
      pause(400);
    }
    keyWith(XK_q, {XK_Control_L, XK_Alt_L});
    if (!c.escFirst) {
      pause(600);
      if (picker()) keyWith(XK_Escape, {});
    }
    std::optional<Shown> w = waitClientShown(desk.get(), kBall, 10000);
    ASSERT_TRUE(w) << "no ball:" << describe(clientWindowsOf(desk->processId()));
    pause(1200);
    w = ball();
    ASSERT_TRUE(w);
    keep(shot(w->rect.adjusted(-30, -30, 30, 30)), c.escFirst ? "e2e_ball_picker_2_esc" : "e2e_ball_picker_1_q");
    EXPECT_NE(w->rect.topLeft(), QPoint(0, 0)) << "the ball went to the screen's corner";
    // Nothing the user moved: what was stored stays.
    EXPECT_EQ(storedBall(), storedBefore) << "the ball stands at " << placeText(w->rect).toStdString();
  }

  // A drag afterwards is stored where the ball was let go.
  std::optional<Shown> w = ball();
  ASSERT_TRUE(w);
  Dragged d = drag(*w, QPoint(-400, 300));
  ASSERT_TRUE(d.at);
  EXPECT_EQ(d.at->rect, d.want) << "the ball did not follow the drag";
  EXPECT_TRUE(waitUntil([&] { return storedBall() == placeText(d.at->rect); }, 5000))
      << "stored " << storedBall().toStdString() << ", dropped at " << placeText(d.at->rect).toStdString();
}

}  // namespace
