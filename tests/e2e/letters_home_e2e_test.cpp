// The letters home on the real program against the stand-in: a question asked on the home
// ("求笺匣" → "妙计来") shows the waiting state while the stand-in writes the letter, and the
// letter arrives on the home. The wait is read from the stand-in's request log. Coming back to
// the home reads the growth ring's progress once. A question typed and not sent is still there
// after a trip to the ball; one sent is not. The home's guided tour waits for the home when the
// full window comes back on the letters page; the first-run colour choice coming back with it
// stands over that page.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class LettersHomeEndToEnd : public DeskEndToEnd {
protected:
  // The hero card of the home, in the window.
  static constexpr QRect kHero{250, 60, 990, 260};

  // From the trigger mode to the ask mode: the "求笺匣" segment is the left half of the mode
  // strip above the hero card's filled button ("现在给我一封"). Says where the ask body's
  // "妙计来" button is in the window (at the right end of the card, a little above where the
  // trigger button was), or none when the ask body did not come.
  std::optional<QPoint> openAskBody(const Shown& w) {
    std::optional<QPoint> button;
    if (!waitUntil([&] { return (button = mainButton(shot(kHero.translated(w.rect.topLeft())))).has_value(); },
                   10000))
      return std::nullopt;
    click(w.rect.topLeft() + QPoint(kHero.left() + 150, kHero.top() + button->y() - 160));
    if (!waitUntil(
            [&] {
              const auto now = mainButton(shot(kHero.translated(w.rect.topLeft())));
              return !now || *now != *button;
            },
            10000))
      return std::nullopt;
    pause(300);
    return kHero.topLeft() + *button + QPoint(7, -11);
  }
  // How bright a picture is on the whole (0..255): the guided tour dims the window to two fifths
  // of it, all but the hole round the control it shows.
  static double brightness(const QImage& image) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 4)
      for (int x = 0; x < image.width(); x += 4, ++n) sum += qGray(image.pixel(x, y));
    return n ? sum / n : 0;
  }
  static constexpr double kDimmed = 130, kBright = 160;
  // The first-run colour choice's swatches: its teal, blue and violet circles, each some hundreds
  // of pixels.
  static bool choiceShows(const QImage& image) {
    int teal = 0, blue = 0, violet = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        teal += near(p, qRgb(0x45, 0xB5, 0xA3), 12);
        blue += near(p, qRgb(0x3D, 0x6F, 0xA8), 12);
        violet += near(p, qRgb(0x8E, 0x7C, 0xC3), 12);
      }
    return teal > 300 && blue > 300 && violet > 300;
  }
  // How many 64-pixel squares of the colour choice's ground (a window of 1280 x 840 outside the
  // choice's panel) are not the page under it, dimmed as the choice dims it: their mean brightness
  // differs by more than 6 levels from the page's at three quarters.
  static int blocksApartUnderTheChoice(const QImage& frosted, const QImage& page) {
    if (frosted.size() != page.size()) return -1;
    const QRect panel(360, 260, 560, 320);
    int apart = 0;
    for (int by = 0; by + 64 <= page.height(); by += 64)
      for (int bx = 0; bx + 64 <= page.width(); bx += 64) {
        if (panel.intersects(QRect(bx, by, 64, 64))) continue;
        double f = 0, p = 0;
        int n = 0;
        for (int y = by; y < by + 64; y += 2)
          for (int x = bx; x < bx + 64; x += 2, ++n) {
            f += qGray(frosted.pixel(x, y));
            p += qGray(page.pixel(x, y));
          }
        apart += std::abs(f / n - (1 - kChoiceDims) * p / n) > 6;
      }
    return apart;
  }
  static constexpr double kChoiceDims = 0.26;  // the glass dialog's black at this alpha
  static constexpr int kSamePageUnderTheChoice = 8;
  // The question field, above the "妙计来" button at `ask`.
  static QPoint fieldFor(QPoint ask) { return QPoint(kHero.left() + kHero.width() / 2, ask.y() - 60); }
};

