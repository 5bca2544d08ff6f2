// The letter pages as the user meets them, in offscreen Qt with real input against a loopback
// server: asking from the letter page, opening a letter from its card, the reading page's
// bodies and views; the safe Markdown view with hostile content; the backdrop's geometry and the
// waiting view's loop.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonDocument>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glow_button.h"
#include "design/motion.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/seg_switch.h"
#include "support/page_world.h"
#include "features/tipcase/tipcase_backdrop.h"
#include "features/tipcase/tipcase_card_page.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "features/tipcase/tipcase_page.h"
#include "features/todo/todo_views.h"
#include "services/auth_service.h"
#include "support/open_watch.h"
#include "support/screenshot.h"
#include "tipcase_fixture.h"
#include "widgets/safe_markdown_view.h"
#include "widgets/tipcase_views.h"

#include <array>
#include <cstdlib>
#include <iterator>
#include <map>
#include <numeric>
#include <vector>

using namespace halvo;
using namespace halvo::tipcase;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

void click(QWidget* w) {
  ASSERT_TRUE(w);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Qt's own highlight blue (#308CC6), which shows wherever a view reads the toolkit's default
// palette instead of the design palette.
int defaultBluePixels(QWidget* w) {
  QImage image(w->size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  w->render(&image);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - 0x30) + std::abs(c.green() - 0x8C) + std::abs(c.blue() - 0xC6) < 24) ++n;
    }
  return n;
}

template <class T>
T* named(QWidget* root, const char* name) {
  for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
    if (!w->isHidden()) return w;  // replaced views are hidden until deleted
  return nullptr;
}

class TipcaseViewsTest : public TipcaseFixture {
protected:
  TipcaseViewsTest() : auth(&storage, &api, &credentials, &clock) {
    world.open({QSize(720, 900)}, [this](QWidget* r) { PageWorld::provide(r, &auth); });
  }
  ~TipcaseViewsTest() override { world.close(); }

  AuthService auth;
  PageWorld world;
  // The window and its navigator, by the names the tests use.
  std::unique_ptr<QWidget>& root = world.root;
  Navigator*& nav = world.nav;
};

TEST_F(TipcaseViewsTest, AskFromTheLetterPageAndOpenALetter) {
  answer(
      kList,
      R"({"code":0,"data":{"records":[{"id":"42","request_id":"r42","title":"旧信","topic_category":"work"}]}})");
  answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  answer(kAsk, R"({"code":0,"data":{"request_id":"r1","questions":[{"question":"为什么？"}]}})");
  auto* page = new TipcasePage;
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return !page->state()->loading && named<QWidget>(page, "bagCard"); }));

  click(page->findChild<design::ActionPill*>());  // "问一封"
  auto* field = named<design::PaperField>(page, "questionField");
  ASSERT_TRUE(field);
  field->editor()->setFocus();
  // Chinese text arrives from the input method as a commit.
  QInputMethodEvent typed;
  typed.setCommitString(u("我要怎么写简介呢"));
  QApplication::sendEvent(field->editor(), &typed);
  click(named<design::GlowButton>(page, "askButton"));
  ASSERT_TRUE(spinUntil([&] { return page->state()->askMode == u("questions"); }));
  EXPECT_EQ(bodiesTo(kAsk).at(0).value("question").toString(), u("我要怎么写简介呢"));
  ASSERT_TRUE(spinUntil([&] { return named<design::GlowButton>(page, "next") != nullptr; }));
  EXPECT_EQ(named<design::GlowButton>(page, "next")->label(), u("交给笺匣"));

  // Opening the letter from its card pushes the reading page with its ids.
  answer(kDetail, R"({"code":0,"data":{"status":"done","title":"旧信","problem":"p"}})");
  page->state()->askOpen = false;
  page->refresh();
  click(named<QWidget>(page, "bagCard"));
  ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; }));
  auto* detail = qobject_cast<TipcaseDetailPage*>(nav->currentPage());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->state()->requestId, u("r42"));
  EXPECT_EQ(detail->state()->recordId, u("42"));
  EXPECT_EQ(detail->state()->title, u("旧信"));
  ASSERT_TRUE(spinUntil([&] { return detail->bodyName() == u("letter"); }));
  const int lists = started(kList);
  nav->pop(QVariant());
  ASSERT_TRUE(spinUntil([&] { return started(kList) >= lists + 2; }));  // silent reload on return
}

