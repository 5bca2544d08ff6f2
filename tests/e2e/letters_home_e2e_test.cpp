// The letters home on the real program against the stand-in: a question asked on the home
// ("求笺匣" → "妙计来") shows the waiting state while the stand-in writes the letter, and the
// letter arrives on the home. The wait is read from the stand-in's request log.
#include <QJsonArray>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

using LettersHomeEndToEnd = DeskEndToEnd;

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

  // The hero card's filled button ("现在给我一封" in the trigger mode); the "求笺匣" segment is
  // the left half of the mode strip above it.
  const QRect hero(250, 60, 990, 260);
  std::optional<QPoint> button;
  ASSERT_TRUE(waitUntil(
      [&] { return (button = mainButton(shot(hero.translated(w->rect.topLeft())))).has_value(); }, 10000));
  const QPoint askSegment(hero.left() + 150, hero.top() + button->y() - 160);
  click(w->rect.topLeft() + askSegment);

  // The ask body in its place: its field, and its "妙计来" button at the right end of the card
  // a little above where the trigger button was.
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto now = mainButton(shot(hero.translated(w->rect.topLeft())));
        return !now || *now != *button;
      },
      10000))
      << "no ask body";
  pause(300);
  const std::optional<QPoint> ask = hero.topLeft() + *button + QPoint(7, -11);
  click(w->rect.topLeft() + QPoint(hero.left() + hero.width() / 2, ask->y() - 60));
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

}  // namespace
