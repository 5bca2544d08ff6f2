// The diary pages as the user meets them, in offscreen Qt with real input against a loopback
// server: writing from the composer, the timeline; reading and editing an entry; the screen
// diary's cards, dropping and the picked file that survives its save; where pictures may come
// from and which files count as captures.
#include <QDir>
#include <QTextBlock>
#include <QJsonObject>
#include <QJsonDocument>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "features/diary/diary_detail_page.h"
#include "features/diary/diary_page.h"
#include "features/diary/folders_page.h"
#include "features/diary/screen_diary_page.h"
#include "records_views_fixture.h"
#include "services/screen_diary_inbox.h"
#include "support/screenshot.h"
#include "widgets/capture_sheet.h"
#include "widgets/screen_shots.h"
#include "widgets/tipcase_views.h"

using namespace halvo;
using namespace halvo::diary;
using halvo::feature::ScreenCaptureSheetState;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

template <class T>
T* named(QWidget* root, const char* name) {
  for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
    if (w->isVisibleTo(root)) return w;
  return nullptr;
}

int countVisible(QWidget* root, const char* name) { return int(visibleNamed<QWidget>(root, name).size()); }

class DiaryViewsTest : public RecordsViewsFixture {};

TEST_F(DiaryViewsTest, WriteFromTheComposerAndSeeTheTimeline) {
  answer("/diary_v2/list", R"({"code":0,"data":{"diaries":[
      {"diary_id":"1","ai_title":"散步","content":"沿河走了一圈","mood":"开心","created_at":"2025-06-10 08:20:00"}]}})");
  answer("/diary_v2/mood_options", R"({"code":0,"data":["开心","平静"]})");
  answer("/diary_v2/submit", R"({"code":0})");
  inbox.push(u("/tmp/none.png"));
  QJsonObject args;
  args.insert(QStringLiteral("mode"), QStringLiteral("write"));
  nav->pushNamed(QStringLiteral("/pages/diary/diary"), args);
  auto* page = qobject_cast<DiaryPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  page->setClock(&clock);
  settle();
  ASSERT_TRUE(spinUntil([&] { return page->timelineName() == QLatin1String("timeline"); }));
  EXPECT_EQ(page->state()->moods.size(), 2);
  EXPECT_EQ(page->state()->pendingShots, 1);
  EXPECT_TRUE(page->noteField()->editor()->hasFocus());
  EXPECT_TRUE(spinUntil([&] { return countVisible(page, "timelineRow") == 1; }));
  saveScreenshot(page, "diary_page_timeline");

  typeText(page->noteField()->editor(), u("今天很好"));
  click(named<QWidget>(page, "moodChip"));
  click(page->saveButton());
  ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() > 0; }));  // saved, waiting to say so
  clock.advance(std::chrono::milliseconds(DiaryPageState::kToastDelayMs));
  EXPECT_TRUE(spinUntil([&] { return !page->state()->submitting; }));
  ASSERT_EQ(bodiesTo("/diary_v2/submit").size(), 1u);
  EXPECT_EQ(bodiesTo("/diary_v2/submit")[0].value("content").toString(), u("今天很好"));
  EXPECT_EQ(bodiesTo("/diary_v2/submit")[0].value("mood").toString(), u("开心"));
}

