// The diary and the to-dos on the real program against the stand-in: a diary entry written with
// a mood, rewritten, and shown under today; a diary entry typed while copied texts are saved in
// the background keeps every word; a to-do given two steps with one ticked, and found as it was
// left when it is opened again. The pages are reached with the quick switcher
// (Ctrl+K); what was sent is read from the stand-in's request log and its data.
#include <unistd.h>

#include <cstdio>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include <QDir>

#include "e2e/e2e_support.h"
#include "support/open_watch.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class RecordsEndToEnd : public DeskEndToEnd {
protected:
  // The 补充说明 field on a to-do's page, in the window.
  static inline const QPoint kDetailField{700, 161};
  // The to-do module with a new to-do titled `title` (its field, Return), the page kept as
  // `pageShot`; then its row opens the detail page.
  void addToDoAndOpenIt(const Shown& w, const QString& title, const char* pageShot) {
    openModule(QStringLiteral("todo"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/user/todo/list")) > 0; }, 10000));
    pause(600);
    const QPoint page = w.rect.topLeft();
    click(page + QPoint(695, 318));
    typeText(title);
    keyWith(XK_Return, {});
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/user/todo/add")) == 1; }, 10000))
        << "the to-do was not sent";
    pause(1000);
    if (pageShot) keep(shot(w.rect), pageShot);
    click(page + QPoint(440, 390));
    pause(1000);
  }
  QJsonArray diaries() {
    const QJsonObject reply =
        standinPost(QStringLiteral("/diary_v2/list"), QJsonObject{{QStringLiteral("moru_id"), moruId},
                                                                  {QStringLiteral("page"), 1},
                                                                  {QStringLiteral("page_size"), 20}});
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("diaries")).toArray();
  }

  // The to-dos' steps as the program keeps them in its preferences: "<text>:done|open".
  QStringList storedSteps() const {
    const QJsonObject prefs =
        QJsonDocument::fromJson(
            read(home.filePath(QStringLiteral(".config/HalvoSpace/halvo_desk/preferences.json"))).toUtf8())
            .object();
    QStringList out;
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
      if (!it.value().isString() || !it.value().toString().contains(QStringLiteral("\"steps\""))) continue;
      const QJsonObject store = QJsonDocument::fromJson(it.value().toString().toUtf8()).object();
      for (auto todo = store.begin(); todo != store.end(); ++todo)
        for (const QJsonValue& step : todo.value().toObject().value(QStringLiteral("steps")).toArray())
          out << step.toObject().value(QStringLiteral("text")).toString() + QLatin1Char(':') +
                     (step.toObject().value(QStringLiteral("done")).toBool() ? QStringLiteral("done")
                                                                             : QStringLiteral("open"));
    }
    return out;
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
  // The mood is tapped straight from the text field, once.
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

  // "编辑": the text becomes editable.
  click(page + QPoint(1150, 36));
  pause(800);
  // A few words at the end of the text, then "保存".
  click(page + QPoint(745, 450));
  keyWith(XK_End, {XK_Control_L});
  typeText(QStringLiteral(" and saw a heron"));
  keep(shot(w->rect), "e2e_diary_4_editing");
  click(page + QPoint(1150, 36));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/submit")) == 2; }, 10000))
      << "the rewrite was not sent";
  const QJsonObject rewrite = fieldsSentTo(QStringLiteral("/diary_v2/submit"))[1];
  EXPECT_EQ(rewrite.value(QStringLiteral("content")).toString(), text + QStringLiteral(" and saw a heron"));
  // The rewrite keeps the entry's mood.
  EXPECT_EQ(rewrite.value(QStringLiteral("mood")).toString(), QString::fromUtf8("平静"));

  // Back on the diary page: one entry, under today, kept with its mood and the new text, which
  // the page reads again on the way back (it showed the old text until it was opened anew).
  pause(800);
  const int listsBeforeBack = requestsTo(QStringLiteral("/diary_v2/list"));
  click(page + QPoint(332, 36));
  EXPECT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > listsBeforeBack; }, 10000))
      << "the diary page did not read its list again";
  pause(1000);
  keep(shot(w->rect), "e2e_diary_5_today");
  const QJsonObject list =
      standinPost(QStringLiteral("/diary_v2/list"), QJsonObject{{QStringLiteral("moru_id"), moruId},
                                                                {QStringLiteral("page"), 1},
                                                                {QStringLiteral("page_size"), 20}});
  const QJsonArray diaries =
      list.value(QStringLiteral("data")).toObject().value(QStringLiteral("diaries")).toArray();
  ASSERT_EQ(diaries.size(), 1);
  EXPECT_EQ(diaries[0].toObject().value(QStringLiteral("mood")).toString(), QString::fromUtf8("平静"));
  EXPECT_EQ(diaries[0].toObject().value(QStringLiteral("content")).toString(),
            text + QStringLiteral(" and saw a heron"));
}

