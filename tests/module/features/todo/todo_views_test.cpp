// The to-do pages as the user meets them, in offscreen Qt with real input against a loopback
// server: quick add, opening a to-do, two steps with one ticked, back to the list whose row shows
// them, and the page opened again with its steps; the rows' info line.

#include <QPaintEvent>

#include "app/navigator.h"
#include "design/disclosure_mark.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/surface.h"
#include "features/todo/deadline_calendar.h"
#include "features/todo/todo_detail_page.h"
#include "features/todo/todo_page.h"
#include "features/todo/todo_views.h"
#include "module/features/diary/records_views_fixture.h"
#include "support/screenshot.h"

using namespace halvo;
using namespace halvo::todo;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class TodoViewsTest : public RecordsViewsFixture {
protected:
  // The to-do page opened on a list of `n` to-dos ("第0件事" on), once it shows them all; null when
  // it never did.
  TodoPage* openWithTodos(int n) {
    QJsonArray todos;
    for (int i = 0; i < n; ++i)
      todos.append(QJsonObject{{"id", i + 1}, {"title", QStringLiteral("第%1件事").arg(i)}});
    answer("/user/todo/list",
           QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"todos", todos}}}})
               .toJson(QJsonDocument::Compact)
               .toStdString());
    nav->pushNamed(QStringLiteral("/pages/todo/todo"));
    auto* page = qobject_cast<TodoPage*>(nav->currentPage());
    if (!page || !spinUntil([&] { return page->bodyName() == u("list") && page->state()->todos.size() == n; }))
      return nullptr;
    return page;
  }
};

TEST(TodoRows, InfoLine) {
  TodoItem t;
  t.group = u("工作");
  TodoExt e;
  EXPECT_EQ(rowInfoParts(t, e), QStringList{u("工作")});
  e.ddl = u("2025-03-08 08:05");
  e.steps = {{u("a"), true}, {u("b"), false}};
  e.focusMinutes = 26;
  EXPECT_EQ(rowInfoParts(t, e), (QStringList{u("2025-03-08 08:05"), u("工作"), u("步骤 1/2"), u("专注 2")}));
  t.group.clear();
  e = TodoExt{};
  EXPECT_TRUE(rowInfoParts(t, e).isEmpty());
}

TEST_F(TodoViewsTest, AddATodoGiveItTwoStepsTickOneAndOpenItAgain) {
  answer("/user/todo/list", R"({"code":0,"data":{"todos":[]}})");
  answer("/user/todo/add", R"({"code":0})");
  nav->pushNamed(QStringLiteral("/pages/todo/todo"));
  auto* page = qobject_cast<TodoPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == QLatin1String("empty"); }));

  answer("/user/todo/list", R"({"code":0,"data":{"todos":[{"id":41,"title":"写周报"}]}})");
  typeText(page->addField()->editor(), u("写周报"));
  EXPECT_EQ(page->addButton()->label(), u("记下"));
  QTest::keyClick(page->addField()->editor(), Qt::Key_Return);
  // While the to-do is on its way the button says so and takes no taps.
  if (page->state()->adding) {
    EXPECT_EQ(page->addButton()->label(), u("添加中"));
    EXPECT_FALSE(page->addButton()->buttonEnabled());
  }
  ASSERT_TRUE(spinUntil([&] { return page->bodyName() == QLatin1String("list"); }));
  ASSERT_TRUE(spinUntil([&] { return !page->state()->adding; }));
  EXPECT_EQ(page->addButton()->label(), u("记下"));
  EXPECT_EQ(bodiesTo("/user/todo/add").size(), 1u);
  ASSERT_TRUE(spinUntil([&] { return visibleNamed<QWidget>(page, "todoRow").size() == 1; }));
  saveScreenshot(page, "todo_page_list");

  // Open it, add two steps and tick the first.
  click(visibleNamed<QWidget>(page, "todoTitle").value(0));
  auto* detail = qobject_cast<TodoDetailPage*>(nav->currentPage());
  ASSERT_TRUE(detail);
  settle();
  for (const char* step : {"列提纲", "写初稿"}) {
    ASSERT_TRUE(spinUntil([&] { return !visibleNamed<design::PaperField>(detail, "stepField").isEmpty(); }));
    auto* field = visibleNamed<design::PaperField>(detail, "stepField").value(0);
    typeText(field->editor(), u(step));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    settle();
  }
  ASSERT_TRUE(spinUntil([&] { return visibleNamed<QWidget>(detail, "stepRow").size() == 2; }));
  click(visibleNamed<QWidget>(visibleNamed<QWidget>(detail, "stepRow")[0], "checkMark").value(0));
  settle();
  EXPECT_EQ(detail->state()->ext.doneSteps(), 1);
  saveScreenshot(detail, "todo_detail_steps");

  // Back to the list (nothing unsaved: it closes at once) and the row shows the steps.
  click(detail->findChild<design::BackButton*>());
  settle();
  ASSERT_EQ(nav->currentPage(), page);
  ASSERT_TRUE(spinUntil([&] {
    const auto infos = visibleNamed<QWidget>(page, "todoInfo");
    if (infos.isEmpty()) return false;
    for (auto* t : infos.first()->findChildren<design::PaperText*>())
      if (t->text() == u("步骤 1/2")) return true;
    return false;
  }));

  ASSERT_TRUE(spinUntil([&] { return !visibleNamed<QWidget>(page, "todoTitle").isEmpty(); }));
  click(visibleNamed<QWidget>(page, "todoTitle").value(0));
  auto* again = qobject_cast<TodoDetailPage*>(nav->currentPage());
  ASSERT_TRUE(again);
  settle();
  EXPECT_TRUE(spinUntil([&] { return visibleNamed<QWidget>(again, "stepRow").size() == 2; }));
  EXPECT_EQ(again->state()->ext.doneSteps(), 1);
}