// A mood chip tapped straight from the focused composer counts the first time: the press takes
// the focus from the text field (the page redraws for the focus) and the same chip, in the same
// place, gets the release.
TEST_F(DiaryViewsTest, AMoodChipTappedStraightFromTheComposerCountsAtOnce) {
  answer("/diary_v2/list", R"({"code":0,"data":{"diaries":[]}})");
  answer("/diary_v2/mood_options", R"({"code":0,"data":["开心","平静","低落"]})");
  nav->pushNamed(QStringLiteral("/pages/diary/diary"));
  auto* page = qobject_cast<DiaryPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  page->setClock(&clock);
  settle();
  ASSERT_TRUE(spinUntil([&] { return page->state()->moods.size() == 3 && !page->state()->loading; }));
  page->window()->activateWindow();
  click(page->noteField()->editor());
  ASSERT_TRUE(spinUntil([&] { return page->noteField()->editor()->hasFocus(); }));
  typeText(page->noteField()->editor(), u("河边走走"));
  settle();
  QList<QWidget*> chips = visibleNamed<QWidget>(page, "moodChip");
  ASSERT_EQ(chips.size(), 3);
  QPointer<QWidget> chip = chips[1];
  // The layout the typing asked for, as the user sees it before reaching for a chip: the chip
  // where it stands still (a loaded machine may lay the page out again a little later).
  QPoint at = chip->mapTo(page->window(), chip->rect().center());
  ASSERT_TRUE(spinUntil([&] {
    QTest::qWait(50);
    settle();
    const QPoint now = chip->mapTo(page->window(), chip->rect().center());
    const bool still = now == at;
    at = now;
    return still;
  }));
  QTest::mousePress(chip, Qt::LeftButton, {}, chip->rect().center());
  settle();
  ASSERT_TRUE(chip) << "the pressed chip was built again";
  EXPECT_EQ(chip->mapTo(page->window(), chip->rect().center()), at) << "the pressed chip moved";
  QTest::mouseRelease(chip, Qt::LeftButton, {}, chip->rect().center());
  settle();
  EXPECT_EQ(page->state()->mood, u("平静"));
  EXPECT_EQ(page->state()->noteCtrl->text(), u("河边走走"));
}

// The top row slides in once the page reveals it; each day's header stays pinned to the top of
// the view while its entries scroll under it, until the next day's header pushes it away.
TEST_F(DiaryViewsTest, TopRowRevealsAndDayHeadersStayPinned) {
  QString list = QStringLiteral(R"({"code":0,"data":{"diaries":[)");
  for (int day = 10; day >= 9; --day)
    for (int i = 0; i < 12; ++i)
      list += QStringLiteral(R"({"diary_id":"%1-%2","ai_title":"第%2篇","content":"沿河走了一圈，又坐了一会儿",)"
                             R"("created_at":"2025-06-%1 %2:20:00"},)")
                  .arg(day)
                  .arg(i + 8, 2, 10, QLatin1Char('0'));
  list.chop(1);
  list += QStringLiteral("]}}");
  answer("/diary_v2/list", list.toUtf8().constData());
  answer("/diary_v2/mood_options", R"({"code":0,"data":["开心"]})");
  nav->pushNamed(QStringLiteral("/pages/diary/diary"));
  auto* page = qobject_cast<DiaryPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  page->setClock(&clock);
  settle();
  ASSERT_TRUE(spinUntil([&] { return page->timelineName() == QLatin1String("timeline"); }));
  EXPECT_EQ(DiaryPage::kRevealMs, 260);
  auto* slide = page->findChild<QVariantAnimation*>(QStringLiteral("topRowReveal"));
  if (slide) EXPECT_EQ(slide->duration(), 260);
  EXPECT_TRUE(spinUntil([&] { return !page->findChild<QVariantAnimation*>(QStringLiteral("topRowReveal")); }));

  const auto headers = visibleNamed<design::Kicker>(page, "dayHeader");
  ASSERT_EQ(headers.size(), 2u);
  auto* scroll = page->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll);
  QWidget* content = scroll->widget();
  spinFor(20);
  EXPECT_FALSE(page->pinnedHeader()->isVisible());  // every header in its own place
  const int first = headers[0]->mapTo(content, QPoint(0, 0)).y();
  const int second = headers[1]->mapTo(content, QPoint(0, 0)).y();
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), second);
  scroll->verticalScrollBar()->setValue(first + 60);
  EXPECT_TRUE(page->pinnedHeader()->isVisible());
  EXPECT_EQ(page->pinnedTitle(), headers[0]->text());
  EXPECT_EQ(page->pinnedHeader()->y(), 0);
  // The second day's header arriving under the pin pushes it up.
  scroll->verticalScrollBar()->setValue(second - 20);
  EXPECT_EQ(page->pinnedTitle(), headers[0]->text());
  EXPECT_LT(page->pinnedHeader()->y(), 0);
  scroll->verticalScrollBar()->setValue(second + 20);
  EXPECT_EQ(page->pinnedTitle(), headers[1]->text());
  EXPECT_EQ(page->pinnedHeader()->y(), 0);
  scroll->verticalScrollBar()->setValue(0);
  EXPECT_FALSE(page->pinnedHeader()->isVisible());
}