// Coming back to the home asks for the growth ring's progress once: from another module, and
// with the full window again after a trip to the ball (which shows the home).
TEST_F(LettersHomeEndToEnd, ReturningHomeAsksForTheGrowthProgressOnce) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QString progress = QStringLiteral("/life_system/dimensions_progress");
  ASSERT_TRUE(waitUntil([&] { return requestsTo(progress) > 0; }, 10000));
  pause(1500);
  ASSERT_EQ(requestsTo(progress), 1);
  int seen = 1;
  for (const char* away : {"diary", "todo"}) {
    SCOPED_TRACE(away);
    openModule(QString::fromLatin1(away));
    EXPECT_EQ(requestsTo(progress), seen);  // nothing while the home is away
    openModule(QStringLiteral("home"));
    pause(1200);
    EXPECT_EQ(requestsTo(progress), seen + 1);
    seen = requestsTo(progress);
  }
  // Note, ball, then the full window again (a second start wakes it).
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kNote, 10000));
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kBall, 10000));
  pause(800);
  EXPECT_EQ(requestsTo(progress), seen);
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  w = waitShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w);
  pause(1500);
  EXPECT_EQ(requestsTo(progress), seen + 1);
  keep(shot(w->rect), "e2e_home_0_returned");
}

TEST_F(LettersHomeEndToEnd, AskOnTheHomeWaitAndTheLetterArrives) {
  // The full window with the keyboard focus, for the question typed on the home.
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  // The stand-in writes the letter after two status polls, without asking back.
  standinPost(
      QStringLiteral("/_standin/tipcase/script"),
      QJsonObject{{QStringLiteral("polls_until_ready"), 2}, {QStringLiteral("questions"), QJsonArray()}});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  pause(800);
  keep(shot(w->rect), "e2e_home_1_home");

  const std::optional<QPoint> ask = openAskBody(*w);
  ASSERT_TRUE(ask) << "no ask body";
  click(w->rect.topLeft() + fieldFor(*ask));
  const QString question = QStringLiteral("How do I keep a reading habit");
  typeText(question);
  keep(shot(w->rect), "e2e_home_2_ask");
  click(w->rect.topLeft() + *ask);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000))
      << "the question was not sent";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/life_system/tipcase/ask"))[0]
                .value(QStringLiteral("question"))
                .toString(),
            question);

  // The waiting state while the stand-in writes: the home polls the request's status.
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask_status")) >= 1; }, 15000));
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_home_3_waiting")));

  // Written after its polls: the home reads the letter that arrived (the stand-in then counts it
  // as opened) and shows it.
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/detail")) >= 1; }, 30000))
      << "the written letter was not read\n"
      << read(requestLog()).toStdString();
  const QJsonObject reply = standinPost(QStringLiteral("/life_system/tipcase/list"),
                                        QJsonObject{{QStringLiteral("moru_id"), moruId},
                                                    {QStringLiteral("status"), QStringLiteral("completed")}});
  const QJsonArray records =
      reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("records")).toArray();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0].toObject().value(QStringLiteral("reflection_question")).toString(), question);
  pause(1500);
  keep(shot(w->rect), "e2e_home_4_arrived");
}