// While a letter is being written the page counts the seconds: each tick changes the one label,
// so what is typed, the cursor, a composition and a click that spans a tick all survive it.
// The hero's pouch breathes on the slow decorative pace and rests off screen; a letter that waits
// for an answer carries the gold dot after its "待回填".
TEST_F(TipcaseViewsTest, HeroPouchBreathesAndWaitingLettersCarryTheDot) {
  answer(kList, R"({"code":0,"data":{"records":[{"id":"42","request_id":"r42","title":"旧信",)"
                R"("followup_actionable":true},{"id":"43","request_id":"r43","title":"另一封"}]}})");
  answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  auto* page = new TipcasePage;
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return !page->state()->loading && named<QWidget>(page, "bagCard"); }));
  auto* pouch = named<design::BreathingPouch>(page, "heroPouch");
  ASSERT_TRUE(pouch);
  EXPECT_EQ(pouch->loop()->duration(), 1400);
  EXPECT_EQ(pouch->loop()->pace(), design::LoopController::Pace::Decor);
  EXPECT_TRUE(pouch->loop()->isRunning());
  EXPECT_DOUBLE_EQ(design::BreathingPouch::pouchScale(0), 0.99);
  EXPECT_DOUBLE_EQ(design::BreathingPouch::pouchScale(1), 1.03);
  root->hide();
  EXPECT_TRUE(
      spinUntil([&] { return !pouch->loop()->ticking(); }));  // nothing wakes while the page is not seen
  root->show();
  // Both lists get the same reply here: each letter shows twice, and only the waiting one's cards
  // carry the dot.
  auto visible = [&](const char* name) {
    int n = 0;
    for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
      n += w->isVisibleTo(page) ? 1 : 0;
    return n;
  };
  // The two lists are read apart; under load the second may still be on its way.
  EXPECT_TRUE(spinUntil([&] { return visible("bagCard") == 4; })) << visible("bagCard");
  EXPECT_EQ(visible("followupDot"), 2);
}

// A long list builds the cards near the screen, not one per letter: the first showing and every
// switch of the view build the same few cards for 200 letters and for 800; paging down through
// two hundred cards keeps as few built (the cards scrolled past are let go, so memory does not
// grow with how far the reader went); a reload there keeps the place and the cards already
// built, and builds only what it changed.
TEST_F(TipcaseViewsTest, TheLetterListBuildsTheCardsNearTheScreenWhateverItsLength) {
  answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  const char* categories[] = {"work", "growth", "self", "relationship"};
  // As many cards as about seven pages of the body hold, whatever the list's length.
  constexpr int kFewCards = 60;
  std::map<int, std::vector<int>> builtPerStep;
  for (const int n : {200, 800}) {
    SCOPED_TRACE(n);
    const auto answerLetters = [&](int count) {
      QJsonArray records;
      for (int i = 0; i < count; ++i) {
        records.append(QJsonObject{{"id", QString::number(i)},
                                   {"request_id", QStringLiteral("r%1").arg(i)},
                                   {"title", QStringLiteral("第%1封").arg(i)},
                                   {"topic_category", QString::fromLatin1(categories[i % 4])}});
      }
      answer(kList, QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"records", records}}}})
                        .toJson(QJsonDocument::Compact)
                        .toStdString());
    };
    answerLetters(n);
    auto* page = new TipcasePage;
    page->setClock(&clock);
    nav->push(page);
    // Both lists get the same reply here: every letter is in the list twice.
    ASSERT_TRUE(spinUntil([&] {
      return !page->state()->loading && page->state()->active.size() == n &&
             page->state()->completed.size() == n;
    }));
    // Cards of the list on the page: one let go or replaced is hidden at once and deleted a turn
    // of the loop later, and does not count meanwhile.
    auto cards = [&] {
      QList<QWidget*> out;
      for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("bagCard")))
        if (w->isVisibleTo(page)) out << w;
      return out;
    };
    auto live = [&] { return int(cards().size()); };
    // Cards built since the last call: each card is marked when it is first seen.
    auto fresh = [&] {
      int k = 0;
      for (QWidget* w : cards()) {
        if (w->property("seen").toBool()) continue;
        w->setProperty("seen", true);
        ++k;
      }
      return k;
    };
    // The column may build a card more on a later turn, once the cards it built have their real
    // heights: counted once the number of cards has stayed the same for a few turns.
    auto steady = [&] {
      int last = -1;
      for (int i = 0; i < 40; ++i) {
        spinFor(50);
        const int now = live();
        if (now == last) return;
        last = now;
      }
    };
    steady();
    std::vector<int>& built = builtPerStep[n];
    built.push_back(fresh());
    // The view switch, clicked: "进行中", "已收好", back to "全部".
    for (const int view : {1, 2, 0}) {
      auto* seg = named<design::SegSwitch>(page, "viewSwitch");
      ASSERT_TRUE(seg);
      QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(view).center().toPoint());
      ASSERT_TRUE(spinUntil([&] { return page->state()->view == view; }));
      steady();
      built.push_back(live());
    }
    EXPECT_LE(built.front(), kFewCards);
    EXPECT_GT(built.front(), 0);

    // Down the list a page at a time, as a reader pages: the cards in view are built as they
    // come, the ones left far behind are let go.
    auto* area = page->findChild<QScrollArea*>(QStringLiteral("body"));
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    int most = 0;
    int steps = 0;
    while (bar->value() < bar->maximum() && steps < 30) {
      bar->setValue(bar->value() + bar->pageStep());
      QCoreApplication::processEvents();
      most = std::max(most, live());
      ++steps;
    }
    settle();
    EXPECT_GT(fresh(), 0);
    EXPECT_LE(most, kFewCards) << "cards built at once while paging through " << 2 * n << " letters";
    if (n == 800) saveScreenshot(root.get(), "tipcase_long_list_paged_down");

    // A reload that brings one letter more keeps the place and the cards built: the new letter
    // is at its group's end (above), and only what changed near the screen is built.
    const int place = bar->value();
    const int shown = live();
    fresh();
    const int lists = started(kList);
    answerLetters(n + 1);
    page->reloadModule();
    // A reload is silent (the page never shows "loading"): it is done when the new lists are in.
    ASSERT_TRUE(spinUntil([&] {
      return started(kList) >= lists + 2 && page->state()->active.size() == n + 1 &&
             page->state()->completed.size() == n + 1;
    }));
    settle();
    EXPECT_LE(fresh(), 4) << "cards built again by the reload";
    EXPECT_GE(live(), shown);
    EXPECT_LE(live(), kFewCards);
    EXPECT_EQ(bar->value(), place);
  }
  // About the same cards whether the list holds 200 letters or 800: a card more or less at the
  // screen's edge, as the measured heights let it in on one turn or the next under load (a column
  // that built the list would build four times more at 800).
  ASSERT_EQ(builtPerStep[200].size(), builtPerStep[800].size());
  for (size_t i = 0; i < builtPerStep[200].size(); ++i)
    EXPECT_LE(std::abs(builtPerStep[800][i] - builtPerStep[200][i]), 2)
        << "step " << i << ": " << ::testing::PrintToString(builtPerStep[200]) << " / "
        << ::testing::PrintToString(builtPerStep[800]);
}