TEST_F(DiaryViewsTest, ReadAndEditAnEntry) {
  answer("/diary_v2/detail",
         R"({"code":0,"data":{"content":"第一行\n第二行\n\n# 标题","created_at":"2025-06-01 09:30:15",
      "mood":"开心","tags":"a,b","image_url":"http://img.example/a.jpg","ai_summary":"总结"}})");
  QJsonObject args;
  args.insert(QStringLiteral("id"), QStringLiteral("7"));
  nav->pushNamed(QStringLiteral("/pages/diary-detail/diary-detail"), args);
  auto* page = qobject_cast<DiaryDetailPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == QLatin1String("reading"); }));
  ASSERT_TRUE(page->markdown());
  const QString plain = page->markdown()->document()->toPlainText();
  EXPECT_TRUE(plain.startsWith(u("第一行 第二行"))) << plain.toStdString();
  // A picture over plain http is not loaded at all.
  ASSERT_TRUE(spinUntil([&] { return named<DiaryPicture>(page, "diaryPicture") != nullptr; }));
  auto* picture = named<DiaryPicture>(page, "diaryPicture");
  EXPECT_EQ(picture->height(), 0);
  EXPECT_TRUE(named<QWidget>(page, "readingCard"));
  saveScreenshot(page, "diary_detail_reading");

  click(page->scaffold()->header()->actionPill());
  EXPECT_EQ(page->bodyName(), u("editing"));
  EXPECT_EQ(page->state()->editCtrl->text(), u("第一行\n第二行\n\n# 标题"));
  EXPECT_FALSE(page->scaffold()->header()->backButton() &&
               page->scaffold()->header()->backButton()->isVisible());
  // The field fills its card: no empty bands above or below it.
  spinFor(20);
  auto* field = page->scaffold()->findChild<design::PaperField*>();
  ASSERT_TRUE(field);
  QWidget* card = field->parentWidget();
  EXPECT_GT(field->height(), 300);
  EXPECT_EQ(field->geometry().top(), 16);
  EXPECT_EQ(card->height() - field->geometry().bottom() - 1, 16);
}

// An entry of 2,500 e-mail addresses (a pasted list) with its picture: the body is shown as the
// text it is, every address as typed and none made a link by the reader, under the picture.
TEST_F(DiaryViewsTest, ALongListOfAddressesReadsAsText) {
  QString body = u("# 通讯录\n\n");
  for (int i = 0; i < 2500; ++i) body += QStringLiteral("friend%1@example.com\n").arg(i);
  QJsonObject data;
  data.insert(QStringLiteral("content"), body);
  data.insert(QStringLiteral("created_at"), QStringLiteral("2025-06-01 09:30:15"));
  data.insert(QStringLiteral("mood"), u("平静"));
  data.insert(QStringLiteral("image_url"), QStringLiteral(":/assets/images/p1.jpg"));
  QJsonObject reply;
  reply.insert(QStringLiteral("code"), 0);
  reply.insert(QStringLiteral("data"), data);
  answer("/diary_v2/detail", QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString());
  QJsonObject args;
  args.insert(QStringLiteral("id"), QStringLiteral("8"));
  nav->pushNamed(QStringLiteral("/pages/diary-detail/diary-detail"), args);
  auto* page = qobject_cast<DiaryDetailPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == QLatin1String("reading"); }));
  ASSERT_TRUE(page->markdown());
  const QTextDocument* doc = page->markdown()->document();
  EXPECT_EQ(doc->toPlainText(), body);
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) ASSERT_FALSE(it.fragment().charFormat().isAnchor());
  ASSERT_TRUE(spinUntil([&] { return named<DiaryPicture>(page, "diaryPicture") != nullptr; }));
  EXPECT_TRUE(named<DiaryPicture>(page, "diaryPicture")->loaded());
  spinFor(50);
  saveScreenshot(page, "diary_detail_long_address_list");
}

