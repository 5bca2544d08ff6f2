// The floating ball on the real program, driven by the real mouse (XTest): a click opens the
// quick-capture note, a double click captures the screen into the screen-diary editor, a long
// press opens the full window, a drag opens nothing (and, where a window manager carries out the
// move, the ball stays where it was left). Each
// gesture is told apart by what the program shows next (its window's size) and what it asks the
// stand-in for. The ball keeps none of the font files' pages the full window's texts brought in.
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QLabel>
#include <QPalette>
#include <QWidget>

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

// The resident memory of the font files a process maps, in KiB.
qint64 fontPagesKiB(qint64 pid) {
  QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
  if (!smaps.open(QIODevice::ReadOnly)) return -1;
  static const QRegularExpression font(QStringLiteral("\\.(ttf|ttc|otf|otc)$"), QRegularExpression::CaseInsensitiveOption);
  bool counted = false;
  qint64 kib = 0;
  for (const QByteArray& raw : smaps.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty()) continue;
    if (line.front().isLetterOrNumber() && line.section(QLatin1Char(' '), 0, 0).contains(QLatin1Char('-'))) {
      counted = font.match(line).hasMatch();
      continue;
    }
    if (counted && line.startsWith(QLatin1String("Rss:"))) kib += line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty).section(QLatin1Char(' '), 0, 0).toLongLong();
  }
  return kib;
}

// The full window's texts bring megabytes of the CJK font files into the program's memory; the
// ball, which draws no text, keeps them resident no more (they stayed for as long as the program
// ran), and the way back shows the full window again.
TEST_F(BallEndToEnd, TheBallHoldsNoneOfTheFontPagesTheFullWindowBroughtIn) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  pause(1500);
  const qint64 full = fontPagesKiB(desk->processId());
  ASSERT_GT(full, 1024) << "the full window's texts map their fonts";
  w = toBall(*w);
  ASSERT_TRUE(w && w->rect.size() == kBall) << "no ball";
  pause(2000);
  const qint64 ball = fontPagesKiB(desk->processId());
  EXPECT_LT(ball * 4, full) << "font files resident: " << ball << " KiB in the ball, " << full
                            << " KiB in the full window\n"
                            << programLogs();
  // Back by a long press: the full window, its texts drawn from the fonts' pages mapped again.
  press(w->rect.center());
  std::optional<Shown> again = waitShown(desk.get(), kFull, 10000);
  release(w->rect.center());
  ASSERT_TRUE(again && again->rect.size() == kFull) << "a long press did not open the full window";
  pause(1500);
  keep(shot(again->rect), "e2e_ball_font_pages_back_full");
}

// On a work area narrower than 1200 px the host makes the ball's window 0.95 times 72 px
// (68 x 68): the ball is drawn whole in it, centred, over whatever is behind (it was drawn at
// 72 px from the window's corner and cut at its right and bottom edges).
TEST_F(BallEndToEnd, OnANarrowWorkAreaTheBallIsDrawnWholeInItsSmallerWindow) {
  setWorkArea(QRect(0, 0, 1024, 768));
  struct WholeScreenAfter {
    ~WholeScreenAfter() { setWorkArea(QRect()); }
  } wholeScreenAfter;
  // Red behind the ball's place (the right edge of the work area, towards its top): shown
  // before the program, so the ball's window stands above it.
  QWidget backdrop(nullptr, Qt::FramelessWindowHint);
  backdrop.setAutoFillBackground(true);
  QPalette palette = backdrop.palette();
  palette.setColor(QPalette::Window, Qt::red);
  backdrop.setPalette(palette);
  backdrop.setGeometry(600, 0, 424, 600);
  backdrop.show();
  std::optional<Shown> full = startSignedIn();
  ASSERT_TRUE(full);
  requestClose(full->window);
  const QSize narrow(68, 68);
  std::optional<Shown> ball = waitShown(desk.get(), narrow, 10000);
  ASSERT_TRUE(ball && ball->rect.size() == narrow) << "no ball of the narrow work area's size";
  ASSERT_TRUE(backdrop.geometry().contains(ball->rect));
  pause(600);
  const QImage image = keep(shot(ball->rect), "e2e_ball_narrow_work_area");
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (!near(image.pixel(x, y), qRgb(255, 0, 0), 40)) bounds |= QRect(x, y, 1, 1);
  ASSERT_FALSE(bounds.isEmpty()) << "no ball drawn";
  // Red on every side: nothing of the ball reaches the window's edges; and as much on the left
  // as on the right.
  EXPECT_GT(bounds.left(), 0);
  EXPECT_GT(bounds.top(), 0);
  EXPECT_LT(bounds.right(), narrow.width() - 1);
  EXPECT_LT(bounds.bottom(), narrow.height() - 1);
  EXPECT_NEAR(bounds.left(), narrow.width() - 1 - bounds.right(), 1);
}

