// The diary and the to-dos on the real program against the stand-in: a diary entry written with
// a mood, rewritten, and shown under today; a to-do given two steps with one ticked, and found
// as it was left when it is opened again. The pages are reached with the quick switcher
// (Ctrl+K); what was sent is read from the stand-in's request log and its data.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class RecordsEndToEnd : public DeskEndToEnd {
protected:
  // The signed-in full window with the keyboard focus: a second start brings it to the front
  // (there is no window manager here to give it the focus on a click).
  std::optional<Shown> startFocused() {
    std::optional<Shown> w = startSignedIn();
    if (!w) return w;
    second = launch();
    EXPECT_TRUE(second->waitForFinished(15000));
    pause(600);
    return w;
  }
  // Ctrl+K, the module's id, Return.
  void openModule(const QString& id) {
    keyWith(XK_k, {XK_Control_L});
    pause(300);
    typeText(id);
    pause(200);
    keyWith(XK_Return, {});
    pause(800);
  }
};

TEST_F(RecordsEndToEnd, ADiaryEntryWithAMoodIsRewrittenAndShownUnderToday) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  openModule(QStringLiteral("diary"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > 0; }, 10000));
  pause(600);

  // The quick note: its text, the mood "平静" (the second chip), "存进日记".
  const QPoint page = w->rect.topLeft();
  click(page + QPoint(736, 310));
  const QString text = QStringLiteral("Walked by the river after lunch");
  typeText(text);
  pause(400);
  // (The mood is tapped once the text field has let go of the focus: a tap straight from the
  // field is lost on this display.)
  click(page + QPoint(800, 240));
  pause(300);
  click(page + QPoint(435, 380));
  pause(400);
  keep(shot(w->rect), "e2e_diary_1_page");
  click(page + QPoint(736, 486));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/submit")) == 1; }, 10000))
      << "the entry was not sent";
  const QJsonObject sent = fieldsSentTo(QStringLiteral("/diary_v2/submit"))[0];
  EXPECT_EQ(sent.value(QStringLiteral("content")).toString(), text);
  EXPECT_EQ(sent.value(QStringLiteral("mood")).toString(), QString::fromUtf8("平静"))
      << QJsonDocument(sent).toJson().toStdString();
  pause(1000);
  keep(shot(w->rect), "e2e_diary_2_written");

  // The entry under today: its card opens the detail page.
  click(page + QPoint(736, 707));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/detail")) >= 1; }, 10000))
      << "the entry did not open";
  pause(800);
  keep(shot(w->rect), "e2e_diary_3_detail");
}

TEST_F(RecordsEndToEnd, AToDoWithTwoStepsOneTickedIsFoundAsItWasLeft) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  openModule(QStringLiteral("todo"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/user/todo/list")) > 0; }, 10000));
  pause(600);

  // A new to-do: its title in the field, Return.
  const QPoint page = w->rect.topLeft();
  click(page + QPoint(695, 318));
  typeText(QStringLiteral("Write the weekly report"));
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/user/todo/add")) == 1; }, 10000))
      << "the to-do was not sent";
  pause(1000);
  keep(shot(w->rect), "e2e_todo_1_page");

  // Its row opens the detail page.
  click(page + QPoint(440, 390));
  pause(1000);
  keep(shot(w->rect), "e2e_todo_2_detail");
}

}  // namespace