// An entry edited or deleted on its own page changes the diary page it was opened from: the
// page reads its list again when the entry page closes, however it closes.
TEST_F(DiaryViewsTest, TheDiaryPageReloadsAfterAnEntryIsEditedOrDeleted) {
  const char* kOne = R"({"code":0,"data":{"diaries":[
      {"diary_id":"1","content":"沿河走了一圈","created_at":"2026-01-05 08:20:00"}]}})";
  answer("/diary_v2/detail", R"({"code":0,"data":{"diary_id":"1","content":"沿河走了一圈"}})");
  answer("/diary_v2/submit", R"({"code":0})");
  answer("/diary_v2/delete", R"({"code":0})");
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "deleted" : "edited");
    answer("/diary_v2/list", kOne);
    nav->pushNamedAndRemoveAll(QStringLiteral("/pages/diary/diary"));
    auto* page = qobject_cast<DiaryPage*>(nav->currentPage());
    ASSERT_TRUE(page);
    page->setClock(&clock);
    ASSERT_TRUE(spinUntil([&] { return countVisible(page, "timelineRow") == 1; }));
    EXPECT_EQ(page->header()->titleText()->text(), u("今天记了 1 笔"));
    QWidget* row = named<QWidget>(page, "timelineRow");
    ASSERT_TRUE(row);
    click(row->findChild<tipcase::Tappable*>());
    auto* entry = qobject_cast<DiaryDetailPage*>(nav->currentPage());
    ASSERT_TRUE(entry);
    ASSERT_TRUE(spinUntil([&] { return entry->bodyName() == QLatin1String("reading"); }));
    if (remove) {
      answer("/diary_v2/list", R"({"code":0,"data":{"diaries":[]}})");
      ASSERT_TRUE(spinUntil([&] { return named<QWidget>(entry, "deletePill") != nullptr; }));
      click(named<QWidget>(entry, "deletePill"));
      ASSERT_TRUE(spinUntil([] { return AppUi::confirmDialog() != nullptr; }));
      click(AppUi::confirmDialog()->findChild<QPushButton*>(QStringLiteral("ok")));
    } else {
      answer("/diary_v2/list", R"({"code":0,"data":{"diaries":[
          {"diary_id":"1","content":"沿河走了两圈","created_at":"2026-01-05 08:20:00"}]}})");
      click(entry->scaffold()->header()->actionPill());  // 编辑
      entry->state()->editCtrl->setText(u("沿河走了两圈"));
      click(entry->scaffold()->header()->actionPill());  // 保存
      ASSERT_TRUE(spinUntil([&] { return entry->state()->saved && !entry->state()->saving; }));
      click(entry->scaffold()->header()->backButton());
    }
    ASSERT_TRUE(spinUntil([&] { return nav->currentPage() == page; }));
    if (remove) {
      EXPECT_TRUE(spinUntil([&] { return page->timelineName() == QLatin1String("empty"); }));
      EXPECT_EQ(page->header()->titleText()->text(), u("今天记了 0 笔"));
    } else {
      EXPECT_TRUE(spinUntil([&] { return page->state()->items.value(0).text == u("沿河走了两圈"); }));
    }
  }
}