// The service fails the answers to the question asked back: the question shows again with the
// answer the user gave it (an empty field looked as if it were lost). The user adds a few words
// and sends again: the stand-in gets that question's answer once, as it reads now.
TEST_F(LettersHomeEndToEnd, AnAnswerWhoseSendFailedShowsAgainAndIsSentOnce) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QString kAnswer = QStringLiteral("/life_system/tipcase/answer");
  standinPost(QStringLiteral("/_standin/tipcase/script"),
              QJsonObject{{QStringLiteral("polls_until_ready"), 2},
                          {QStringLiteral("questions"),
                           QJsonArray{QJsonObject{{QStringLiteral("question"), QStringLiteral("What did you try")},
                                                  {QStringLiteral("purpose"), QString()}}}}});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  pause(800);
  const std::optional<QPoint> ask = openAskBody(*w);
  ASSERT_TRUE(ask) << "no ask body";
  click(w->rect.topLeft() + fieldFor(*ask));
  typeText(QStringLiteral("How do I keep a reading habit"));
  click(w->rect.topLeft() + *ask);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000));

  // The question asked back, on the letters page: its answer field above the gold "交给笺匣".
  std::optional<QPoint> send;
  ASSERT_TRUE(waitUntil([&] { return (send = glowButton(shot(w->rect))).has_value(); }, 15000))
      << "no question card";
  pause(600);
  send = glowButton(shot(w->rect));
  ASSERT_TRUE(send);
  const QPoint field = w->rect.topLeft() + *send - QPoint(0, 80);
  standinPost(QStringLiteral("/_standin/faults"), QJsonObject{{QStringLiteral("path"), kAnswer},
                                                             {QStringLiteral("status"), 500}});
  click(field);
  typeText(QStringLiteral("Reading at night"));
  click(w->rect.topLeft() + *send);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(kAnswer) == 1; }, 10000)) << "the answer was not sent";
  pause(1200);
  keep(shot(w->rect), "e2e_home_answer_failed");
  click(field);
  keyWith(XK_End, {XK_Control_L});
  typeText(QStringLiteral(" and walking"));
  click(w->rect.topLeft() + *send);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(kAnswer) == 2; }, 10000)) << "the answer was not sent again";
  const QJsonArray answers = fieldsSentTo(kAnswer)[1].value(QStringLiteral("answers")).toArray();
  ASSERT_EQ(answers.size(), 1) << QJsonDocument(answers).toJson().toStdString();
  EXPECT_EQ(answers[0].toObject().value(QStringLiteral("answer")).toString(),
            QStringLiteral("Reading at night and walking"));
}

// The full window is built anew after a trip to the ball: a question typed on the home and not
// sent yet is still there (in the ask mode it was typed in), and "妙计来" sends it whole.
TEST_F(LettersHomeEndToEnd, AQuestionTypedOnTheHomeIsStillThereAfterATripToTheBall) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  pause(800);
  const std::optional<QPoint> ask = openAskBody(*w);
  ASSERT_TRUE(ask) << "no ask body";
  click(w->rect.topLeft() + fieldFor(*ask));
  const QString question = QStringLiteral("Should I take the job closer to home");
  typeText(question);
  pause(300);
  keep(shot(w->rect), "e2e_home_5_typed");

  // Note, ball, then the full window again (a second start wakes it).
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kNote, 10000));
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kBall, 10000));
  pause(800);
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  w = waitShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w);
  pause(1500);
  keep(shot(w->rect), "e2e_home_6_back_from_the_ball");
  click(w->rect.topLeft() + *ask);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000))
      << "no question was sent after the trip: the home forgot it";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/life_system/tipcase/ask"))[0]
                .value(QStringLiteral("question"))
                .toString(),
            question);
}