// A long list builds the rows near the screen, not one per to-do: the page opened on 60 and on
// 240 to-dos builds the same rows; ticking one builds at most the row that moves into view (the
// ticked one goes to the "已完成" part at the end), not the list again; paged down, the rows
// scrolled past are let go.
TEST_F(TodoViewsTest, ALongListBuildsTheRowsNearTheScreenAndATickBuildsNoOthers) {
  answer("/user/todo/update", R"({"code":0})");
  answer("/user/todo/groups", R"({"code":0,"data":{"groups":[]}})");
  constexpr int kFewRows = 80;  // about seven pages of rows
  std::map<int, std::vector<int>> perList;
  for (const int n : {60, 240}) {
    SCOPED_TRACE(n);
    TodoPage* page = openWithTodos(n);
    ASSERT_TRUE(page) << "the page never showed the " << n << " to-dos";
    settle();
    // Rows on the page; each is marked when first seen, so an unmarked one was built since.
    auto rows = [&] { return visibleNamed<QWidget>(page, "todoRow"); };
    auto fresh = [&] {
      int k = 0;
      for (QWidget* r : rows()) {
        if (r->property("seen").toBool()) continue;
        r->setProperty("seen", true);
        ++k;
      }
      return k;
    };
    std::vector<int>& counts = perList[n];
    counts.push_back(fresh());
    EXPECT_GT(counts.back(), 0);
    EXPECT_LE(counts.back(), kFewRows);

    // Tick the second to-do with a click on its check mark.
    QWidget* second = nullptr;
    for (QWidget* r : rows()) {
      for (auto* t : r->findChildren<design::PaperText*>(QStringLiteral("todoTitle")))
        if (t->text() == u("第1件事")) second = r;
    }
    ASSERT_TRUE(second);
    const size_t ticks = bodiesTo("/user/todo/update").size();
    click(visibleNamed<QWidget>(second, "checkMark").value(0));
    ASSERT_TRUE(spinUntil([&] { return bodiesTo("/user/todo/update").size() == ticks + 1; }));
    settle();
    ASSERT_EQ(page->state()->doneCount(), 1);
    counts.push_back(fresh());
    EXPECT_LE(counts.back(), 1) << "rows built by one tick";

    // Paged down: the rows in view are built as they come, the others let go.
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    int most = 0;
    for (int step = 0; bar->value() < bar->maximum() && step < 12; ++step) {
      bar->setValue(bar->value() + bar->pageStep());
      QCoreApplication::processEvents();
      most = std::max(most, int(rows().size()));
    }
    settle();
    EXPECT_LE(most, kFewRows) << "rows built at once while paging through " << n << " to-dos";
    nav->pop();
    settle();
  }
  // The same rows whether the list holds 60 to-dos or 240.
  EXPECT_EQ(perList[60], perList[240]);
}

