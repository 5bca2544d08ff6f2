// Drift bottles on the real program against the stand-in, with two accounts on one desk: the
// demo account throws a bottle with two options from the square's add button; the program is
// ended and started again signed in as a second account (registered on the stand-in with the
// code from its outbox), which finds the bottle on the square and votes with an opinion; then
// the author, signed in again, opens the bottle, sees the vote, the opinion and the owner's menu,
// and asks for the summary of the opinions. What was sent and counted is read from the
// stand-in's request log and its data; what the pages show from screenshots of the fixed
// 1280 × 840 window.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class DriftEndToEnd : public DeskEndToEnd {
protected:
  // Starts the program signed in as `user`, with the keyboard focus, and opens the square.
  std::optional<Shown> openSquareAs(const QString& user, const char* name) {
    endProgram();
    moruId = user;
    std::optional<Shown> w = startFocused();
    if (!w) return w;
    const int lists = requestsTo(QStringLiteral("/drift/list"));
    openModule(QStringLiteral("drift"));
    EXPECT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/drift/list")) > lists; }, 10000))
        << "the square did not load";
    pause(800);
    keep(shot(w->rect), name);
    return w;
  }

  // Taps the square's first bottle and waits for its page to have loaded the opinions.
  void openFirstBottle(const Shown& w, const char* name) {
    const int opinions = requestsTo(QStringLiteral("/drift/opinions"));
    click(w.rect.topLeft() + kFirstCard);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/drift/opinions")) > opinions; }, 10000))
        << "the bottle page did not load";
    pause(800);
    keep(shot(w.rect), name);
  }

  // Taps `at` and waits for the first request to `path`; answers what it sent (empty when none).
  QJsonObject tapSending(const Shown& w, QPoint at, const QString& path) {
    click(w.rect.topLeft() + at);
    EXPECT_TRUE(waitUntil([&] { return requestsTo(path) > 0; }, 10000))
        << path.toStdString() << " was not sent";
    const std::vector<QJsonObject> sent = fieldsSentTo(path);
    return sent.empty() ? QJsonObject() : sent.front();
  }

  void typeInto(const Shown& w, QPoint at, const QString& text) {
    click(w.rect.topLeft() + at);
    pause(200);
    typeText(text);
  }

  // The bottle as the stand-in holds it, asked as `user`.
  QJsonObject bottle(const QString& user, const QString& bottleId) {
    return standinPost(QStringLiteral("/drift/detail"), QJsonObject{{QStringLiteral("moru_id"), user},
                                                                    {QStringLiteral("bottle_id"), bottleId}})
        .value(QStringLiteral("data"))
        .toObject();
  }

  // Whether most of the option bar's row at `y` is filled with the theme colour.
  static bool barFilled(const QImage& image, int y) {
    int gold = 0;
    for (int x = kBarLeft; x < kBarRight; x += 8)
      if (near(image.pixel(x, y), kTheme, 40)) ++gold;
    return gold > (kBarRight - kBarLeft) / 8 * 9 / 10;
  }

  // A pixel of the menu's red "删除": red well above green and blue, in whatever shade the sheet
  // reads it in (the kit's red is moved toward black or white as far as the sheet needs).
  static bool reddish(QRgb p) { return qRed(p) >= qGreen(p) + 60 && qRed(p) >= qBlue(p) + 60; }

  // Where the pages put their controls in the full window (1280 × 840).
  static inline const QPoint kAddButton{1143, 712};
  static inline const QPoint kTitleField{742, 181};
  static inline const QPoint kDescriptionField{742, 313};
  static inline const QPoint kWorkChip{339, 409};
  static inline const QPoint kOptionFields[2] = {{742, 500}, {742, 552}};
  static inline const QPoint kThrowButton{742, 698};
  static inline const QPoint kFirstCard{742, 316};
  static inline const QPoint kSecondOption{742, 442};
  static inline const QPoint kOpinionField{640, 713};
  static inline const QPoint kConfirmVote{640, 793};
  static inline const QPoint kMenuButton{1136, 48};
  static inline const QPoint kSummaryEntry{47, 716};
  static inline const QPoint kConfirmSummary{749, 462};
  static constexpr int kBarLeft = 335, kBarRight = 1150, kFirstBarY = 367, kSecondBarY = 464;
  // The desktop's first theme colour, which fills the result bars.
  static constexpr QRgb kTheme = qRgb(0xD9, 0xA4, 0x41);
};