// The home's question is kept whichever module was shown last: typed on the home, then the diary
// opened and the window closed to the ball twice (each next window opens on the diary, with the
// home built under it and not shown), the question is still there and "妙计来" sends it.
TEST_F(LettersHomeEndToEnd, AQuestionTypedOnTheHomeIsKeptWhenAnotherModuleWasShownLast) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  pause(800);
  const std::optional<QPoint> ask = openAskBody(*w);
  ASSERT_TRUE(ask) << "no ask body";
  click(w->rect.topLeft() + fieldFor(*ask));
  const QString question = QStringLiteral("Should I move to the coast");
  typeText(question);
  pause(300);
  // The diary, by the side column's "快速跳转" (Ctrl+K would stay in the question's editor).
  click(w->rect.topLeft() + QPoint(110, 79));
  pause(500);
  typeText(QStringLiteral("diary"));
  pause(200);
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > 0; }, 10000))
      << "the diary did not open";
  pause(1000);
  for (int trip = 0; trip < 2; ++trip) {
    SCOPED_TRACE(trip);
    keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
    ASSERT_TRUE(waitShown(desk.get(), kNote, 10000));
    keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
    ASSERT_TRUE(waitShown(desk.get(), kBall, 10000));
    pause(800);
    second = launch();
    ASSERT_TRUE(second->waitForFinished(15000));
    w = waitShown(desk.get(), kFull, 10000);
    ASSERT_TRUE(w);
    pause(1500);
  }
  openModule(QStringLiteral("home"));
  pause(1500);
  keep(shot(w->rect), "e2e_home_9_back_from_the_diary");
  click(w->rect.topLeft() + *ask);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000))
      << "no question was sent: the home forgot it";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/life_system/tipcase/ask"))[0]
                .value(QStringLiteral("question"))
                .toString(),
            question);
}

// A question the service has taken is not a draft: after a trip to the note and back the field
// is empty (what is typed there now is sent alone), and the first question went out once.
TEST_F(LettersHomeEndToEnd, ASentQuestionDoesNotComeBackAfterATripToTheNote) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  // The letter is written after one status poll and opens over the home; the ask body is back
  // under it, as it is once an ask has ended.
  standinPost(
      QStringLiteral("/_standin/tipcase/script"),
      QJsonObject{{QStringLiteral("polls_until_ready"), 1}, {QStringLiteral("questions"), QJsonArray()}});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  pause(800);
  const std::optional<QPoint> ask = openAskBody(*w);
  ASSERT_TRUE(ask) << "no ask body";
  click(w->rect.topLeft() + fieldFor(*ask));
  const QString question = QStringLiteral("Should I take the job closer to home");
  typeText(question);
  click(w->rect.topLeft() + *ask);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000))
      << "the question was not sent";
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/detail")) >= 1; }, 30000))
      << "the written letter was not opened";
  pause(1000);

  // Note, ball, then the full window again (a second start wakes it).
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kNote, 10000));
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kBall, 10000));
  pause(800);
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  w = waitShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w);
  pause(1500);
  keep(shot(w->rect), "e2e_home_7_back_after_asking");
  // The field is empty: a new question typed there goes out alone.
  click(w->rect.topLeft() + fieldFor(*ask));
  const QString next = QStringLiteral("Is it too late to learn the piano");
  typeText(next);
  click(w->rect.topLeft() + *ask);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 2; }, 10000))
      << "the new question was not sent";
  const auto asked = fieldsSentTo(QStringLiteral("/life_system/tipcase/ask"));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].value(QStringLiteral("question")).toString(), question);
  EXPECT_EQ(asked[1].value(QStringLiteral("question")).toString(), next)
      << "the question sent before the trip came back into the field";
}

// The guided tour belongs to the home, whose controls it points at. Started over the home, it
// stays there: when the full window comes back through Ctrl+Alt+J (from the ball) on the letters
// page, that page shows as it is, not dimmed under marks that point at nothing; the tour is
// back, at its step, once the home is shown.
TEST_F(LettersHomeEndToEnd, TheToursMarksWaitForTheHomeWhenTheLettersPageComesFirst) {
  std::optional<Shown> w = startFocused(QJsonObject{{QStringLiteral("desktop_guide_done"), false}});
  ASSERT_TRUE(w);
  double seen = 0;
  ASSERT_TRUE(waitUntil([&] { return (seen = brightness(shot(w->rect))) < kDimmed; }, 10000))
      << "no tour over the home (brightness " << seen << ")";
  keep(shot(w->rect), "e2e_tour_1_home");

  // Ctrl+Alt+Q to the note, again to the ball; Ctrl+Alt+J from the ball: the letters page.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kNote, 10000)) << describe(windowsOf(desk->processId()));
  pause(600);
  std::string failure;
  w = fullWindowFromTheNoteByTheBall(desk.get(), &failure);
  ASSERT_TRUE(w) << failure;
  // The page as it is, and still so a moment later (the tour, were it there, would have been
  // over it since the window's first frame).
  EXPECT_TRUE(waitUntil([&] { return (seen = brightness(shot(w->rect))) > kBright; }, 5000))
      << "the home's tour dims the letters page (brightness " << seen << ")";
  pause(1000);
  const QImage letters = keep(shot(w->rect), "e2e_tour_2_letters_page");
  EXPECT_GT(brightness(letters), kBright) << "the home's tour came over the letters page";

  // The home again (Ctrl+K): the tour is back over it.
  openModule(QStringLiteral("home"));
  EXPECT_TRUE(waitUntil([&] { return (seen = brightness(shot(w->rect))) < kDimmed; }, 5000))
      << "the tour did not come back with the home (brightness " << seen << ")";
  keep(shot(w->rect), "e2e_tour_3_home_again");
}