// Sums the area every widget is asked to paint (device-independent pixels of each paint
// event's region).
class PaintedArea : public QObject {
public:
  PaintedArea() { qApp->installEventFilter(this); }
  ~PaintedArea() override { qApp->removeEventFilter(this); }
  qint64 pixels = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType())
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        pixels += qint64(r.width()) * r.height();
    return false;
  }
};

// The list's card casts its shadow without a graphics effect: a tick paints the widgets it changed
// where they stand, not the whole card again through a picture of it (the card, as tall as the
// whole list, was rendered into a picture of its full height for every tick: 41x the time from
// 100 to 1,000 to-dos). No widget on the page is drawn through a graphics effect, the area painted
// for one tick stays the same for both lists, and the page's shadows are blurred once, not for
// each paint.
TEST_F(TodoViewsTest, ATickRepaintsTheSameAreaHoweverLongTheList) {
  answer("/user/todo/update", R"({"code":0})");
  answer("/user/todo/groups", R"({"code":0,"data":{"groups":[]}})");
  std::map<int, qint64> painted;
  for (const int n : {100, 1000}) {
    SCOPED_TRACE(n);
    TodoPage* page = openWithTodos(n);
    ASSERT_TRUE(page) << "the page never showed the " << n << " to-dos";
    settle();
    int surfaces = 0;
    for (design::Surface* s : page->findChildren<design::Surface*>())
      surfaces += s->widget()->isVisible() && !s->shadows().isEmpty();
    EXPECT_GT(surfaces, 0) << "no card casts a shadow";
    for (QWidget* w : page->findChildren<QWidget*>())
      EXPECT_FALSE(w->isVisible() && w->graphicsEffect()) << w->metaObject()->className();

    QWidget* second = nullptr;
    for (QWidget* r : visibleNamed<QWidget>(page, "todoRow"))
      for (auto* t : r->findChildren<design::PaperText*>(QStringLiteral("todoTitle")))
        if (t->text() == u("第1件事")) second = r;
    ASSERT_TRUE(second);
    const int blurred = design::shadowCacheMisses();
    const size_t ticks = bodiesTo("/user/todo/update").size();
    {
      PaintedArea area;
      click(visibleNamed<QWidget>(second, "checkMark").value(0));
      ASSERT_TRUE(spinUntil([&] { return bodiesTo("/user/todo/update").size() == ticks + 1; }));
      settle();
      painted[n] = area.pixels;
    }
    ASSERT_EQ(page->state()->doneCount(), 1);
    EXPECT_EQ(design::shadowCacheMisses(), blurred) << "shadows blurred again for a tick";
    nav->pop();
    settle();
  }
  EXPECT_GT(painted[100], 0);
  EXPECT_LE(painted[1000], painted[100] * 3 / 2)
      << "painted " << painted[100] << " px for a tick among 100 to-dos, " << painted[1000] << " among 1,000";
}

TEST_F(TodoViewsTest, LeavingWithUnsavedChangesSavesFirst) {
  answer("/user/todo/update_detail", R"({"code":0})");
  nav->push(new QWidget);  // the page below it
  auto* detail = new TodoDetailPage(TodoItem::fromJson(QJsonDocument::fromJson(R"({"id":5,"title":"读书"})").object(), 0));
  nav->push(detail);
  settle();
  typeText(detail->titleField()->editor(), u("完"));
  EXPECT_TRUE(detail->state()->dirty);
  EXPECT_TRUE(detail->floatingSave()->isVisible());
  QPointer<TodoDetailPage> watched(detail);
  click(detail->findChild<design::BackButton*>());
  EXPECT_TRUE(spinUntil([&] { return nav->currentPage() != watched.data(); }));
  ASSERT_EQ(bodiesTo("/user/todo/update_detail").size(), 1u);
  EXPECT_EQ(bodiesTo("/user/todo/update_detail")[0].value("title").toString(), u("读书完"));
}