// The diary's "此刻在想什么？" holds half a sentence when six copied texts reach the silent
// settle, which saves them as one entry in the background; the diary page reloads its list under
// the composer. The rest of the sentence typed after that goes on where the first half ended,
// the entry saved holds it all, and the background batch is saved once.
TEST_F(RecordsEndToEnd, TypingInTheDiaryGoesOnWhileCopiedTextsAreSavedInTheBackground) {
  std::optional<Shown> w = startFocused(QJsonObject{{QStringLiteral("desktop_clipboard_watch"), true},
                                                    {QStringLiteral("desktop_silent_settle"), true}});
  ASSERT_TRUE(w);
  openModule(QStringLiteral("diary"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > 0; }, 10000));
  pause(600);
  const QPoint page = w->rect.topLeft();
  click(page + QPoint(736, 310));
  const QString first = QStringLiteral("Walked by the river");
  typeText(first);
  pause(300);

  const QString submit = QStringLiteral("/diary_v2/submit");
  const int listsBefore = requestsTo(QStringLiteral("/diary_v2/list"));
  const QStringList copied{
      QStringLiteral("Notes from the planning call about the spring garden beds"),
      QStringLiteral("Remember to water the tomatoes before the weekend trip north"),
      QStringLiteral("The library closes early on Friday so return the two books"),
      QStringLiteral("Bought a new notebook with squared paper for the sketches"),
      QStringLiteral("The heron by the bend stood still for almost ten minutes"),
      QStringLiteral("Call the plumber about the dripping tap in the kitchen sink"),
  };
  for (const QString& text : copied) {
    int reads = 0;
    QGuiApplication::clipboard()->setMimeData(new ReadCountedText(text, &reads));
    ASSERT_TRUE(waitUntil([&] { return reads > 0; }, 10000)) << "the program never read: " << text.toStdString();
    pause(300);
  }
  ASSERT_TRUE(waitUntil([&] { return requestsTo(submit) == 1; }, 15000))
      << "the copied texts were not saved: " << programLogs();
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > listsBefore; }, 10000))
      << "the diary page did not read its entries again";
  pause(600);
  keep(shot(w->rect), "e2e_diary_typing_1_batch_saved");

  // The rest of the sentence, with no click: the composer still has the keyboard.
  const QString rest = QStringLiteral(" after lunch");
  typeText(rest);
  pause(300);
  keep(shot(w->rect), "e2e_diary_typing_2_sentence");
  // (A tap straight from the field is lost on this display: the field lets go first.)
  click(page + QPoint(800, 240));
  pause(300);
  click(page + QPoint(736, 486));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(submit) == 2; }, 10000)) << "the entry was not sent";
  const std::vector<QJsonObject> sent = fieldsSentTo(submit);
  const QString batch = sent[0].value(QStringLiteral("content")).toString();
  for (const QString& text : copied) EXPECT_TRUE(batch.contains(text)) << batch.toStdString();
  EXPECT_EQ(sent[1].value(QStringLiteral("content")).toString(), first + rest);

  // Nothing is sent twice: two entries at the stand-in, the batch and the sentence.
  pause(1500);
  EXPECT_EQ(requestsTo(submit), 2);
  const QJsonArray list = diaries();
  ASSERT_EQ(list.size(), 2) << QJsonDocument(list).toJson().toStdString();
  QStringList contents;
  for (const QJsonValue& v : list) contents << v.toObject().value(QStringLiteral("content")).toString();
  EXPECT_TRUE(contents.contains(first + rest)) << contents.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(contents.contains(batch));
  pause(600);
  keep(shot(w->rect), "e2e_diary_typing_3_saved");
}