// The first-run colour choice is the full window's: Ctrl+Alt+Q while it is open shows the note
// as it always is (the choice stood over the small note window), and the choice comes back, as
// it was, when the full window does (here through the ball and Ctrl+Alt+J).
TEST_F(LettersHomeEndToEnd, TheFirstRunColourChoiceStaysWithTheFullWindow) {
  std::optional<Shown> w = startFocused(QJsonObject{{QStringLiteral("desktop_appearance_chosen"), false}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return choiceShows(shot(w->rect)); }, 10000)) << "no colour choice";
  keep(shot(w->rect), "e2e_choice_1_full");

  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  std::optional<Shown> note = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(note && note->rect.size() == kNote) << describe(windowsOf(desk->processId()));
  pause(1000);
  EXPECT_FALSE(choiceShows(keep(shot(note->rect), "e2e_choice_2_note"))) << "the colour choice is over the note";

  std::string failure;
  w = fullWindowFromTheNoteByTheBall(desk.get(), &failure);
  ASSERT_TRUE(w) << failure;
  EXPECT_TRUE(waitUntil([&] { return choiceShows(shot(w->rect)); }, 5000))
      << "the colour choice did not come back with the full window";
  keep(shot(w->rect), "e2e_choice_3_full_again");
}

// The first-run colour choice coming back over a full window brought by Ctrl+Alt+J: the letters
// page opens behind it, and the choice's dimmed, frosted ground is that page, the one the user
// finds when the choice is closed (it was the home, the page the window first showed, until then).
TEST_F(LettersHomeEndToEnd, TheLettersPageOpensBehindTheColourChoice) {
  std::optional<Shown> w = startFocused(QJsonObject{{QStringLiteral("desktop_appearance_chosen"), false}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return choiceShows(shot(w->rect)); }, 10000)) << "no colour choice";
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kNote, 10000)) << describe(windowsOf(desk->processId()));
  pause(600);
  std::string failure;
  w = fullWindowFromTheNoteByTheBall(desk.get(), &failure);
  ASSERT_TRUE(w) << failure;
  ASSERT_TRUE(waitUntil([&] { return choiceShows(shot(w->rect)); }, 5000)) << "the colour choice did not come back";
  // The letters page is asked for once the window is up, and fades in (under half a second).
  pause(1500);
  const QImage frosted = keep(shot(w->rect), "e2e_choice_behind_1_frosted");

  // "就它了", at the right of the choice's two buttons.
  click(w->rect.topLeft() + QPoint(697, 512));
  ASSERT_TRUE(waitUntil([&] { return !choiceShows(shot(w->rect)); }, 5000)) << "the colour choice did not close";
  pause(1000);
  const QImage page = keep(shot(w->rect), "e2e_choice_behind_2_page");
  const int apart = blocksApartUnderTheChoice(frosted, page);
  EXPECT_LE(apart, kSamePageUnderTheChoice)
      << apart << " squares of the choice's ground differ from the page found when it closed";
}

}  // namespace