TEST_F(DriftEndToEnd, ABottleThrownByOneAccountIsVotedOnByAnotherAndItsAuthorSeesTheResult) {
  const QString author = moruId;
  const QString voter = registerAccount(QStringLiteral("voter@halvo.local"), QStringLiteral("voter12345"));
  ASSERT_FALSE(voter.isEmpty());

  // The author throws a bottle: title, description, the category "工作", two options, "投放".
  std::optional<Shown> w = openSquareAs(author, "e2e_drift_1_square");
  ASSERT_TRUE(w);
  const int categories = requestsTo(QStringLiteral("/drift/categories"));
  click(w->rect.topLeft() + kAddButton);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/drift/categories")) > categories; }, 10000))
      << "the publish form did not open";
  pause(800);
  typeInto(*w, kTitleField, QStringLiteral("Switch jobs before the new year"));
  typeInto(*w, kDescriptionField, QStringLiteral("An offer in hand and a team I like here."));
  click(w->rect.topLeft() + kWorkChip);
  typeInto(*w, kOptionFields[0], QStringLiteral("Stay"));
  typeInto(*w, kOptionFields[1], QStringLiteral("Leave"));
  pause(300);
  keep(shot(w->rect), "e2e_drift_2_form");
  const int lists = requestsTo(QStringLiteral("/drift/list"));
  const QJsonObject thrown = tapSending(*w, kThrowButton, QStringLiteral("/drift/publish"));
  ASSERT_FALSE(thrown.isEmpty());
  EXPECT_EQ(thrown.value(QStringLiteral("moru_id")).toString(), author);
  EXPECT_EQ(thrown.value(QStringLiteral("title")).toString(),
            QStringLiteral("Switch jobs before the new year"));
  EXPECT_EQ(thrown.value(QStringLiteral("category")).toString(), QStringLiteral("work"));
  EXPECT_EQ(thrown.value(QStringLiteral("options")).toArray(),
            (QJsonArray{QStringLiteral("Stay"), QStringLiteral("Leave")}));
  EXPECT_EQ(thrown.value(QStringLiteral("ai_options")).toBool(true), false);
  // The form closes and the square loads again with the bottle on it.
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/drift/list")) > lists; }, 10000));
  pause(800);
  keep(shot(w->rect), "e2e_drift_3_thrown");

  const QJsonArray mine = standinPost(QStringLiteral("/drift/mine"),
                                      QJsonObject{{QStringLiteral("moru_id"), author},
                                                  {QStringLiteral("type"), QStringLiteral("published")}})
                              .value(QStringLiteral("data"))
                              .toObject()
                              .value(QStringLiteral("list"))
                              .toArray();
  ASSERT_EQ(mine.size(), 1);
  const QString bottleId = mine.at(0).toObject().value(QStringLiteral("bottle_id")).toVariant().toString();
  const QJsonArray options = mine.at(0).toObject().value(QStringLiteral("options")).toArray();
  ASSERT_EQ(options.size(), 2);
  const QString leaveId = options.at(1).toObject().value(QStringLiteral("option_id")).toVariant().toString();

  // The second account finds it on the square and votes "Leave" with an opinion.
  w = openSquareAs(voter, "e2e_drift_4_voters_square");
  ASSERT_TRUE(w);
  openFirstBottle(*w, "e2e_drift_5_voters_bottle");
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/drift/detail")).back().value(QStringLiteral("moru_id")).toString(),
            voter);
  click(w->rect.topLeft() + kSecondOption);
  pause(900);  // the vote sheet rises
  typeInto(*w, kOpinionField, QStringLiteral("Take it and learn something new"));
  pause(200);
  keep(shot(w->rect), "e2e_drift_6_vote_sheet");
  const int opinions = requestsTo(QStringLiteral("/drift/opinions"));
  const QJsonObject vote = tapSending(*w, kConfirmVote, QStringLiteral("/drift/vote"));
  ASSERT_FALSE(vote.isEmpty());
  EXPECT_EQ(vote.value(QStringLiteral("moru_id")).toString(), voter);
  EXPECT_EQ(vote.value(QStringLiteral("bottle_id")).toVariant().toString(), bottleId);
  EXPECT_EQ(vote.value(QStringLiteral("option_id")).toVariant().toString(), leaveId);
  EXPECT_EQ(vote.value(QStringLiteral("opinion")).toString(),
            QStringLiteral("Take it and learn something new"));
  // The page loads the bottle and its opinions again after the vote.
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/drift/opinions")) > opinions; }, 10000));
  pause(800);
  EXPECT_TRUE(barFilled(keep(shot(w->rect), "e2e_drift_7_voted"), kSecondBarY));

  // The stand-in counted one vote, for "Leave", and keeps the opinion.
  const QJsonObject counted = bottle(author, bottleId);
  EXPECT_EQ(counted.value(QStringLiteral("total_votes")).toInt(), 1);
  const QJsonArray results = counted.value(QStringLiteral("options")).toArray();
  ASSERT_EQ(results.size(), 2);
  EXPECT_EQ(results.at(0).toObject().value(QStringLiteral("vote_count")).toInt(), 0);
  EXPECT_EQ(results.at(1).toObject().value(QStringLiteral("vote_count")).toInt(), 1);
  EXPECT_EQ(counted.value(QStringLiteral("opinion_count")).toInt(), 1);

  // The author opens the bottle: all of the result bar of "Leave" is filled, none of "Stay"'s,
  // and the menu offers the owner's entries (the red "删除" among them).
  w = openSquareAs(author, "e2e_drift_8_authors_square");
  ASSERT_TRUE(w);
  openFirstBottle(*w, "e2e_drift_9_authors_bottle");
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/drift/detail")).back().value(QStringLiteral("moru_id")).toString(),
            author);
  const QImage seen = shot(w->rect);
  EXPECT_TRUE(barFilled(seen, kSecondBarY));
  EXPECT_FALSE(barFilled(seen, kFirstBarY));
  click(w->rect.topLeft() + kMenuButton);
  EXPECT_TRUE(waitUntil(
      [&] {
        const QImage bottom = shot(QRect(w->rect.topLeft() + QPoint(0, 760), QSize(240, 80)));
        int red = 0;
        for (int y = 0; y < bottom.height(); ++y)
          for (int x = 0; x < bottom.width(); ++x)
            if (reddish(bottom.pixel(x, y))) ++red;
        return red >= 20;
      },
      5000))
      << "the author's menu shows no \"删除\"";
  pause(600);  // the sheet settles
  keep(shot(w->rect), "e2e_drift_10_authors_menu");

  // "AI 沉淀", confirmed, asks the service to sum up the opinions and shows the summary.
  click(w->rect.topLeft() + kSummaryEntry);
  pause(900);  // the confirmation scales in
  keep(shot(w->rect), "e2e_drift_11_summary_confirm");
  const QJsonObject summary = tapSending(*w, kConfirmSummary, QStringLiteral("/drift/sediment"));
  EXPECT_EQ(summary.value(QStringLiteral("bottle_id")).toVariant().toString(), bottleId);
  pause(1200);
  keep(shot(w->rect), "e2e_drift_12_summary");
}

}  // namespace