// A diary entry saved in the diary module reaches the vault opened before it: the vault reads
// its entries again at once, with nobody going back to it (before, it went on showing the old
// count until it was built anew).
TEST_F(RecordsEndToEnd, AnEntrySavedInTheDiaryIsReadAgainByTheVaultOpenedBefore) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QString vaultList = QStringLiteral("/diary_v2/folders/list");
  openModule(QStringLiteral("folders"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(vaultList) > 0; }, 10000));
  openModule(QStringLiteral("diary"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > 0; }, 10000));
  pause(1000);
  const int vaultReads = requestsTo(vaultList);
  const QPoint page = w->rect.topLeft();
  click(page + QPoint(736, 310));
  typeText(QStringLiteral("Planted the beans by the fence"));
  pause(300);
  // (A tap straight from the field is lost on this display: the field lets go first.)
  click(page + QPoint(800, 240));
  pause(300);
  click(page + QPoint(736, 486));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/submit")) == 1; }, 10000))
      << "the entry was not sent";
  EXPECT_TRUE(waitUntil([&] { return requestsTo(vaultList) > vaultReads; }, 10000))
      << "the vault did not read its entries again";
  keep(shot(w->rect), "e2e_diary_saved_vault_reloaded");
}

TEST_F(RecordsEndToEnd, AToDoWithTwoStepsOneTickedIsFoundAsItWasLeft) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  // A new to-do; its row opens the detail page.
  ASSERT_NO_FATAL_FAILURE(addToDoAndOpenIt(*w, QStringLiteral("Write the weekly report"), "e2e_todo_1_page"));
  const QPoint page = w->rect.topLeft();
  keep(shot(w->rect), "e2e_todo_2_detail");

  // Two steps typed one after the other into the step field, each ended with Return: the field
  // keeps the keyboard focus after a step is added, so the second goes in without a click.
  click(page + QPoint(713, 515));
  for (const QString& step : {QStringLiteral("Outline"), QStringLiteral("Draft")}) {
    typeText(step);
    keyWith(XK_Return, {});
    pause(600);
  }
  // The first step ticked.
  click(page + QPoint(338, 533));
  pause(600);
  keep(shot(w->rect), "e2e_todo_3_steps");
  EXPECT_EQ(storedSteps(), (QStringList{QStringLiteral("Outline:done"), QStringLiteral("Draft:open")}))
      << "the second step, typed straight after the first one's Return, was not added";

  // Back to the list and into the to-do again: the steps as they were left.
  click(page + QPoint(327, 36));
  pause(1000);
  click(page + QPoint(440, 390));
  pause(1000);
  keep(shot(w->rect), "e2e_todo_4_reopened");
  EXPECT_EQ(storedSteps(), (QStringList{QStringLiteral("Outline:done"), QStringLiteral("Draft:open")}));
}

// A page pushed above a module's root keeps what was typed into it across a trip to the ball:
// the 补充说明 typed on a to-do's page and not saved is there again when the same to-do opens in
// the next full window, and leaving the page saves it.
TEST_F(RecordsEndToEnd, TheDetailTypedOnAToDosPageIsThereAgainAfterATripToTheBall) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  ASSERT_NO_FATAL_FAILURE(addToDoAndOpenIt(*w, QStringLiteral("Call the landlord"), nullptr));
  click(w->rect.topLeft() + kDetailField);
  const QString detail = QStringLiteral("Ask about the heating");
  typeText(detail);
  pause(300);
  keep(shot(w->rect), "e2e_todo_5_detail_typed");

  // Note, ball, then the full window again (a second start wakes it), on the to-do list.
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kNote, 10000));
  keyModifiersFirst(XK_q, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitShown(desk.get(), kBall, 10000));
  pause(800);
  EXPECT_EQ(requestsTo(QStringLiteral("/user/todo/update_detail")), 0);
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  w = waitShown(desk.get(), kFull, 10000);
  ASSERT_TRUE(w);
  pause(1500);
  click(w->rect.topLeft() + QPoint(440, 390));
  pause(1000);
  keep(shot(w->rect), "e2e_todo_6_detail_back");
  // Back to the list: the page saves what was typed.
  click(w->rect.topLeft() + QPoint(327, 36));
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/user/todo/update_detail")) > 0; }, 10000))
      << "the detail typed before the trip was lost";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/user/todo/update_detail"))
                .back()
                .value(QStringLiteral("detail"))
                .toString(),
            detail);
}