// From the ball to a panel and back, every state the X server gives the window is one window
// whole: the ball at its own place and size, or the panel at its own, shaped as its mode draws
// it, or nothing shown. The app moves the window to the panel's place before it draws the panel,
// and the host sizes it after: shown on the way, the ball stood at the note's place, the note
// was drawn into the ball's window under the ball's round shape and then stood at its own size
// under the shape of its corner, each for a frame (and the other way, the note at the ball's
// place, the ball's shape at the note's size).
TEST_F(BallEndToEnd, TheBallAndItsPanelsShowOnlyWholeOnTheWayBetweenThem) {
  const QSize kQuick(320, 430);
  // A window in front for the screen diary's capture to take.
  QLabel page(QStringLiteral("<h1>Reading list</h1>"));
  page.setGeometry(900, 500, 640, 360);
  page.show();
  std::optional<Shown> full = startSignedIn();
  ASSERT_TRUE(full);
  pause(600);
  // Whether each state shown is one of two windows whole: a wider and taller shape than the
  // ball's at `panel` (a shape of the ball's size there is the ball's, or the panel's corner cut
  // out by the ball's window), or the ball at its own place.
  const auto check = [](const std::vector<WindowState>& states, const QRect& panel, const QRect& ball,
                        const std::string& name) {
    std::string seen;
    bool mixed = false;
    for (const WindowState& s : states) {
      seen += "\n  " + describe(s);
      const QRect shown = s.shown();
      if (shown.isEmpty()) continue;
      const bool wholeBall = s.geometry == ball;
      const bool wholePanel =
          s.geometry == panel && shown.width() > kBall.width() && shown.height() > kBall.height();
      if (!wholeBall && !wholePanel) {
        mixed = true;
        seen += "   <- neither the ball nor the " + name;
      }
    }
    EXPECT_FALSE(mixed) << "the window went through:" << seen;
  };

  // The opaque full window to the see-through ball (a window of its own: the full window is
  // shown whole until it goes).
  std::optional<Shown> ball;
  {
    WindowStateRecorder recorder(full->window);
    ball = toBall(*full);
    ASSERT_TRUE(ball && ball->rect.size() == kBall) << "no ball";
    pause(400);
    SCOPED_TRACE("full window");
    check(recorder.states(), full->rect, ball->rect, "full window");
  }

  struct Trip {
    const char* name;
    QSize size;
    std::function<void(const Shown& ball)> open;
    QPoint field;  // where the panel takes a click before its Escape
  };
  const Trip trips[] = {
      {"note", kNote, [](const Shown& b) { click(b.rect.center()); }, QPoint(kNote.width() / 2, 250)},
      {"quick panel", kQuick, [](const Shown& b) { click(b.rect.center(), 3); },
       QPoint(kQuick.width() / 2, 12)},
      {"capture editor", kCapture,
       [](const Shown& b) {
         pause(600);
         move(b.rect.center());
         pause(60);
         click(b.rect.center());
         click(b.rect.center());
       },
       QPoint(kCapture.width() / 2, kCapture.height() / 2)},
  };
  for (const Trip& trip : trips) {
    SCOPED_TRACE(trip.name);
    WindowStateRecorder recorder(ball->window);
    trip.open(*ball);
    std::optional<Shown> panel = waitShown(desk.get(), trip.size, 10000);
    ASSERT_TRUE(panel && panel->rect.size() == trip.size) << "the ball did not open the " << trip.name;
    ASSERT_EQ(panel->window, ball->window);
    pause(300);
    keep(shot(panel->rect), trip.name == std::string("note")            ? "e2e_ball_trip_note"
                            : trip.name == std::string("quick panel") ? "e2e_ball_trip_quick"
                                                                      : "e2e_ball_trip_capture");
    std::optional<Shown> back = escapeToBall(*panel, trip.field);
    ASSERT_TRUE(back && back->rect == ball->rect) << "the " << trip.name << " did not go back to the ball";
    pause(300);

    check(recorder.states(), panel->rect, ball->rect, trip.name);
    ball = back;
  }

  // And from the ball to the opaque full window (a long press): the ball's window shows the ball
  // whole until it goes.
  pause(600);
  WindowStateRecorder recorder(ball->window);
  press(ball->rect.center());
  std::optional<Shown> back = waitShown(desk.get(), kFull, 10000);
  release(ball->rect.center());
  ASSERT_TRUE(back && back->rect.size() == kFull) << "a long press did not open the full window";
  pause(300);
  SCOPED_TRACE("to the full window");
  check(recorder.states(), back->rect, ball->rect, "full window");
}

}  // namespace