// A reload where the reader is and a switch of the view cost the rows near the screen, not the
// list: the rows whose id, key or revision the column is handed or asks for, the cards it builds
// and the rows it measures are as many for 800 letters as for 200 (the page handed the column a
// row per letter, made with a hash of each letter, at every reload and switch); the reload builds
// again the card of the letter that changed on screen and keeps the others, and the window's
// thread reads no letter of the replies.
TEST_F(TipcaseViewsTest, AReloadAndAViewSwitchReadTheRowsNearTheScreenNotTheList) {
  answer(kStatus, R"({"code":0,"data":{"pending":null}})");
  const char* categories[] = {"work", "growth", "self", "relationship"};
  // The rows the column knows (built, or measured once) are those of the first screens and of the
  // screens around the middle: as many as about fourteen pages of the body hold, whatever the
  // list's length.
  constexpr int kFewRows = 140;
  std::map<int, std::vector<int>> work;
  for (const int n : {200, 800}) {
    SCOPED_TRACE(n);
    const auto answerLetters = [&](const QString& changed) {
      QJsonArray records;
      for (int i = 0; i < n; ++i) {
        const QString id = QString::number(i);
        records.append(QJsonObject{{"id", id},
                                   {"request_id", QStringLiteral("r%1").arg(i)},
                                   {"title", QStringLiteral("第%1封").arg(i) + (id == changed ? u("（已写完）") : QString())},
                                   {"topic_category", QString::fromLatin1(categories[i % 4])}});
      }
      answer(kList, QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"records", records}}}})
                        .toJson(QJsonDocument::Compact)
                        .toStdString());
    };
    answerLetters(QString());
    auto* page = new TipcasePage;
    page->setClock(&clock);
    nav->push(page);
    ASSERT_TRUE(spinUntil([&] { return !page->state()->loading && page->state()->active.size() == n; }));
    settle();
    LazyColumn* column = page->letterRows();
    // The column places again on later turns once the cards it built have their real heights,
    // and under load a turn can come late: counted once its counts stayed the same for a few turns.
    const auto quiet = [&] {
      settle();
      const auto key = [&] {
        const LazyColumn::Counts c = column->counts();
        return std::array<int, 6>{c.built, c.measured, c.placed, c.released, c.looked, c.read};
      };
      auto last = key();
      for (int i = 0, same = 0; i < 60 && same < 3; ++i) {
        spinFor(30);
        const auto now = key();
        same = now == last ? same + 1 : 0;
        last = now;
      }
    };
    auto* area = page->findChild<QScrollArea*>(QStringLiteral("body"));
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    // Half way down, where a reader paged to.
    bar->setValue(bar->maximum() / 2);
    quiet();
    // A letter whose card is on the screen (its copy in the other list may be too).
    const QRect screen(column->mapFrom(area->viewport(), QPoint()), area->viewport()->size());
    QString changed;
    std::vector<QPointer<QWidget>> others;
    for (int row = 0; row < column->count(); ++row) {
      QWidget* w = column->widgetAt(row);
      if (!w || w->objectName() != QLatin1String("bagCard") || !screen.contains(w->geometry().center())) continue;
      if (changed.isEmpty()) changed = column->idAt(row);
      if (column->idAt(row) != changed) others.emplace_back(w);
    }
    ASSERT_FALSE(changed.isEmpty());
    ASSERT_FALSE(others.empty());

    const LazyColumn::Counts before = column->counts();
    const LetterReads readBefore = letterReadsOfThisThread();
    const int lists = started(kList);
    answerLetters(changed);
    page->reloadModule();
    ASSERT_TRUE(spinUntil([&] {
      return started(kList) >= lists + 2 && !page->state()->active.isEmpty() &&
             page->state()->active.at(changed.toInt()).title.endsWith(u("（已写完）")) &&
             page->state()->completed.at(changed.toInt()).title.endsWith(u("（已写完）"));
    }));
    quiet();
    const LazyColumn::Counts reloaded = column->counts();
    // The replies' letters are read and grouped away from the window's thread: it reads none of
    // them, at either length (before, it read and grouped each letter of both lists there: 400
    // and 1,600 of each).
    const LetterReads readAfter = letterReadsOfThisThread();
    EXPECT_EQ(readAfter.made - readBefore.made, 0) << "letters read from the replies on the window's thread";
    EXPECT_EQ(readAfter.grouped - readBefore.grouped, 0) << "letters grouped on the window's thread";
    std::vector<int>& w = work[n];
    w.insert(w.end(), {reloaded.read - before.read, reloaded.built - before.built, reloaded.measured - before.measured});
    EXPECT_GE(reloaded.built - before.built, 1);
    for (const QPointer<QWidget>& other : others) EXPECT_TRUE(other) << "a card that did not change was built again";

    // The view switch, clicked: "进行中", back to "全部".
    for (const int view : {1, 0}) {
      const LazyColumn::Counts last = column->counts();
      auto* seg = named<design::SegSwitch>(page, "viewSwitch");
      ASSERT_TRUE(seg);
      QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(view).center().toPoint());
      ASSERT_TRUE(spinUntil([&] { return page->state()->view == view; }));
      quiet();
      const LazyColumn::Counts now = column->counts();
      w.insert(w.end(), {now.read - last.read, now.built - last.built, now.measured - last.measured});
    }
    for (size_t i = 0; i < w.size(); ++i) EXPECT_LE(w[i], kFewRows) << "step " << i / 3 << ", count " << i % 3;
    nav->pop();
    settle();
  }
  // Four times the letters cost about the same: whether a switch's placement runs before or after
  // the scroll range follows the new heights moves a screen's worth of cards (19 or 30) either
  // way, whatever the length, so the sums are compared with that much room (the page that handed
  // the column a row per letter read three to four times more at 800).
  const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
  EXPECT_LE(sum(work[800]), sum(work[200]) * 5 / 4 + 40)
      << ::testing::PrintToString(work[200]) << " / " << ::testing::PrintToString(work[800]);
}