// The vault's create button says "创建中" (busy, taking no taps) while a folder is being made,
// then "新建" again.
TEST_F(DiaryViewsTest, CreatingAFolderSaysSo) {
  answer("/diary_v2/folders/list", R"({"code":0,"data":{"folders":[]}})");
  answer("/diary_v2/folders", R"({"code":0})");
  nav->pushNamed(QStringLiteral("/pages/folders/folders"));
  auto* page = qobject_cast<FoldersPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  settle();
  design::GlowButton* button = page->createButton();
  EXPECT_EQ(button->label(), u("新建"));
  auto* field = button->parentWidget()->findChild<design::PaperField*>();
  ASSERT_TRUE(field);
  typeText(field->editor(), u("读书笔记"));
  click(button);
  EXPECT_EQ(button->label(), u("创建中"));
  EXPECT_TRUE(button->busy());
  EXPECT_FALSE(button->buttonEnabled());
  saveScreenshot(page, "folders_page_creating");
  ASSERT_TRUE(spinUntil([&] { return !page->state()->creating; }));
  EXPECT_EQ(button->label(), u("新建"));
  EXPECT_FALSE(button->busy());
  EXPECT_EQ(bodiesTo("/diary_v2/folders").size(), 1u);
}

TEST(DiaryPictures, OnlyHttpsAndOurOwnResources) {
  const std::pair<const char*, PictureSource> cases[] = {
      {"https://img.example/a.jpg", PictureSource::Network},
      {"http://img.example/a.jpg", PictureSource::None},
      {"file:///etc/passwd", PictureSource::None},
      {"\\\\server\\share\\a.jpg", PictureSource::None},
      {":/images/a.png", PictureSource::Resource},
      {"", PictureSource::None},
  };
  for (const auto& [address, source] : cases) EXPECT_EQ(pictureSourceOf(u(address)), source) << address;
}

TEST(DiaryCaptures, OnlyFilesInsideTheCapturesFolderCount) {
  QTemporaryDir dir;
  const QString captures = dir.filePath(QStringLiteral("captures"));
  const QString elsewhere = dir.filePath(QStringLiteral("Pictures"));
  QDir().mkpath(captures);
  QDir().mkpath(elsewhere);
  auto write = [](const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  };
  write(captures + QStringLiteral("/cap_1.jpg"));
  write(elsewhere + QStringLiteral("/mine.jpg"));
  QFile::link(elsewhere + QStringLiteral("/mine.jpg"), captures + QStringLiteral("/link.jpg"));
  QDir().mkpath(dir.filePath(QStringLiteral("captures-old")));
  write(dir.filePath(QStringLiteral("captures-old/cap.jpg")));
  EXPECT_TRUE(isSystemCapture(captures + QStringLiteral("/cap_1.jpg"), captures));
  EXPECT_FALSE(isSystemCapture(elsewhere + QStringLiteral("/mine.jpg"), captures));
  EXPECT_FALSE(isSystemCapture(captures + QStringLiteral("/../Pictures/mine.jpg"), captures));
  EXPECT_FALSE(isSystemCapture(captures + QStringLiteral("/link.jpg"), captures));
  EXPECT_FALSE(isSystemCapture(dir.filePath(QStringLiteral("captures-old/cap.jpg")), captures));
  EXPECT_FALSE(isSystemCapture(captures + QStringLiteral("/gone.jpg"), captures));
  EXPECT_FALSE(isImageFile(captures + QStringLiteral("/cap_1.jpg")));  // not an image inside
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  ASSERT_TRUE(img.save(elsewhere + QStringLiteral("/real.png")));
  EXPECT_TRUE(isImageFile(elsewhere + QStringLiteral("/real.png")));
  QFile::copy(elsewhere + QStringLiteral("/real.png"), elsewhere + QStringLiteral("/real.txt"));
  EXPECT_FALSE(isImageFile(elsewhere + QStringLiteral("/real.txt")));
  EXPECT_EQ(thumbnailOf(elsewhere + QStringLiteral("/real.png"), QSize(56, 56)).size(), QSize(56, 56));
  EXPECT_TRUE(thumbnailOf(elsewhere + QStringLiteral("/mine.jpg"), QSize(56, 56)).isNull());
}