// While something is unsaved the floating save shows; the column ends above it, so neither a
// small nor a large window, at the top or scrolled to the end, has a row or field under it.
TEST_F(TodoViewsTest, NothingOfTheColumnLiesUnderTheFloatingSave) {
  auto* detail = new TodoDetailPage(TodoItem::fromJson(
      QJsonDocument::fromJson(R"({"id":5,"title":"读书","detail":"第三章"})").object(), 0));
  nav->push(detail);
  settle();
  typeText(detail->titleField()->editor(), u("完"));
  ASSERT_TRUE(spinUntil([&] { return detail->floatingSave()->isVisible(); }));
  QScrollBar* bar = detail->scrollArea()->verticalScrollBar();
  for (const QSize size : {QSize(866, 562), QSize(640, 420), QSize(1180, 760)}) {
    root->resize(size);
    settle();
    for (const bool end : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 x %2, %3")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(end ? QStringLiteral("scrolled to the end") : QStringLiteral("at the top"))
                       .toStdString());
      bar->setValue(end ? bar->maximum() : 0);
      settle();
      EXPECT_EQ(shownUnder(detail, detail->scrollArea(), detail->floatingSave()).join(u("; ")).toStdString(),
                "");
      // Nor under its glow, which shaded the text of a chip cut at the column's end (4.2:1).
      const design::Surface* surface = design::surfaceOf(detail->floatingSave());
      const QRect glow = surface->shadowArea();
      ASSERT_FALSE(glow.isEmpty());
      EXPECT_EQ(shownUnder(detail, detail->scrollArea(),
                           QRect(surface->shadowHost()->mapTo(detail, glow.topLeft()), glow.size()))
                    .join(u("; "))
                    .toStdString(),
                "");
    }
  }
  // Saved, the button goes and the column takes the page's height again.
  root->resize(866, 562);
  settle();
  const int withButton = detail->scrollArea()->height();
  detail->state()->dirty = false;
  detail->refresh();
  settle();
  EXPECT_FALSE(detail->floatingSave()->isVisible());
  EXPECT_GT(detail->scrollArea()->height(), withButton);
}

// Ticking the to-do greys its title and strikes it through (and unticking undoes it); a save
// in flight shows turning dots in the save action's place.
// Folding the done section turns its header's mark a quarter turn over a short ease-out, and
// unfolding turns it back; the mark is not swapped at once.
TEST_F(TodoViewsTest, TheDoneHeadersMarkTurnsAsTheSectionFolds) {
  answer("/user/todo/list",
         R"({"code":0,"data":{"todos":[{"id":1,"title":"读书"},{"id":2,"title":"跑步","status":"done"}]}})");
  nav->pushNamed(QStringLiteral("/pages/todo/todo"));
  auto* page = qobject_cast<TodoPage*>(nav->currentPage());
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return !visibleNamed<QWidget>(page, "doneHeader").isEmpty(); }));
  auto mark = [&] { return page->findChild<design::DisclosureMark*>(QStringLiteral("doneMark")); };
  ASSERT_TRUE(mark());
  EXPECT_EQ(mark()->turn(), page->state()->doneCollapsed ? 1.0 : 0.0);  // shown as it stands, not turning
  for (int i = 0; i < 2; ++i) {
    const bool folding = !page->state()->doneCollapsed;
    click(visibleNamed<QWidget>(page, "doneHeader").value(0));
    ASSERT_TRUE(spinUntil([&] { return mark() && mark()->open() == !folding; }));
    const double target = folding ? 1.0 : 0.0;
    bool between = false;  // seen part-way round
    EXPECT_TRUE(spinUntil([&] {
      between = between || (mark()->turn() > 0 && mark()->turn() < 1);
      return mark()->turn() == target;
    }));
    EXPECT_TRUE(between) << "turned at once";
  }
}