TEST_F(TipcaseViewsTest, TheWritingTickerLeavesTypingAndClicksAlone) {
  answer(kList, R"({"code":0,"data":{"records":[{"id":"42","request_id":"r42","title":"旧信"}]}})");
  answer(kStatus, R"({"code":0,"data":{"pending":{"request_id":"r9","status":"generating"}}})");
  answer(kDetail, R"({"code":0,"data":{"status":"generating"}})");
  auto* page = new TipcasePage;
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->state()->pending && named<QWidget>(page, "bagCard"); }));
  click(page->findChild<design::ActionPill*>());  // "问一封"
  auto* field = named<design::PaperField>(page, "questionField");
  ASSERT_TRUE(field);
  QWidget* editor = field->editor();
  editor->setFocus();
  QTest::keyClicks(editor, QStringLiteral("abc"));
  QWidget* card = named<QWidget>(page, "bagCard");
  const int elapsed = page->state()->elapsed;
  clock.advance(std::chrono::seconds(1));
  ASSERT_EQ(page->state()->elapsed, elapsed + 1);
  QTest::keyClicks(editor, QStringLiteral("d"));
  QInputMethodEvent composing(u("简"), {});
  QApplication::sendEvent(editor, &composing);
  clock.advance(std::chrono::seconds(1));
  QInputMethodEvent commit;
  commit.setCommitString(u("介"));
  QApplication::sendEvent(editor, &commit);
  EXPECT_EQ(named<design::PaperField>(page, "questionField"), field);
  EXPECT_EQ(page->state()->questionField->text(), u("abcd介"));
  EXPECT_EQ(QApplication::focusWidget(), editor);

  // A press before a tick and its release after it still open the letter.
  ASSERT_EQ(named<QWidget>(page, "bagCard"), card);
  answer(kDetail, R"({"code":0,"data":{"status":"done","title":"旧信","problem":"p"}})");
  QTest::mousePress(card, Qt::LeftButton, {}, card->rect().center());
  clock.advance(std::chrono::seconds(1));
  QTest::mouseRelease(card, Qt::LeftButton, {}, card->rect().center());
  ASSERT_TRUE(spinUntil([&] { return nav->depth() == 2; }));
}

TEST_F(TipcaseViewsTest, ReadingPageBodiesAndViews) {
  answer(kDetail, R"({"code":0,"data":{"status":"generating"}})");
  auto* page = new TipcaseDetailPage(u("r1"), QString(), u("开信人"));
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->state()->generating; }));
  EXPECT_EQ(page->bodyName(), u("waiting"));
  answer(kDetail, R"({"code":0,"data":{"status":"done","problem":"# 标题\n正文","solve":"1. 做：一件事"}})");
  clock.advance(std::chrono::milliseconds(3000));
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == u("letter"); }));
  EXPECT_EQ(page->state()->titleLine(), u("开信人"));
  const auto cards = page->findChildren<QWidget*>(QStringLiteral("briefCard"));
  ASSERT_EQ(cards.size(), 2);
  click(cards.last());  // the solve card opens the full view on its layer
  EXPECT_FALSE(page->state()->brief);
  EXPECT_EQ(page->state()->tab, u("solve"));
  auto* text = named<SafeMarkdownView>(page, "layerText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->markdownText(), u("1. 做：一件事"));
  auto chips = page->findChildren<TabChip*>();
  ASSERT_EQ(chips.size(), 2);
  click(chips.first());
  EXPECT_EQ(page->state()->tab, u("interpret"));
  // Tabs, badges and the to-do preview's rows take the design palette's accent.
  EXPECT_EQ(defaultBluePixels(page), 0);
  page->state()->addToTodo();
  design::GlassDialog* dialog = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dialog = root->findChild<design::GlassDialog*>()) != nullptr; }));
  EXPECT_TRUE(dialog->hasCard());  // "同步到待办" is an alert dialog on its card
  spinUntil([&] { return dialog->progress() >= 1.0; });
  EXPECT_EQ(defaultBluePixels(dialog), 0);
  dialog->close();
  ASSERT_TRUE(spinUntil([&] { return root->findChild<design::GlassDialog*>() == nullptr; }));

  answer(kDetail, R"({"code":1,"message":"出错了"})");
  page->state()->load();
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == u("error"); }));
  EXPECT_EQ(page->state()->error, u("出错了"));
}