TEST_F(DiaryViewsTest, ScreenDiaryCardsDropAndAPickedFileSurvivesItsSave) {
  for (const char* p : {"/tmp/a.png", "/tmp/b.png", "/tmp/a.png"}) inbox.push(u(p));
  nav->pushNamed(QStringLiteral("/pkgFeature/pages/screen-diary/screen-diary"));
  auto* page = qobject_cast<ScreenDiaryPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  settle();
  EXPECT_TRUE(spinUntil([&] { return countVisible(page, "shotCard") == 3; }));
  EXPECT_EQ(page->scaffold()->header()->actionPill() != nullptr, true);
  saveScreenshot(page, "screen_diary_queue");
  click(named<QWidget>(page, "dropOne"));
  settle();
  EXPECT_EQ(inbox.queue(), (QStringList{u("/tmp/b.png"), u("/tmp/a.png")}));
  EXPECT_TRUE(spinUntil([&] { return countVisible(page, "shotCard") == 2; }));

  QTemporaryDir dir;
  const QString picked = dir.filePath(QStringLiteral("mine.png"));
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(picked));
  page->pickHook = [picked] { return picked; };
  waitFor(page->pickFromGallery());
  ASSERT_TRUE(page->openSheet());
  EXPECT_EQ(inbox.queue().size(), 2);  // a picked picture is not queued
  answer("/diary_v2/submit", R"({"code":0})");
  ScreenCaptureSheetState* sheet = page->openSheet()->state();
  ASSERT_TRUE(spinUntil([&] { return !sheet->recognizing; }));
  sheet->textCtrl->setText(u("这张图是上午开会时的白板"));
  waitFor(sheet->save());
  EXPECT_TRUE(spinUntil([&] { return !page->openSheet(); }));
  EXPECT_TRUE(QFile::exists(picked));
  EXPECT_EQ(bodiesTo("/diary_v2/submit").size(), 1u);

  page->pickHook = [dir = dir.path()] { return dir + QStringLiteral("/notes.txt"); };
  waitFor(page->pickFromGallery());
  EXPECT_FALSE(page->openSheet());
}

// The capture sheet's links (✕, 先放着, 再认一次) are drawn in palette roles read when painting: a
// sheet opened in one appearance and shown on after a change of look reads in the new one (the
// colours were taken when the sheet was built: the light palette's grey on the dark card).
TEST_F(DiaryViewsTest, TheCaptureSheetsLinksFollowTheAppearance) {
  nav->pushNamed(QStringLiteral("/pkgFeature/pages/screen-diary/screen-diary"));
  auto* page = qobject_cast<ScreenDiaryPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  settle();
  QTemporaryDir dir;
  const QString picked = dir.filePath(QStringLiteral("mine.png"));
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::blue);
  ASSERT_TRUE(img.save(picked));
  page->pickHook = [picked] { return picked; };
  waitFor(page->pickFromGallery());
  QWidget* sheet = page->openSheet();
  ASSERT_TRUE(sheet);
  auto* dq = world.root->findChild<design::DQ*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(dq);
  const design::DPalette dark(true, dq->palette().accent);
  dq->setPalette(dark);
  settle();
  int links = 0;
  for (const design::PaperText* t : sheet->findChildren<design::PaperText*>()) {
    const QString text = t->text();
    if (text != u("✕") && text != u("先放着") && text != u("再认一次")) continue;
    ++links;
    const QColor expected =
        dark.textRole(text == u("再认一次") ? design::PaletteRole::Accent : design::PaletteRole::InkSoft);
    EXPECT_EQ(t->currentColour(), expected) << text.toStdString();
  }
  EXPECT_EQ(links, 4);
}

}  // namespace