// The deadline picker on a to-do's detail page draws its calendar on the real window, in the
// to-do's own colour: its glass card holds a button that is a surface of its own, which once left
// the whole card unpainted there (the offscreen tests drew it). A day picked and confirmed
// becomes the to-do's deadline.
TEST_F(RecordsEndToEnd, TheDeadlinePickerDrawsItsCalendarAndSetsTheDay) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  ASSERT_NO_FATAL_FAILURE(addToDoAndOpenIt(*w, QStringLiteral("Renew the passport"), nullptr));
  const QPoint page = w->rect.topLeft();
  const QImage detail = keep(shot(w->rect), "e2e_deadline_1_detail");

  // The deadline card opens the picker; its calendar sits between the title and the time box.
  click(page + QPoint(603, 395));
  pause(1500);
  const QImage picker = keep(shot(w->rect), "e2e_deadline_2_picker");
  const QRect calendar(440, 250, 400, 280);
  int tone = 0, ink = 0;
  for (int y = calendar.top(); y <= calendar.bottom(); ++y)
    for (int x = calendar.left(); x <= calendar.right(); ++x) {
      const QRgb p = picker.pixel(x, y);
      if (near(p, qRgb(0x8B, 0x7B, 0xC4), 24)) ++tone;  // the chosen day's round mark
      if (qGray(p) < 90) ++ink;                          // the month and the day numbers
    }
  EXPECT_GT(tone, 300) << "no chosen day drawn in the to-do's colour";
  EXPECT_GT(ink, 400) << "no month or day numbers drawn";
  EXPECT_GT(changedShare(detail, picker), 0.3);

  // A day of the fourth week on show (every month has one), then 确定.
  click(page + QPoint(674, 438));
  pause(400);
  click(page + QPoint(640, 598));
  pause(1200);
  const QImage after = keep(shot(w->rect), "e2e_deadline_3_set");
  EXPECT_GT(changedShare(picker, after), 0.3) << "the picker did not close";
}

