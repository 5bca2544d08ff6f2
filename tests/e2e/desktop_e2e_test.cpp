// The program as a user meets it: the real halvo_desk with the real app module on a private Xvfb
// display, against the local stand-in of the service, driven by real input (XTest): first start →
// consent → sign-in with the stand-in's demo account → shell; Ctrl+Alt+Q turns it into the note
// window; a second start wakes the first (full window again); closing the note window quits;
// the next start is signed in at once; after the service ended the session, the next start
// returns to the sign-in gate; mode requests that come close together end in the last one; a
// termination signal saves the copied texts waiting in the settle batch before the program ends. What
// the root shows is read from the start-up trace of the crash log; each step is kept as a
// screenshot under the build tree and checked for drawn content.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

using DesktopEndToEnd = DeskEndToEnd;

TEST_F(DesktopEndToEnd, FirstStartConsentSignInShellWakeRestartAndSessionEnd) {
  // First start: the consent page.
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(
      waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=false loggedIn=false")); }, 10000));
  std::optional<QPoint> agree;
  ASSERT_TRUE(waitUntil([&] { return (agree = mainButton(shot(w->rect))).has_value(); }, 10000));
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_1_consent")));

  // Agree: the sign-in gate.
  click(w->rect.topLeft() + *agree);
  ASSERT_TRUE(
      waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=false")); }, 10000));
  // Sign in with the stand-in's account: account field, password field, Return.
  signInOnGate(*w, "e2e_2_gate");
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000))
      << traces().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(requestsTo(QStringLiteral("/login")), 1);
  pause(400);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_3_shell")));

  // Ctrl+Alt+Q: the note window.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote) << "no note window";
  keep(shot(w->rect), "e2e_4_note");

  // A second start wakes the first, which comes back as the full window, and ends itself.
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  EXPECT_EQ(second->exitCode(), 0);
  w = waitShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w && w->rect.size() == kFull) << "the first program did not wake";
  keep(shot(w->rect), "e2e_5_woken");

  // Back to the note window, whose close request quits the program.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote);
  requestClose(w->window);
  ASSERT_TRUE(desk->waitForFinished(15000)) << "the program did not quit";
  EXPECT_EQ(desk->exitCode(), 0);

  // The next start is signed in at once: no consent, no gate, no new sign-in.
  qsizetype mark = read(crashLog()).size();
  desk = launch();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return !traces(mark).isEmpty(); }, 10000));
  EXPECT_TRUE(traces(mark).first().startsWith(QStringLiteral("agreed=true loggedIn=true")))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  pause(400);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_6_restarted")));
  EXPECT_EQ(requestsTo(QStringLiteral("/login")), 1);
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote);
  requestClose(w->window);
  ASSERT_TRUE(desk->waitForFinished(15000));

  // The service ends the session: the next start finds it expired and returns to the gate.
  expireSession();
  mark = read(crashLog()).size();
  desk = launch();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  ASSERT_TRUE(
      waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=false"), mark); }, 15000))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  // (The first-run appearance picker that the shell scheduled may lie over the gate by now.)
  pause(400);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_7_gate_again")));
}

// A log-out ends the program with a termination signal: the texts copied since the last save,
// still waiting in the settle batch, are saved before it ends.
TEST_F(DesktopEndToEnd, TerminationSavesTheCopiedTextsWaitingInTheBatch) {
  std::optional<Shown> w = startSignedIn(QJsonObject{{QStringLiteral("desktop_clipboard_watch"), true},
                                                     {QStringLiteral("desktop_silent_settle"), true}});
  ASSERT_TRUE(w);
  const QStringList texts{QStringLiteral("Notes from the planning call about the spring garden"),
                          QStringLiteral("Remember to water the tomatoes before the weekend trip"),
                          QStringLiteral("The library closes early on Friday so return the books")};
  for (const QString& text : texts) {
    int reads = 0;
    QGuiApplication::clipboard()->setMimeData(new ReadCountedText(text, &reads));
    ASSERT_TRUE(waitUntil([&] { return reads > 0; }, 10000)) << "the program never read: " << text.toStdString();
    pause(300);
  }
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/submit")), 0);  // fewer than a batch: waiting

  desk->terminate();  // SIGTERM
  ASSERT_TRUE(desk->waitForFinished(15000)) << processReport(desk.get());
  EXPECT_EQ(desk->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(desk->exitCode(), 0);
  const std::vector<QJsonObject> saved = fieldsSentTo(QStringLiteral("/diary_v2/submit"));
  ASSERT_EQ(saved.size(), 1u) << programLogs();
  const QString content = saved[0].value(QStringLiteral("content")).toString();
  for (const QString& text : texts) EXPECT_TRUE(content.contains(text)) << content.toStdString();
  EXPECT_EQ(saved[0].value(QStringLiteral("moru_id")).toString(), moruId);
}

TEST_F(DesktopEndToEnd, ModeRequestsCloseTogetherEndInTheLastOne) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  pause(600);
  // Whether the window ends at `size`: it reaches it and keeps it for 1.5 s (a request that was
  // already running when the last one came may show its mode on the way).
  auto staysAt = [&](QSize size) {
    QElapsedTimer since;
    return waitUntil(
        [&] {
          const std::optional<Shown> now = window(desk.get());
          if (!now || now->rect.size() != size) {
            since.invalidate();
          } else if (!since.isValid()) {
            since.start();
          }
          return since.isValid() && since.elapsed() >= 1500;
        },
        15000);
  };

  // Ctrl+Alt+Q three times, 30 ms apart: note, ball, note.
  for (int i = 0; i < 3; ++i) keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  EXPECT_TRUE(staysAt(kNote)) << describe(windowsOf(desk->processId()));
  keep(shot(window(desk.get())->rect), "e2e_modes_1_note");

  // From the ball: open (Ctrl+Alt+J), the note (Ctrl+Alt+Q), open again, 100 ms apart. (All
  // through the hotkeys: a close request reaches the program by another road and may overtake
  // a key pressed before it.)
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(staysAt(kBall)) << describe(windowsOf(desk->processId()));
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  pause(70);
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  pause(70);
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  EXPECT_TRUE(staysAt(kFull)) << describe(windowsOf(desk->processId())) << "\n" << processReport(desk.get());
  keep(shot(w->rect), "e2e_modes_2_full");
}