// The follow-up sheet's options wrap inside the sheet (a long one gets a line of its own) and
// the to-do preview's rows carry their ticks, which follow the taps.
TEST_F(TipcaseViewsTest, FollowUpOptionsWrapAndStepRowsTick) {
  answer(kDetail, R"({"code":0,"data":{"status":"done","problem":"p","solve":"1. 做：一件事\n2. 读：一本书",
      "followup":{"followup_id":"f1","question":"这周做到了吗？","status":"sent","options":["做到了",
      "做了一部分，但离想要的样子还差得很远很远很远很远很远很远很远很远很远很远很远很远很远很远","还没开始","卡住了",
      "暂时不想说"]}}})");
  auto* page = new TipcaseDetailPage(u("r1"), QString(), u("信"));
  page->setClock(&clock);
  nav->push(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == u("letter"); }));
  ASSERT_TRUE(spinUntil([&] { return named<QWidget>(page, "followBanner") != nullptr; }));

  click(named<QWidget>(page, "followBanner"));
  QWidget* options = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (options = named<QWidget>(root.get(), "options")) != nullptr; }));
  spinFor(250);  // the sheet's entrance
  const auto pills = options->findChildren<Pill*>(QStringLiteral("option"));
  ASSERT_EQ(pills.size(), 5);
  QSet<int> lines;
  for (Pill* pill : pills) {
    EXPECT_LE(pill->geometry().right(), options->width()) << pill->label().toStdString();
    EXPECT_GE(pill->geometry().left(), 0);
    lines.insert(pill->geometry().top());
  }
  EXPECT_GE(lines.size(), 2) << "the options wrap";
  saveScreenshot(root.get(), "tipcase_followup_options");
  for (IconButton* b : root->findChildren<IconButton*>())
    if (b->kind() == IconKind::Close && b->isVisible()) click(b);
  ASSERT_TRUE(spinUntil([&] { return named<QWidget>(root.get(), "options") == nullptr; }));

  IconButton* todoButton = nullptr;
  for (IconButton* b : page->findChildren<IconButton*>())
    if (b->kind() == IconKind::ListPlus) todoButton = b;
  ASSERT_TRUE(todoButton);
  click(todoButton);
  QList<todo::CheckMark*> ticks;
  ASSERT_TRUE(spinUntil([&] {
    ticks.clear();
    for (auto* t : root->findChildren<todo::CheckMark*>(QStringLiteral("stepTick")))
      if (t->isVisible()) ticks << t;
    return ticks.size() == 2;
  }));
  EXPECT_TRUE(ticks[0]->checked() && ticks[1]->checked());
  spinFor(250);
  click(ticks[1]->parentWidget());  // the row takes the tap
  EXPECT_TRUE(ticks[0]->checked());
  EXPECT_FALSE(ticks[1]->checked());
  saveScreenshot(root.get(), "tipcase_todo_preview");
  for (Pill* p : root->findChildren<Pill*>())
    if (p->label() == u("取消") && p->isVisible()) click(p);
  EXPECT_TRUE(spinUntil([&] { return named<QWidget>(root.get(), "stepTick") == nullptr; }));
  EXPECT_EQ(started(kTodoAdd), 0);
}

TEST_F(TipcaseViewsTest, CardPage) {
  auto* plain = new TipcaseCardPage(QString(), QString(), u("问题"), u("回信"));
  nav->push(plain);
  ASSERT_TRUE(spinUntil([&] { return !plain->loading; }));
  EXPECT_EQ(started(kDetail), 0);  // nothing fetched without a request id
  EXPECT_EQ(plain->question, u("问题"));
  EXPECT_EQ(plain->answer, u("回信"));

  answer(kDetail, R"({"code":0,"data":{"tipcase":null,"request":{"question":"Q","answer":null,"content":"C",
      "created_at":"2025-03-14 09:00:00"}}})");
  auto* fetched = new TipcaseCardPage(u("r1"), QString(), QString(), QString());
  nav->push(fetched);
  ASSERT_TRUE(spinUntil([&] { return !fetched->loading; }));
  EXPECT_EQ(fetched->question, u("Q"));
  EXPECT_EQ(fetched->answer, u("C"));
  EXPECT_EQ(TipcaseCardPage::stampDate(fetched->createdAt), u("03.14"));
  EXPECT_EQ(TipcaseCardPage::stampDate(QString(), QDate(2026, 1, 5)), u("01.05"));
  EXPECT_FALSE(TipcaseCardPage::letterOf(QJsonDocument::fromJson(R"({"data":{"tipcase":"text"}})").object()));
}

