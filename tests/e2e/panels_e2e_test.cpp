// The desktop panels on the real program against the stand-in: Ctrl+Alt+Q opens the quick-capture
// note, whose text goes into the diary with Ctrl+Enter; Ctrl+Alt+S captures the screen, the
// screen-diary editor shows the draft the stand-in wrote from it after its status polls, and
// "存进日记" files it. What happened is read from the stand-in's request log and its diary.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QLabel>
#include <QWidget>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

// The note's success message (420 ms) and a frame or two after it.
constexpr int kNoteCloseAndSettleMs = 1500;

class PanelsEndToEnd : public DeskEndToEnd {
protected:
  QJsonArray diaries() {
    const QJsonObject reply =
        standinPost(QStringLiteral("/diary_v2/list"), QJsonObject{{QStringLiteral("moru_id"), moruId},
                                                                  {QStringLiteral("page"), 1},
                                                                  {QStringLiteral("page_size"), 20}});
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("diaries")).toArray();
  }
};

TEST_F(PanelsEndToEnd, QuickCaptureNoteGoesIntoTheDiary) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  pause(600);

  // Ctrl+Alt+Q: the note window.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote) << "no note window";
  pause(400);
  // Typed straight away: the note the hotkey opens asks for the keyboard (no click into the
  // field first).
  const QString note = QStringLiteral("Walked by the river at noon");
  typeText(note);
  keep(shot(w->rect), "e2e_panels_1_note");
  keyWith(XK_Return, {XK_Control_L});

  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/submit")) == 1; }, 10000))
      << "the note was not sent";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/diary_v2/submit"))[0].value(QStringLiteral("content")).toString(),
            note);
  const QJsonArray list = diaries();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject().value(QStringLiteral("content")).toString(), note);
  pause(600);
  if (const auto after = window(desk.get())) keep(shot(after->rect), "e2e_panels_2_note_saved");
}

// A slow service: the user saves a note and types the next one while the save is on its way.
// The saved text leaves the note, the one typed meanwhile stays in it and the window does not
// fold into the ball over it; the next Ctrl+Enter saves it.
TEST_F(PanelsEndToEnd, ANoteTypedOnWhileTheSaveIsOnItsWayIsKeptAndSavedNext) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  pause(600);
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote) << "no note window";
  pause(400);
  standinPost(QStringLiteral("/_standin/faults"), QJsonObject{{QStringLiteral("path"), QStringLiteral("/diary_v2/submit")},
                                                             {QStringLiteral("hold_ms"), 2500}});
  typeText(QStringLiteral("First thought"));
  keyWith(XK_Return, {XK_Control_L});
  ASSERT_TRUE(waitUntil([&] { return read(requestLog()).contains(QStringLiteral("\"event\":\"held\"")); }, 10000))
      << "the note never reached the stand-in\n" << programLogs();
  keyWith(XK_Return, {});
  typeText(QStringLiteral("Second thought"));
  ASSERT_TRUE(waitUntil([&] { return diaries().size() == 1; }, 10000)) << "the first note was not saved";
  // Well past the success message: the note window is still there.
  pause(kNoteCloseAndSettleMs);
  const std::optional<Shown> after = window(desk.get());
  ASSERT_TRUE(after);
  keep(shot(after->rect), "e2e_panels_note_typed_on");
  EXPECT_EQ(after->rect.size(), kNote) << "the window folded over the text typed during the save";
  keyWith(XK_Return, {XK_Control_L});
  ASSERT_TRUE(waitUntil([&] { return diaries().size() == 2; }, 10000)) << "the second note was not saved";
  QStringList saved;
  for (const QJsonValue& d : diaries()) saved << d.toObject().value(QStringLiteral("content")).toString();
  saved.sort();
  EXPECT_EQ(saved, QStringList({QStringLiteral("First thought"), QStringLiteral("Second thought")}));
}