TEST_F(TodoViewsTest, DoneTitleIsStruckAndASaveShowsItsSpinner) {
  answer("/user/todo/update_status", R"({"code":0})");
  answer("/user/todo/update_detail", R"({"code":0})");
  auto* detail = new TodoDetailPage(TodoItem::fromJson(QJsonDocument::fromJson(R"({"id":5,"title":"读书"})").object(), 0));
  nav->push(detail);
  settle();
  auto* editor = detail->titleField()->editor();
  const design::DPalette pal = design::DQ::of(detail);
  EXPECT_FALSE(editor->font().strikeOut());
  // (Shown once the page has laid itself out, later on a loaded machine.)
  ASSERT_TRUE(spinUntil([&] { return !visibleNamed<QWidget>(detail, "checkMark").isEmpty(); }));
  for (bool done : {true, false}) {
    click(visibleNamed<QWidget>(detail, "checkMark").value(0));
    settle();
    ASSERT_EQ(detail->state()->done, done);
    EXPECT_EQ(editor->font().strikeOut(), done);
    EXPECT_EQ(editor->palette().color(QPalette::Text), done ? pal.inkFaint : pal.ink);
    if (done) saveScreenshot(detail, "todo_detail_done");
  }

  auto* save = detail->findChild<QWidget*>(QStringLiteral("saveAction"));
  auto* spinner = detail->findChild<QWidget*>(QStringLiteral("saveSpinner"));
  ASSERT_TRUE(save && spinner);
  EXPECT_FALSE(spinner->isVisible());
  typeText(editor, u("完"));
  click(save);
  ASSERT_TRUE(detail->state()->saving);
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_FALSE(save->isVisible());
  EXPECT_TRUE(spinUntil([&] { return !detail->state()->saving; }));
  EXPECT_FALSE(spinner->isVisible());
  EXPECT_TRUE(save->isVisible());
  EXPECT_EQ(bodiesTo("/user/todo/update_detail").size(), 1u);
}

// The deadline picker's month view: a day is chosen by a click within the allowed range only,
// the arrows and keys go month by month and stop at the range's ends, and the chosen day is
// marked in the to-do's colour.
TEST(DeadlineCalendarView, ChoosesDaysWithinItsRange) {
  DeadlineCalendar cal(QDate(2026, 12, 17), QDate(2026, 11, 20), QDate(2027, 1, 10), kTodoTone);
  cal.resize(300, cal.height());
  cal.show();
  EXPECT_EQ(cal.monthTitle(), u("2026年12月"));
  EXPECT_EQ(cal.dayRect(QDate(2026, 12, 1)).left(), cal.dayRect(QDate(2026, 12, 8)).left())
      << "a week a row";
  EXPECT_LT(cal.dayRect(QDate(2026, 12, 7)).left(), cal.dayRect(QDate(2026, 12, 1)).left())
      << "Monday first: the 7th (a Monday) opens its row";
  QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.dayRect(QDate(2026, 12, 25)).center().toPoint());
  EXPECT_EQ(cal.selectedDate(), QDate(2026, 12, 25));
  const QImage picture = cal.grab().toImage();
  EXPECT_EQ(QColor(picture.pixel(cal.dayRect(QDate(2026, 12, 25)).center().toPoint() + QPoint(-8, -8))),
            kTodoTone);

  struct Step {
    QPointF at;
    QString month;
  };
  for (const auto& [at, month] : {Step{cal.nextRect().center(), u("2027年1月")},
                                  Step{cal.nextRect().center(), u("2027年1月")},  // the last month
                                  Step{cal.previousRect().center(), u("2026年12月")},
                                  Step{cal.previousRect().center(), u("2026年11月")},
                                  Step{cal.previousRect().center(), u("2026年11月")}}) {  // the first
    QTest::mouseClick(&cal, Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(cal.monthTitle(), month);
  }
  // Before the range: not chosen. Keys move the choice and keep to the range.
  QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.dayRect(QDate(2026, 11, 10)).center().toPoint());
  EXPECT_EQ(cal.selectedDate(), QDate(2026, 12, 25));
  QTest::keyClick(&cal, Qt::Key_Right);
  EXPECT_EQ(cal.selectedDate(), QDate(2026, 12, 26));
  QTest::keyClick(&cal, Qt::Key_PageDown);
  EXPECT_EQ(cal.selectedDate(), QDate(2027, 1, 10));
  EXPECT_EQ(cal.monthTitle(), u("2027年1月"));
}

}  // namespace