// Emphasis is bounded by the work it makes the reader do: a long body of runs ("**a**", "~~a~~",
// "*a") in one paragraph is shown as plain text, exactly as typed, so it costs what plain text
// costs; a long diary with a few marks per paragraph, code full of marks, list markers and rules
// are still read as Markdown.
TEST(SafeMarkdown, EmphasisRunsAreBoundedAndTheTextIsKept) {
  const auto repeated = [](const QString& unit, qsizetype length) {
    QString text;
    while (text.size() < length) text += unit;
    return text;
  };
  const auto emphasised = [](const QTextDocument& doc) {
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.fontWeight() > QFont::Normal || f.fontItalic() || f.fontStrikeOut()) ++n;
      }
    }
    return n;
  };
  const QString hostile[] = {
      repeated(QStringLiteral("**a** "), 30000),
      repeated(QStringLiteral("~~a~~ "), 30000),
      repeated(QStringLiteral("*a"), 16000),
      // Just past the bound: 725 runs in one paragraph.
      repeated(QStringLiteral("**a** "), 362 * 6) + QStringLiteral("*b"),
      repeated(QStringLiteral("`a` "), 8000),
      repeated(QStringLiteral("[a](b) "), 14000),
  };
  for (const QString& text : hostile) {
    SCOPED_TRACE(text.left(12).toStdString());
    SafeMarkdownDocument doc;
    SafeMarkdownView::fill(&doc, text, SafeMarkdownStyle{});
    EXPECT_EQ(emphasised(doc), 0);
    EXPECT_EQ(doc.toPlainText(), text);
  }

  QString diary;
  for (int i = 0; diary.size() < 60000; ++i)
    diary += QString::fromUtf8(
                 "## 第%1天\n\n今天**天气**很好，出门*散步*，~~没~~看见[猫](https://example.com/a_b)。\n\n"
                 "- **买菜**\n* item `**x**`\n\n***\n\nsnake_case_name\n\n")
                 .arg(i);
  const QString readable[] = {
      diary,
      // 724 runs in one paragraph, at the bound.
      repeated(QStringLiteral("**a** "), 362 * 6),
      repeated(QStringLiteral("`**a** ~~b~~` "), 100 * 14) + QStringLiteral("\n\n```\n") +
          repeated(QStringLiteral("**a** "), 30000) +
          QStringLiteral("\n```\n\n    ****indented****\n\n**end**"),
  };
  for (const QString& text : readable) {
    SCOPED_TRACE(text.left(12).toStdString());
    EXPECT_LE(SafeMarkdownView::readingWeight(text), SafeMarkdownView::kMaxReadingWeight);
    SafeMarkdownDocument doc;
    SafeMarkdownView::fill(&doc, text, SafeMarkdownStyle{});
    EXPECT_GT(emphasised(doc), 0);
  }
}

