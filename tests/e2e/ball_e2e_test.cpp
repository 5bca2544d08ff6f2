// The floating ball on the real program, driven by the real mouse (XTest): a click opens the
// quick-capture note, a double click captures the screen into the screen-diary editor, a long
// press opens the full window, a drag opens nothing (and, where a window manager carries out the
// move, the ball stays where it was left). Each
// gesture is told apart by what the program shows next (its window's size) and what it asks the
// stand-in for.
#include <QJsonObject>
#include <QLabel>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

const QSize kCapture(520, 680);

class BallEndToEnd : public DeskEndToEnd {
protected:
  // From the full window to the ball: the full window's close request.
  std::optional<Shown> toBall(const Shown& full) {
    requestClose(full.window);
    return waitShown(desk.get(), kBall, 10000);
  }
  // Back to the ball from the note or the screen-diary editor: Escape in its text field.
  std::optional<Shown> escapeToBall(const Shown& panel, QPoint field) {
    click(panel.rect.topLeft() + field);
    keyWith(XK_Escape, {});
    return waitShown(desk.get(), kBall, 10000);
  }
};

TEST_F(BallEndToEnd, ClickDoubleClickLongPressAndDragAreToldApart) {
  // Something on the screen for the double click's capture to see.
  QLabel page(
      QStringLiteral("<h1>Reading list</h1><p style='color:#7a3b2e'>Chapter three, the harbour.</p>"));
  page.setStyleSheet(QStringLiteral("background:#eef4ea; padding:40px; font-size:22px"));
  page.setGeometry(900, 500, 640, 360);
  page.show();

  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  pause(600);
  w = toBall(*w);
  ASSERT_TRUE(w && w->rect.size() == kBall) << "no ball";
  pause(400);
  keep(shot(w->rect.adjusted(-20, -20, 20, 20)), "e2e_ball_1_ball");
  const QPoint centre = w->rect.center();

  // A click: the quick-capture note, nothing captured.
  click(centre);
  std::optional<Shown> note = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(note && note->rect.size() == kNote) << "a click did not open the note";
  keep(shot(note->rect), "e2e_ball_2_click_note");
  w = escapeToBall(*note, QPoint(kNote.width() / 2, 250));
  ASSERT_TRUE(w && w->rect.size() == kBall) << "the note did not go back to the ball";
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/screenshot/draft")), 0);

  // A double click: the screen is captured and the screen-diary editor opens on it.
  pause(600);
  move(w->rect.center());
  pause(60);
  click(w->rect.center());
  click(w->rect.center());
  std::optional<Shown> editor = waitShown(desk.get(), kCapture, 15000);
  ASSERT_TRUE(editor && editor->rect.size() == kCapture) << "a double click did not capture\n"
                                                         << programLogs();
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/draft")) == 1; }, 15000));
  keep(shot(editor->rect), "e2e_ball_3_double_click_capture");
  w = escapeToBall(*editor, QPoint(kCapture.width() / 2, kCapture.height() / 2));
  ASSERT_TRUE(w && w->rect.size() == kBall) << "the editor did not go back to the ball";
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/screenshot/confirm")), 0);

  // A drag: nothing opens, and the ball is moved (by the window manager's move, where there is
  // one) and stays where it was let go.
  pause(600);
  const QPoint from = w->rect.center();
  const QPoint by(-180, -140);
  press(from);
  for (int step = 1; step <= 12; ++step) {
    move(from + by * step / 12);
    pause(30);
  }
  release(from + by);
  pause(1200);
  w = window(desk.get());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->rect.size(), kBall) << "a drag opened something";
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/screenshot/draft")), 1) << "a drag captured the screen";
  if (hasWindowManager()) {
    EXPECT_LT((w->rect.center() - (from + by)).manhattanLength(), 12) << "the ball did not move and stay";
  }
  keep(shot(w->rect.adjusted(-20, -20, 20, 20)), "e2e_ball_4_dragged");

  // A long press: the full window.
  press(w->rect.center());
  std::optional<Shown> full = waitShown(desk.get(), kFull, 10000);
  release(w->rect.center());
  ASSERT_TRUE(full && full->rect.size() == kFull) << "a long press did not open the full window";
  pause(600);
  keep(shot(full->rect), "e2e_ball_5_long_press_full");
}

}  // namespace