TEST_F(PanelsEndToEnd, ACaptureIsRecognisedEditedAndFiledFromTheScreenDiary) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  // Something on the screen to capture: a window of this test with drawn text.
  QLabel page(QStringLiteral("<h1>River notes</h1><p style='color:#2a6f97'>Herons at the bend, noon.</p>"));
  page.setWindowTitle(QStringLiteral("River notes"));
  page.setStyleSheet(QStringLiteral("background:#fdf6e3; padding:40px; font-size:22px"));
  page.setGeometry(60, 60, 700, 420);
  page.show();
  // The draft stays in writing for two status polls: the panel waits on them.
  standinPost(QStringLiteral("/_standin/screenshot/script"),
              QJsonObject{{QStringLiteral("polls_until_ready"), 2}});
  pause(600);

  // Ctrl+Alt+S: the whole screen is captured and the screen-diary panel opens on it.
  keyWith(XK_s, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/draft")) == 1; }, 15000))
      << "the capture was not sent\n"
      << programLogs();
  page.hide();
  const QString draftPath = QStringLiteral("/diary_v2/screenshot/draft/");
  auto polls = [&] {
    int n = 0;
    for (const QString& line : read(requestLog()).split(QLatin1Char('\n')))
      n += line.contains(QStringLiteral("\"path\":\"") + draftPath);
    return n;
  };
  ASSERT_TRUE(waitUntil([&] { return polls() >= 2; }, 20000)) << "the draft was not polled";
  w = window(desk.get());
  ASSERT_TRUE(w);

  // The editor has the written draft once the last poll is answered; its filled "存进日记"
  // button is found on screen.
  const QRect content(w->rect.width() / 20, w->rect.height() * 2 / 5, w->rect.width() * 9 / 10,
                      w->rect.height() / 3);
  pause(600);
  keep(shot(w->rect), "e2e_panels_3_draft");
  std::optional<QPoint> save;
  ASSERT_TRUE(waitUntil([&] { return (save = mainButton(shot(w->rect))).has_value(); }, 10000))
      << "no save button";

  // A few words added by hand at the end of the text, then "存进日记".
  click(w->rect.topLeft() + content.center());
  keyWith(XK_End, {XK_Control_L});
  typeText(QStringLiteral(" Herons."));
  keep(shot(w->rect), "e2e_panels_4_edited");
  click(w->rect.topLeft() + *save);

  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/confirm")) == 1; }, 10000))
      << "the draft was not confirmed";
  const QJsonObject confirmed = fieldsSentTo(QStringLiteral("/diary_v2/screenshot/confirm"))[0];
  EXPECT_FALSE(confirmed.value(QStringLiteral("draft_id")).toString().isEmpty());
  // The stand-in's draft text with the user's words after it.
  const QString text = confirmed.value(QStringLiteral("content")).toString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("把这一刻记下来"))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(" Herons."))) << text.toStdString();
  const QJsonArray list = diaries();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject().value(QStringLiteral("content")).toString(),
            confirmed.value(QStringLiteral("content")).toString());
  pause(600);
  if (const auto after = window(desk.get())) keep(shot(after->rect), "e2e_panels_5_filed");
}

// A slow recognition: the user writes their own words while the panel still says "正在看图…".
// When the draft arrives they stay (the draft fills only what was left empty), and "存进日记"
// files them.
TEST_F(PanelsEndToEnd, WordsTypedWhileTheCaptureIsReadAreKeptAndFiled) {
  std::optional<Shown> w = startSignedIn();
  ASSERT_TRUE(w);
  QLabel page(QStringLiteral("<h1>River notes</h1><p style='color:#2a6f97'>Herons at the bend, noon.</p>"));
  page.setStyleSheet(QStringLiteral("background:#fdf6e3; padding:40px; font-size:22px"));
  page.setGeometry(60, 60, 700, 420);
  page.show();
  standinPost(QStringLiteral("/_standin/screenshot/script"),
              QJsonObject{{QStringLiteral("polls_until_ready"), 3}});
  pause(600);
  keyWith(XK_s, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/draft")) == 1; }, 15000))
      << "the capture was not sent\n"
      << programLogs();
  page.hide();
  pause(300);
  w = window(desk.get());
  ASSERT_TRUE(w);
  // The draft is still being written: the user writes into the content field meanwhile.
  const QString draftPath = QStringLiteral("/diary_v2/screenshot/draft/");
  auto polls = [&] {
    int n = 0;
    for (const QString& line : read(requestLog()).split(QLatin1Char('\n')))
      n += line.contains(QStringLiteral("\"path\":\"") + draftPath);
    return n;
  };
  ASSERT_LT(polls(), 3) << "the draft was written before the user could type";
  const QRect content(w->rect.width() / 20, w->rect.height() * 2 / 5, w->rect.width() * 9 / 10,
                      w->rect.height() / 3);
  click(w->rect.topLeft() + content.center());
  const QString words = QStringLiteral("My own words about the herons");
  typeText(words);
  ASSERT_TRUE(waitUntil([&] { return polls() >= 3; }, 20000)) << "the draft was not polled";
  pause(800);
  keep(shot(w->rect), "e2e_panels_typed_while_read");
  std::optional<QPoint> save;
  ASSERT_TRUE(waitUntil([&] { return (save = mainButton(shot(w->rect))).has_value(); }, 10000))
      << "no save button";
  click(w->rect.topLeft() + *save);
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/confirm")) == 1; }, 10000))
      << "the draft was not confirmed";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/diary_v2/screenshot/confirm"))[0].value(QStringLiteral("content")).toString(),
            words);
}