TEST_F(DesktopEndToEnd, AskForALetterWithCtrlAltJ) {
  seedSignedIn();
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(waitUntil([&] { return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true")); }, 15000));
  // The stand-in asks one clarifying question and keeps the letter unwritten until told.
  standinPost(
      QStringLiteral("/_standin/tipcase/script"),
      QJsonObject{{QStringLiteral("polls_until_ready"), 1000},
                  {QStringLiteral("questions"),
                   QJsonArray{QJsonObject{{QStringLiteral("question"), QStringLiteral("Since when?")}}}}});
  pause(600);

  // Ctrl+Alt+J: the letter page in the window's content (right of the side navigation).
  keyWith(XK_j, {XK_Control_L, XK_Alt_L});
  const QRect content = w->rect.adjusted(220, 0, 0, 0);
  std::optional<QPoint> pouch;
  ASSERT_TRUE(waitUntil([&] { return (pouch = redSeal(shot(content))).has_value(); }, 15000))
      << "no letter page";
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  keep(shot(w->rect), "e2e_letter_1_page");

  // The pouch opens the ask card; the question goes into its field, above its button.
  click(content.topLeft() + *pouch);
  std::optional<QPoint> button;
  std::vector<QPoint> field;
  auto findCard = [&] {
    const QImage image = shot(content);
    button = glowButton(image);
    if (button) field = fieldsAbove(image, *button);
    return button && !field.empty();
  };
  ASSERT_TRUE(waitUntil(findCard, 10000)) << "no ask card";
  click(content.topLeft() + field[0]);
  typeText(QStringLiteral("How do I stop putting things off"));
  keep(shot(w->rect), "e2e_letter_2_ask");
  click(content.topLeft() + *button);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/ask")) == 1; }, 10000));

  // Its clarifying question: an answer, then "交给笺匣".
  const QPoint askButton = *button;
  ASSERT_TRUE(waitUntil([&] { return findCard() && *button != askButton; }, 10000)) << "no question card";
  click(content.topLeft() + field[0]);
  typeText(QStringLiteral("Since the spring"));
  keep(shot(w->rect), "e2e_letter_3_question");
  click(content.topLeft() + *button);
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/answer")) == 1; }, 10000));

  // The waiting view while the letter is written: the page polls its detail.
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/detail")) >= 1; }, 15000));
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_letter_4_waiting")));

  // The stand-in writes it at the next poll; the page lists it and opens it from its card.
  standinPost(QStringLiteral("/_standin/tipcase/advance"), {});
  const int lists = requestsTo(QStringLiteral("/life_system/tipcase/list"));
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > lists; }, 15000))
      << "the written letter was not listed";
  std::vector<QPoint> cards;
  // The hero, the note that it is written, and the letter's own card below them.
  ASSERT_TRUE(waitUntil([&] { return (cards = whiteCards(shot(content), 460)).size() >= 3; }, 10000));
  keep(shot(w->rect), "e2e_letter_5_written");
  click(content.topLeft() + cards.back());

  // The reading page: it reads the letter, which the stand-in then counts as opened.
  auto opened = [&] {
    const QJsonObject reply =
        standinPost(QStringLiteral("/life_system/tipcase/list"),
                    QJsonObject{{QStringLiteral("moru_id"), moruId},
                                {QStringLiteral("status"), QStringLiteral("completed")}});
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("records")).toArray().size() ==
           1;
  };
  ASSERT_TRUE(waitUntil(opened, 15000)) << "the letter was not read";
  pause(800);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_letter_6_reading")));
}

// In the dark theme the frosted side navigation blurs what lies below it: the window's own
// background must be the theme's dark page, not the toolkit's light grey default, which showed
// as a light smear down the navigation.
TEST_F(DesktopEndToEnd, TheDarkSideNavigationShowsNoLightSmear) {
  const QJsonObject look{{QStringLiteral("mode"), QStringLiteral("dark")}, {QStringLiteral("darkMode"), true}};
  std::optional<Shown> w = startSignedIn(QJsonObject{
      {QStringLiteral("diary_appearance"), QString::fromUtf8(QJsonDocument(look).toJson(QJsonDocument::Compact))}});
  ASSERT_TRUE(w);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) > 0; }, 10000));
  pause(1500);
  const QImage image = keep(shot(w->rect), "e2e_dark_shell");
  // The navigation's empty stretch between its last row and the awareness card.
  const QRect empty(14, 420, 180, 220);
  int light = 0;
  for (int y = empty.top(); y <= empty.bottom(); ++y)
    for (int x = empty.left(); x <= empty.right(); ++x)
      if (qGray(image.pixel(x, y)) > 70) ++light;
  EXPECT_EQ(light, 0) << "light pixels in the dark navigation";
}

}  // namespace