// The bound counts every shape the reader pays for per paragraph, list and table, over the whole
// text: addresses it makes links of (http, www, e-mail), the lines of one paragraph, a list's
// items, a table's rows, and runs on lines that only look like headings ("#tag"). Each hostile
// shape, at a size and four times it, is shown exactly as typed with nothing formatted; the same
// shapes at a reader's size, or spread over paragraphs, are still read as Markdown.
TEST(SafeMarkdown, EveryCostlyShapeIsBoundedOverTheWholeText) {
  const auto repeated = [](const QString& unit, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += QString(unit).replace(QLatin1String("%1"), QString::number(i));
    return text;
  };
  struct Formats {
    int anchors = 0;
    int tables = 0;
    int lists = 0;
    int emphasis = 0;
  };
  const auto formatsOf = [](const QTextDocument& doc) {
    Formats f;
    QSet<QTextObject*> seen;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      if (QTextList* list = b.textList(); list && !seen.contains(list)) {
        seen.insert(list);
        ++f.lists;
      }
      if (QTextTable* table = QTextCursor(b).currentTable(); table && !seen.contains(table)) {
        seen.insert(table);
        ++f.tables;
      }
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat cf = it.fragment().charFormat();
        f.anchors += cf.isAnchor();
        f.emphasis += cf.fontWeight() > QFont::Normal;
      }
    }
    return f;
  };
  const struct {
    const char* name;
    QString unit;  // "%1" is the unit's number
    int times;
  } hostile[] = {
      {"http addresses", QStringLiteral("see https://example.com/%1 now "), 800},
      {"www addresses", QStringLiteral("www.example%1.com "), 800},
      {"e-mail addresses", QStringLiteral("a%1@example.com "), 1400},
      {"e-mail addresses, a line each", QStringLiteral("a%1@example.com\n"), 1400},
      {"table rows", QStringLiteral("|x%1|y|\n"), 2000},
      {"lines of one paragraph", QStringLiteral("line number %1\n"), 1000},
      {"lines of one quote", QStringLiteral("> line number %1\n"), 1000},
      {"list items", QStringLiteral("- item %1\n"), 2000},
      {"runs on tag lines", QStringLiteral("#tag **a** **b**\n"), 1000},
  };
  for (const auto& c : hostile) {
    for (int scale : {1, 4}) {
      SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(scale));
      QString text = repeated(c.unit, c.times * scale);
      if (QString(c.name) == QLatin1String("table rows")) text.prepend(QStringLiteral("|a|b|\n|---|---|\n"));
      EXPECT_FALSE(SafeMarkdownView::readsAsMarkdown(text));
      SafeMarkdownDocument doc;
      SafeMarkdownView::fill(&doc, text, SafeMarkdownStyle{});
      const Formats f = formatsOf(doc);
      EXPECT_EQ(f.anchors + f.tables + f.lists + f.emphasis, 0);
      EXPECT_EQ(doc.toPlainText(), text);
    }
  }
  const struct {
    const char* name;
    QString text;
    Formats least;
  } readable[] = {
      {"addresses, a paragraph each",
       repeated(QStringLiteral("https://example.com/%1 a%1@example.com\n\n"), 2000), {4000, 0, 0, 0}},
      {"a few addresses", repeated(QStringLiteral("https://example.com/%1 "), 60), {60, 0, 0, 0}},
      {"a table of 100 rows", QStringLiteral("|a|b|c|\n|---|---|---|\n") + repeated(QStringLiteral("|x%1|**y**|z|\n"), 100),
       {0, 1, 0, 100}},
      {"a poem of 200 lines, **bold**", QStringLiteral("**poem**\n") + repeated(QStringLiteral("line %1\n"), 200),
       {0, 0, 0, 1}},
      {"a list of 200 items, **bold**", repeated(QStringLiteral("- **item** %1\n"), 200), {0, 0, 1, 200}},
      {"tags, a paragraph each", repeated(QStringLiteral("#tag **a** **b**\n\n"), 1000), {0, 0, 0, 2000}},
  };
  for (const auto& c : readable) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(SafeMarkdownView::readsAsMarkdown(c.text));
    SafeMarkdownDocument doc;
    SafeMarkdownView::fill(&doc, c.text, SafeMarkdownStyle{});
    const Formats f = formatsOf(doc);
    EXPECT_GE(f.anchors, c.least.anchors);
    EXPECT_GE(f.tables, c.least.tables);
    EXPECT_GE(f.lists, c.least.lists);
    EXPECT_GE(f.emphasis, c.least.emphasis);
  }
}

// The weight of a text too large to count in 64 bits is held past the bound instead of wrapping
// round: a table of two million rows and a million columns (6 MB, within a reply's size) weighed
// less than nothing and went to the reader, which would have taken minutes over it.
TEST(SafeMarkdown, AWeightTooLargeToCountStaysPastTheBound) {
  QString text = QStringLiteral("a|b\n");
  text.reserve((qsizetype{1} << 21) * 2 + (qsizetype{1} << 20) * 2 + 8);
  text += QStringLiteral("-|").repeated(qsizetype{1} << 20);
  text += QLatin1Char('\n');
  text += QStringLiteral("x\n").repeated(qsizetype{1} << 21);
  EXPECT_GT(SafeMarkdownView::readingWeight(text), SafeMarkdownView::kMaxReadingWeight);
  EXPECT_FALSE(SafeMarkdownView::readsAsMarkdown(text));
}

// No name in the text reaches the file system: a real picture sits in a watched folder and the
// text names it as a path, a file: address, a UNC name (on this system the same file), a
// drive-letter name and a relative one, with the folder as the current one. Laying out, painting
// and measuring the view opens nothing there.
TEST(SafeMarkdown, LoadsNothingAndShowsNoHtml) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(dir.path().startsWith(QLatin1Char('/')));
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("C:")));
  for (const QString& name : {QStringLiteral("pic.png"), QStringLiteral("C:/pic.png")})
    ASSERT_TRUE(picture.save(dir.filePath(name)));
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  OpenWatch watch;
  ASSERT_TRUE(watch.watch(dir.path()) && watch.watch(dir.filePath(QStringLiteral("C:"))));

  const QString file = dir.filePath(QStringLiteral("pic.png"));
  const QString images[] = {file,
                            QStringLiteral("file://") + file,
                            QStringLiteral("/") + file,  // //tmp/…: a UNC name
                            QStringLiteral("C:/pic.png"),
                            QStringLiteral("pic.png"),
                            QStringLiteral("\\\\server\\share\\y.png"),
                            QStringLiteral("https://example.com/x.png")};
  QString markdown = QString::fromUtf8("# 标题\n\n");
  for (const QString& name : images) markdown += QStringLiteral("图 ![a](%1) 和 [链](%1)\n\n").arg(name);
  markdown += QStringLiteral("<img src=\"%1\"><b>粗</b><script>x()</script>\n\n**强调**").arg(file);

  SafeMarkdownView view;
  view.resize(400, 600);
  view.setFitToContent(true);
  view.setMarkdownText(markdown);
  view.show();
  QImage shot(view.size(), QImage::Format_ARGB32);
  view.render(&shot);
  EXPECT_GT(view.heightForWidth(300), 0);
  QApplication::processEvents();
  EXPECT_EQ(watch.seen(), QStringList());
  QDir::setCurrent(cwd);

  const QString plain = view.toPlainText();
  EXPECT_EQ(plain.count(QString::fromUtf8(SafeMarkdownView::kImageWord)), int(std::size(images)));
  EXPECT_TRUE(plain.contains(QStringLiteral("<b>"))) << "raw HTML stays text";
  EXPECT_EQ(view.safeDocument()->refusedLoads(), 0) << "no resource was even asked for";
  for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
  }
  EXPECT_FALSE(view.textInteractionFlags() & Qt::LinksAccessibleByMouse);
  EXPECT_TRUE(view.textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_TRUE(view.isReadOnly());
}