// The watch list's scan on the real program: "感知设置" on the home page → "重点观察" →
// "找不到？去打开它，我来认"; another program comes to the front (a window of this test, announced
// as the active one) and the list shows it under "刚认到的"; chosen and saved, it is stored.
TEST_F(PanelsEndToEnd, TheWatchListsScanFindsTheProgramBroughtToTheFront) {
  std::optional<Shown> w = startSignedIn(QJsonObject{{QStringLiteral("desktop_context_watch"), true}});
  ASSERT_TRUE(w);
  const QPoint page = w->rect.topLeft();
  pause(1000);
  click(page + QPoint(1169, 432));  // 感知设置
  pause(1200);
  click(page + QPoint(632, 378));  // 重点观察
  pause(1200);
  keep(shot(w->rect), "e2e_watch_apps_1_list");
  click(page + QPoint(476, 277));  // the scan
  pause(600);
  QWidget other;
  other.setWindowTitle(QStringLiteral("别的程序"));
  other.setGeometry(20, 20, 200, 100);
  other.show();
  pause(300);
  announceActiveWindow(other.winId());
  pause(1200);
  keep(shot(w->rect), "e2e_watch_apps_2_found");
  // The first row under "刚认到的": chosen, then "保存".
  click(page + QPoint(851, 390));
  pause(500);
  click(page + QPoint(869, 622));
  const QString self = QCoreApplication::applicationName().toLower();
  ASSERT_TRUE(waitUntil(
      [&] {
        // The watched programs are the signed-in user's own choice.
        return storedPreferences()
            .value(QStringLiteral("desktop_watch_apps@") + moruId)
            .toString()
            .contains(self);
      },
      5000))
      << QJsonDocument(storedPreferences()).toJson().toStdString();
}

// The awareness settings as the screen shows them: each section's mark ("看到什么", "顺手记下")
// is a solid bar in the theme colour, three pixels wide. Drawn as a widget that filled its
// background from its palette, inside the dialog's surface effect, the bar's place was left out of
// the dialog's paint and showed what lay behind the dialog (a sliver of the page), at every text
// size; a grab of the widgets drew it right.
TEST_F(PanelsEndToEnd, TheAwarenessSettingsSectionMarksAreSolidBarsOnTheScreen) {
  const QJsonObject look{{QStringLiteral("themeColor"), QStringLiteral("#3E5C86")},
                         {QStringLiteral("darkMode"), false},
                         {QStringLiteral("mode"), QStringLiteral("light")}};
  std::optional<Shown> w = startSignedIn(QJsonObject{
      {QStringLiteral("diary_appearance"), QString::fromUtf8(QJsonDocument(look).toJson(QJsonDocument::Compact))},
      {QStringLiteral("diary_appearance_color_migrated_v16"), true}});
  ASSERT_TRUE(w);
  pause(1000);
  click(w->rect.topLeft() + QPoint(1169, 432));  // 感知设置
  const QRgb accent = qRgb(0x3E, 0x5C, 0x86);
  // The most rows any one column starts a run of exactly three accent pixels on: the marks stand
  // one above the other, twelve rows each.
  const auto markRows = [&](const QImage& image) {
    QMap<int, int> rows;
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 1; x + 3 < image.width(); ++x)
        if (near(image.pixel(x, y), accent, 8) && near(image.pixel(x + 2, y), accent, 8) &&
            !near(image.pixel(x - 1, y), accent, 8) && !near(image.pixel(x + 3, y), accent, 8))
          most = std::max(most, ++rows[x]);
    return most;
  };
  QImage dialog;
  waitUntil([&] { return markRows(dialog = shot(w->rect)) >= 24; }, 8000);
  keep(dialog, "e2e_awareness_settings_marks");
  EXPECT_GE(markRows(dialog), 24) << "the two section marks are not whole bars in the theme colour";
}

}  // namespace
