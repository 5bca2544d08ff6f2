// A dialog belongs to the page that opened it, on the real program: a letter's feedback dialog
// is open when the full window is closed to the ball. The ball shows the ball, not the dialog's
// card, and a click on it and Escape afterwards go on as usual (the letter page's own coroutine
// once resumed into the freed page there and the program died); nothing is submitted.
#include <QClipboard>
#include <QGuiApplication>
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

// "感知设置" on the home page, its "重点观察", and the interval chip of the one watched program
// (screenshots taken every 10 minutes) in that list.
const QPoint kAwareness(1169, 432);
const QPoint kWatchList(632, 378);
const QPoint kIntervalChip(611, 424);

// 感知设置 → 重点观察 → the interval chip's menu is open when the service refuses the session.
// The menu grabs the keyboard and the pointer, so nothing typed or clicked reaches the program
// meanwhile: copied texts do (the clipboard watch), and their batch, sent in the background,
// is answered 401. The session's end closes the dialog, and the menu goes with it; the program
// goes on. The menu ran a loop of its own on the stack of the chip's click; the dialog, deleted
// inside it, freed the menu a second time ("double free or corruption").
TEST_F(OverlaysEndToEnd, TheWatchIntervalMenuGoesWithTheSession) {
  const QString watched = QStringLiteral(R"([{"p":"notes.exe","n":"Notes","t":true,"s":true,"i":10}])");
  std::optional<Shown> w = startSignedIn(QJsonObject{{QStringLiteral("desktop_context_watch"), true},
                                                     {QStringLiteral("desktop_clipboard_watch"), true},
                                                     {QStringLiteral("desktop_silent_settle"), true},
                                                     {QStringLiteral("desktop_watch_apps@") + moruId, watched}});
  ASSERT_TRUE(w) << "no window";
  const QPoint page = w->rect.topLeft();
  pause(1000);
  click(page + kAwareness);
  pause(1200);
  click(page + kWatchList);
  pause(1200);
  keep(shot(w->rect), "e2e_overlay_interval_1_list");
  click(page + kIntervalChip);
  // The menu, a window of its own.
  auto menu = [&] {
    std::optional<Shown> found;
    for (const Shown& s : windowsOf(desk->processId()))
      if (s.window != w->window && s.rect.width() < 400 && drawn(shot(s.rect))) found = s;
    return found;
  };
  std::optional<Shown> open;
  ASSERT_TRUE(waitUntil([&] { return (open = menu()).has_value(); }, 10000)) << "no interval menu";
  pause(300);
  keep(shot(w->rect.united(open->rect)), "e2e_overlay_interval_2_menu");

  expireSession();
  const QString submit = QStringLiteral("/diary_v2/submit");
  for (int i = 1; i <= 6; ++i) {
    int reads = 0;
    const QString text = QStringLiteral("Copied while the menu was open, line %1 of the notes").arg(i);
    QGuiApplication::clipboard()->setMimeData(new ReadCountedText(text, &reads));
    ASSERT_TRUE(waitUntil([&] { return reads > 0; }, 10000)) << "the program never read: " << text.toStdString();
    pause(300);
  }
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const QJsonObject& r : repliesTo(submit))
          if (r.value(QStringLiteral("code")).toInt() == 401) return true;
        return false;
      },
      15000))
      << "no refused request; batches sent: " << requestsTo(submit) << programLogs();
  EXPECT_TRUE(waitUntil([&] { return !menu(); }, 10000)) << "the menu stayed";
  pause(1500);
  ASSERT_EQ(desk->state(), QProcess::Running) << processReport(desk.get()) << programLogs();
  keep(shot(QRect(0, 0, 1920, 1080)), "e2e_overlay_interval_3_after_401");
  // Nothing was chosen: the stored interval is the one seeded.
  EXPECT_TRUE(storedPreferences().value(QStringLiteral("desktop_watch_apps@") + moruId).toString().contains(
      QStringLiteral("\"i\":10")));
}

}  // namespace