// Headings draw at the style's own pixel sizes (the letter's 18 / 16, the diary's 19 / 15.5),
// measured on the laid-out lines, not at a size the importer's heading step enlarges.
TEST(SafeMarkdown, HeadingsDrawAtTheStylesSizes) {
  for (const auto& [h1, h2] : {std::pair{18.0, 16.0}, std::pair{19.0, 15.5}}) {
    SCOPED_TRACE(h1);
    SafeMarkdownStyle style;
    style.bodySize = 14;
    style.h1Size = h1;
    style.h2Size = h2;
    SafeMarkdownDocument doc;
    SafeMarkdownView::fill(&doc, QStringLiteral("# Big\n\n## Small [link](x)\n\nbody text"), style);
    doc.setTextWidth(600);
    doc.documentLayout()->documentSize();
    const double sizes[] = {h1, h2, 14};
    QTextBlock b = doc.begin();
    for (double px : sizes) {
      ASSERT_TRUE(b.isValid());
      ASSERT_GT(b.layout()->lineCount(), 0);
      QFont f = doc.defaultFont();
      f.setPixelSize(qRound(px));
      f.setBold(px != 14);
      const double want = QFontMetricsF(f).ascent();
      EXPECT_NEAR(b.layout()->lineAt(0).ascent(), want, 1.0) << b.text().toStdString();
      b = b.next();
    }
  }
}

TEST(TipcaseBackdropGeometry, SparkleLeafPouchAndLayout) {
  const QList<QPointF> star = sparklePoints(QPointF(0, 0), 10);
  EXPECT_NEAR(star[0].x(), 0, 1e-9);
  EXPECT_NEAR(star[0].y(), -10, 1e-9);
  EXPECT_NEAR(star[1].x(), 2.404, 1e-3);
  EXPECT_NEAR(star[1].y(), -2.404, 1e-3);

  const QPainterPath l = leafPath(QPointF(0, 0), 10, 0);
  ASSERT_GE(l.elementCount(), 5);  // move, then two quadratic curves (as cubic elements)
  EXPECT_NEAR(l.boundingRect().right(), 10, 1e-6);
  EXPECT_NEAR(l.elementAt(0).x, 0, 1e-9);
  // Qt stores a quadratic curve as a cubic one; its tip lies at (10, 0).
  bool tip = false;
  for (int i = 0; i < l.elementCount(); ++i)
    if (std::abs(l.elementAt(i).x - 10) < 1e-9 && std::abs(l.elementAt(i).y) < 1e-9) tip = true;
  EXPECT_TRUE(tip);
  EXPECT_NEAR(l.boundingRect().top(), -1.2, 1e-6);  // half the control offset of 2.4
  EXPECT_NEAR(l.boundingRect().bottom(), 1.2, 1e-6);

  const QPainterPath pouch = pouchPath(QRectF(0, 0, 100, 100));
  EXPECT_EQ(pouch.elementAt(0).x, 50);
  EXPECT_EQ(pouch.elementAt(0).y, 18);
  EXPECT_EQ(pouch.elementAt(pouch.elementCount() - 1).x, 50);

  const BackdropLayout layout = backdropLayout(QSizeF(400, 800));
  EXPECT_EQ(layout.pouch, QRectF(303, -45, 150, 150));
  ASSERT_EQ(layout.sparkles.size(), 3);
  EXPECT_EQ(layout.sparkles[0].first, QPointF(56, 240));
  EXPECT_EQ(layout.sparkles[1].first, QPointF(352, 400));
  EXPECT_NEAR(layout.sparkles[2].first.x(), 28, 1e-9);
  EXPECT_NEAR(layout.sparkles[2].first.y(), 464, 1e-9);
}

TEST(TipcaseGeneratingView, StepAndPulse) {
  EXPECT_EQ(GeneratingView::currentStep(5.999), 5);
  EXPECT_EQ(GeneratingView::currentStep(6.0), 5);
  EXPECT_EQ(GeneratingView::currentStep(0.0), 0);
  EXPECT_EQ(GeneratingView::currentStep(2.2), 2);
  for (double v : {0.0, 1.0, 4.0}) EXPECT_NEAR(GeneratingView::pulse(v), 0.92, 1e-9);
  for (double v : {0.5, 2.5, 5.5}) EXPECT_NEAR(GeneratingView::pulse(v), 1.0, 1e-9);
  GeneratingView view;
  EXPECT_EQ(view.controller()->duration(), 13200);
  EXPECT_EQ(view.controller()->loopCount(), -1);
  EXPECT_EQ(GeneratingView::stepTexts().size(), 6);
}

}  // namespace
