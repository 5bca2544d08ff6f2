// A dialog belongs to the page that opened it, on the real program: a letter's feedback dialog
// is open when the full window is closed to the ball. The ball shows the ball, not the dialog's
// card, and a click on it and Escape afterwards go on as usual (the letter page's own coroutine
// once resumed into the freed page there and the program died); nothing is submitted.
#include <QJsonArray>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class OverlaysEndToEnd : public DeskEndToEnd {};

// The reading page's feedback icon in the full window.
const QPoint kFeedbackIcon(1196, 41);

// The share of near-white pixels: the dialog's card is white, the ball is not.
double whiteShare(const QImage& image) {
  int white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) white += qGray(image.pixel(x, y)) > 235;
  return double(white) / (image.width() * image.height());
}

TEST_F(OverlaysEndToEnd, ALettersFeedbackDialogGoesWithTheFullWindow) {
  // One written letter for the signed-in user.
  seedSignedIn();
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));
  standinPost(
      QStringLiteral("/_standin/tipcase/script"),
      QJsonObject{{QStringLiteral("polls_until_ready"), 0}, {QStringLiteral("questions"), QJsonArray()}});
  standinPost(QStringLiteral("/life_system/tipcase/ask"),
              QJsonObject{{QStringLiteral("moru_id"), moruId},
                          {QStringLiteral("question"), QStringLiteral("工作总拖延怎么办")}});
  standinPost(QStringLiteral("/_standin/tipcase/advance"), {});

  // The letter page (Ctrl+Alt+J) lists it; its card opens the reading page.
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  const QRect content = w->rect.adjusted(220, 0, 0, 0);
  std::vector<QPoint> cards;
  ASSERT_TRUE(waitUntil([&] { return (cards = whiteCards(shot(content), 460)).size() >= 2; }, 15000))
      << "no letter listed";
  keep(shot(w->rect), "e2e_overlay_1_letters");
  const int details = requestsTo(QStringLiteral("/life_system/tipcase/detail"));
  click(content.topLeft() + cards.back());
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/detail")) > details; }, 15000))
      << "the letter did not open";
  pause(1200);
  const QImage reading = keep(shot(w->rect), "e2e_overlay_2_reading");

  // Its feedback icon (the middle of the three at the top right) opens the dialog's card.
  click(w->rect.topLeft() + kFeedbackIcon);
  ASSERT_TRUE(waitUntil([&] { return changedShare(reading, shot(w->rect)) > 0.3; }, 10000)) << "no dialog";
  pause(600);
  keep(shot(w->rect), "e2e_overlay_3_feedback");

  // The window's close request: to the ball.
  requestClose(w->window);
  std::optional<Shown> ball = waitShown(desk.get(), kBall, 10000);
  ASSERT_TRUE(ball) << "no ball";
  pause(800);
  ball = waitShown(desk.get(), kBall, 2000);
  ASSERT_TRUE(ball);
  const QImage ballShot = keep(shot(ball->rect), "e2e_overlay_4_ball");
  EXPECT_LT(whiteShare(ballShot), 0.3) << "the ball shows the dialog's card";

  // A click on the ball and Escape: the program goes on.
  click(ball->rect.center());
  pause(800);
  keyWith(XK_Escape, {});
  pause(1500);
  EXPECT_EQ(desk->state(), QProcess::Running) << processReport(desk.get()) << programLogs();
  EXPECT_EQ(requestsTo(QStringLiteral("/submit_diary_feedback")), 0);
  EXPECT_TRUE(window(desk.get()).has_value());
}

// Where the full window (1280 × 840) puts the side column's avatar, and the avatar picker's
// "从电脑里选一张".
const QPoint kAvatar(36, 776);
const QPoint kUploadButton(640, 480);

// The avatar's file chooser (side column → avatar → "从电脑里选一张") is open when Ctrl+Alt+Q
// turns the full window into the note, or when the service refuses the session (the letters that
// Ctrl+Alt+J asks for answer 401). The chooser goes with the full window or the session and the
// program goes on. The chooser ran a loop of its own on the stack of the side column's slot; the
// side column, deleted inside it, freed the chooser a second time ("free(): invalid pointer").
TEST_F(OverlaysEndToEnd, TheAvatarsFileChooserGoesWithTheFullWindowAndWithTheSession) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused session" : "to the note");
    std::optional<Shown> w = startSignedIn();
    ASSERT_TRUE(w) << "no window";
    ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));
    pause(1200);
    click(w->rect.topLeft() + kAvatar);
    pause(900);  // the picker's card in place and taking input
    keep(shot(w->rect), refused ? "e2e_overlay_chooser_1_picker_401" : "e2e_overlay_chooser_1_picker");
    click(w->rect.topLeft() + kUploadButton);
    // The chooser, a window of its own.
    auto chooser = [&] {
      std::optional<Shown> found;
      for (const Shown& s : windowsOf(desk->processId()))
        if (s.window != w->window && s.rect.size() != kNote && drawn(shot(s.rect))) found = s;
      return found;
    };
    std::optional<Shown> dialog;
    ASSERT_TRUE(waitUntil([&] { return (dialog = chooser()).has_value(); }, 10000)) << "no file chooser";
    pause(400);
    keep(shot(dialog->rect), refused ? "e2e_overlay_chooser_2_open_401" : "e2e_overlay_chooser_2_open");

    const int lists = requestsTo(QStringLiteral("/life_system/tipcase/list"));
    if (refused) {
      expireSession();
      keyWith(XK_j, {XK_Control_L, XK_Alt_L});
      ASSERT_TRUE(waitUntil(
          [&] {
            for (const QJsonObject& r : repliesTo(QStringLiteral("/life_system/tipcase/list")))
              if (r.value(QStringLiteral("code")).toInt() == 401) return true;
            return false;
          },
          15000))
          << "no refused request; letter lists asked: " << requestsTo(QStringLiteral("/life_system/tipcase/list")) - lists;
    } else {
      keyWith(XK_q, {XK_Control_L, XK_Alt_L});
      ASSERT_TRUE(waitShown(desk.get(), kNote, 10000)) << "no note" << processReport(desk.get()) << programLogs();
    }
    EXPECT_TRUE(waitUntil([&] { return !chooser(); }, 10000)) << "the chooser stayed";
    pause(1500);
    ASSERT_EQ(desk->state(), QProcess::Running) << processReport(desk.get()) << programLogs();
    keep(shot(QRect(0, 0, 1920, 1080)), refused ? "e2e_overlay_chooser_3_after_401" : "e2e_overlay_chooser_3_after");
    EXPECT_EQ(requestsTo(QStringLiteral("/upload_avatar")), 0);
    endProgram();
  }
}

}  // namespace