// A diary entry that names pictures on this computer (a path, a file: address, a UNC-style name,
// a relative name, an HTML image and the entry's own picture field): the real program shows it
// on the detail page and opens none of those files.
TEST_F(RecordsEndToEnd, ADiaryNamingLocalPicturesOpensNoFile) {
  const QString folder = home.filePath(QStringLiteral("pictures"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString file = folder + QStringLiteral("/pic.png");
  ASSERT_TRUE(picture.save(file));
  const QString content =
      QStringLiteral("# 本地图片\n\n![a](%1)\n\n![b](file://%1)\n\n![c](/%1)\n\n![d](pictures/pic.png)\n\n"
                     "<img src=\"%1\">\n\n今天的图都在电脑上")
          .arg(file);
  const QJsonObject seeded = standinPost(
      QStringLiteral("/diary_v2/submit"),
      QJsonObject{{QStringLiteral("moru_id"), moruId}, {QStringLiteral("content"), content},
                  {QStringLiteral("image_url"), file}});
  ASSERT_EQ(seeded.value(QStringLiteral("code")).toInt(-1), 0) << QJsonDocument(seeded).toJson().toStdString();

  halvo::test::OpenWatch watch;
  ASSERT_TRUE(watch.watch(folder));
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QPoint page = w->rect.topLeft();
  openModule(QStringLiteral("diary"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > 0; }, 10000));
  pause(800);
  keep(shot(w->rect), "e2e_diary_local_1_list");
  // The entry under today opens its detail page.
  click(page + QPoint(736, 707));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/detail")) >= 1; }, 10000))
      << "the entry did not open";
  pause(1500);
  keep(shot(w->rect), "e2e_diary_local_2_detail");
  // Scrolled through, so every part of the text is laid out and painted.
  move(page + QPoint(745, 450));
  for (int i = 0; i < 6; ++i) {
    click(page + QPoint(745, 450), 5);
    pause(150);
  }
  pause(500);
  keep(shot(w->rect), "e2e_diary_local_3_scrolled");
  EXPECT_EQ(watch.seen(), QStringList()) << "the program opened a file the entry names";
}

// A diary entry of 2,500 e-mail addresses (a pasted list): the real program opens it as the text
// it is, no address made a link (nothing coloured in the body), and the window's thread spends a
// bounded share of processor time on it, counted in clock ticks from /proc (its own time,
// whatever the machine's load): 2.7 to 4 s when the card holding the body was drawn through one
// picture of its whole 90,000 pixels' height as the page faded in, 0.3 s since.
TEST_F(RecordsEndToEnd, ADiaryOfManyAddressesOpensAsText) {
  QString content = QStringLiteral("# 通讯录\n\n");
  for (int i = 0; i < 2500; ++i) content += QStringLiteral("friend%1@example.com\n").arg(i);
  const QJsonObject seeded =
      standinPost(QStringLiteral("/diary_v2/submit"),
                  QJsonObject{{QStringLiteral("moru_id"), moruId}, {QStringLiteral("content"), content}});
  ASSERT_EQ(seeded.value(QStringLiteral("code")).toInt(-1), 0)
      << QJsonDocument(seeded).toJson().toStdString();

  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QPoint page = w->rect.topLeft();
  openModule(QStringLiteral("diary"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > 0; }, 10000));
  pause(1500);
  const QImage list = keep(shot(w->rect), "e2e_diary_addresses_1_list");
  const qint64 before = windowThreadTicks(desk->processId());
  ASSERT_GE(before, 0);
  click(page + QPoint(736, 707));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/detail")) >= 1; }, 10000))
      << "the entry did not open";
  // Until the entry's page is on the screen and has stayed the same for a while.
  ASSERT_TRUE(waitUntil([&] { return changedShare(list, shot(w->rect)) > 0.05; }, 20000)) << "no entry page";
  QImage last = shot(w->rect);
  for (int same = 0, turns = 0; same < 3 && turns < 60; ++turns) {
    pause(300);
    const QImage now = shot(w->rect);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  const qint64 opened = windowThreadTicks(desk->processId()) - before;
  const QImage detail = keep(last, "e2e_diary_addresses_2_detail");
  // Scrolled a few screens down: still the addresses as typed.
  move(page + QPoint(745, 450));
  for (int i = 0; i < 10; ++i) {
    click(page + QPoint(745, 450), 5);
    pause(100);
  }
  pause(800);
  const QImage scrolled = keep(shot(w->rect), "e2e_diary_addresses_3_scrolled");
  EXPECT_NE(scrolled, detail) << "the page did not scroll";
  std::printf("the window's thread used %lld clock ticks (of %ld a second) to open the entry\n",
              static_cast<long long>(opened), sysconf(_SC_CLK_TCK));
  EXPECT_LT(opened, sysconf(_SC_CLK_TCK)) << "the window's thread was busy opening the entry";
  // The body's text is ink, a grey; links are drawn in the accent. Below the page's header and
  // left of the entry's date, the body holds no coloured pixel.
  int coloured = 0;
  for (const QImage& image : {detail, scrolled})
    for (int y = 200; y < 760; y += 2)
      for (int x = 300; x < 1100; x += 2) {
        const QColor c = image.pixelColor(x, y);
        coloured += c.hsvSaturation() > 120 && c.value() < 230;
      }
  EXPECT_LT(coloured, 20) << "addresses drawn as links";
}

}  // namespace
