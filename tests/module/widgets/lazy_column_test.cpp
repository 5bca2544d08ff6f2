// The lazy column in a scroll area, in offscreen Qt: what it builds, measures and places for a
// list of n and of 4n rows, what a change and a reload keep, what it lets go far from the screen
// and what it never lets go, and where the reader's place stays while rows find their heights.
#include "widgets/lazy_column.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

using namespace halvo;

namespace {

// A row of a fixed height for any width, which counts how often it is asked.
class Row : public QWidget {
public:
  explicit Row(int height) : height_(height) {}
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override {
    ++asked;
    return height_;
  }
  QSize sizeHint() const override { return QSize(100, height_); }
  static inline int asked = 0;

private:
  int height_;
};

// A page: a header, the column and a footer in a scroll area of 400 x 600.
struct Page {
  Page() {
    area.resize(400, 600);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* header = new QWidget;
    header->setFixedHeight(100);
    col->addWidget(header);
    column = new LazyColumn(4);
    col->addWidget(column);
    col->addStretch(1);
    area.setWidget(content);
  }
  void show() {
    area.show();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QScrollBar* bar() { return area.verticalScrollBar(); }
  QScrollArea area;
  LazyColumn* column;
};

// n rows of `height` px; row i's key is keys(i).
std::vector<LazyColumn::Row> rows(int n, int height, const std::function<QString(int)>& keys = {}) {
  std::vector<LazyColumn::Row> out;
  for (int i = 0; i < n; ++i) {
    out.push_back({QString::number(i), keys ? keys(i) : QString(), QStringLiteral("row"), [height, i] {
                     auto* r = new Row(height);
                     r->setObjectName(QStringLiteral("row%1").arg(i));
                     return r;
                   }});
  }
  return out;
}

// Built rows, as the user would see them.
int shown(LazyColumn* c) {
  int n = 0;
  for (int i = 0; i < c->count(); ++i) n += c->widgetAt(i) && c->widgetAt(i)->isVisibleTo(c) ? 1 : 0;
  return n;
}

// Work as the list grows from n to 4n rows, the screen the same: building, measuring (the rows'
// height-for-width) and placing at the first showing and at each page scrolled stay the same.
TEST(LazyColumn, WorkFollowsTheScreenNotTheList) {
  std::map<int, std::vector<int>> work;
  for (const int n : {500, 2000}) {
    SCOPED_TRACE(n);
    Page page;
    page.column->setEstimate(QStringLiteral("row"), 50);
    page.column->setRows(rows(n, 50));
    Row::asked = 0;
    page.show();
    auto& w = work[n];
    const LazyColumn::Counts first = page.column->counts();
    w.insert(w.end(), {first.built, first.measured, Row::asked});
    EXPECT_EQ(page.column->height(), n * 54 - 4);
    // A page down in the middle of the list.
    page.bar()->setValue(20000);
    Page::settle();
    const LazyColumn::Counts before = page.column->counts();
    const int askedBefore = Row::asked;
    page.bar()->setValue(page.bar()->value() + page.bar()->pageStep());
    Page::settle();
    const LazyColumn::Counts after = page.column->counts();
    w.insert(w.end(), {after.built - before.built, after.measured - before.measured, Row::asked - askedBefore,
                       after.placed - before.placed});
    EXPECT_GT(after.built, before.built);
    EXPECT_LE(shown(page.column), 2 * (LazyColumn::kKeepPages * 2 + 1) * 600 / 54);
  }
  EXPECT_EQ(work[500], work[2000]);
}

// A change builds the rows whose key changed (near the screen) and keeps every other widget; the
// same rows again build nothing and keep the scroll position; a row that went is let go.
TEST(LazyColumn, AChangeBuildsWhatChangedAndAReloadKeepsThePlace) {
  Page page;
  page.column->setRows(rows(300, 40));
  page.show();
  page.bar()->setValue(3000);
  Page::settle();
  const int place = page.bar()->value();
  std::map<int, QPointer<QWidget>> before;
  for (int i = 0; i < page.column->count(); ++i)
    if (page.column->widgetAt(i)) before[i] = page.column->widgetAt(i);
  ASSERT_FALSE(before.empty());
  const int built = page.column->counts().built;

  page.column->setRows(rows(300, 40));
  Page::settle();
  EXPECT_EQ(page.column->counts().built, built);
  // The same ids in the same order pair by place: no row's id is looked up.
  EXPECT_EQ(page.column->counts().looked, 0);
  EXPECT_EQ(page.bar()->value(), place);
  for (const auto& [i, w] : before) EXPECT_EQ(page.column->widgetAt(i), w.data()) << i;

  // Row 80 (on screen) shows something else now.
  const int changed = 80;
  ASSERT_TRUE(before.count(changed));
  page.column->setRows(rows(300, 40, [](int i) { return i == 80 ? QStringLiteral("ticked") : QString(); }));
  Page::settle();
  EXPECT_EQ(page.column->counts().built, built + 1);
  EXPECT_TRUE(before[changed].isNull());
  for (const auto& [i, w] : before)
    if (i != changed) EXPECT_EQ(page.column->widgetAt(i), w.data()) << i;
  EXPECT_EQ(page.bar()->value(), place);

  // The last row goes: the others stay.
  auto fewer = rows(299, 40, [](int i) { return i == 80 ? QStringLiteral("ticked") : QString(); });
  page.column->setRows(std::move(fewer));
  Page::settle();
  EXPECT_EQ(page.column->counts().built, built + 1);
  EXPECT_EQ(page.column->count(), 299);
  EXPECT_EQ(page.column->counts().looked, 0);
}

// Rows that move keep their widgets wherever they go; rows of one id pair with the old ones in
// their order; a changed revision builds the row again as a changed key does.
TEST(LazyColumn, MovedRowsKeepTheirWidgetsAndRepeatedIdsPairInOrder) {
  // One row per letter of `ids`, the letter its id.
  const auto list = [](const char* ids, const std::map<int, quint64>& revisions = {}) {
    std::vector<LazyColumn::Row> out;
    for (int i = 0; ids[i]; ++i) {
      const auto r = revisions.find(i);
      out.push_back({QString(QLatin1Char(ids[i])), QString(), QStringLiteral("row"),
                     [] { return new Row(30); }, r == revisions.end() ? 0 : r->second});
    }
    return out;
  };
  Page page;
  page.column->setRows(list("abaca"));
  page.show();
  const auto widgets = [&] {
    std::vector<QWidget*> out;
    for (int i = 0; i < page.column->count(); ++i) out.push_back(page.column->widgetAt(i));
    return out;
  };
  const std::vector<QWidget*> w = widgets();
  const int built = page.column->counts().built;
  ASSERT_EQ(built, 5);

  // b moves first; the three a's keep their order among themselves; c goes; d comes.
  page.column->setRows(list("baada"));
  Page::settle();
  const std::vector<QWidget*> moved = widgets();
  EXPECT_EQ(moved[0], w[1]);
  EXPECT_EQ(moved[1], w[0]);
  EXPECT_EQ(moved[2], w[2]);
  EXPECT_EQ(moved[4], w[4]);
  EXPECT_EQ(page.column->counts().built, built + 1);
  EXPECT_EQ(page.column->counts().looked, 5);

  // The second a shows something else: it alone is built again.
  page.column->setRows(list("baada", {{2, 7}}));
  Page::settle();
  const std::vector<QWidget*> changed = widgets();
  EXPECT_EQ(page.column->counts().built, built + 2);
  EXPECT_NE(changed[2], moved[2]);
  for (const int i : {0, 1, 3, 4}) EXPECT_EQ(changed[size_t(i)], moved[size_t(i)]) << i;
}

// Rows far from the screen are let go, however far the reader scrolls; the row that holds the
// keyboard focus is not, and comes back into view with what was typed in it.
TEST(LazyColumn, FarRowsAreLetGoButNotTheOneWithTheFocus) {
  Page page;
  std::vector<LazyColumn::Row> list = rows(1000, 40);
  list[3].build = [] {
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("field"));
    return field;
  };
  page.column->setRows(std::move(list));
  page.show();
  page.area.activateWindow();
  Page::settle();
  auto* field = qobject_cast<QLineEdit*>(page.column->widgetAt(3));
  ASSERT_TRUE(field);
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("half a line"));
  int most = 0;
  while (page.bar()->value() < page.bar()->maximum()) {
    page.bar()->setValue(page.bar()->value() + page.bar()->pageStep());
    QCoreApplication::processEvents();
    most = std::max(most, shown(page.column));
  }
  Page::settle();
  EXPECT_LE(most, (LazyColumn::kKeepPages * 2 + 2) * 600 / 44 + 2);
  EXPECT_GT(page.column->counts().released, 800);
  EXPECT_EQ(page.column->widgetAt(3), field);
  page.bar()->setValue(0);
  Page::settle();
  EXPECT_EQ(page.column->widgetAt(3), field);
  EXPECT_EQ(field->text(), QStringLiteral("half a line"));
}

// Rows counted at one height and found taller when built: the reader jumps into the middle of
// the list and scrolls back up, and the row at the top of the screen stays where it is while the
// rows above it are built and turn out three times as tall as counted.
TEST(LazyColumn, TheRowAtTheTopStaysWhileRowsAboveFindTheirHeights) {
  Page page;
  page.column->setEstimate(QStringLiteral("row"), 20);
  static bool tall = false;
  tall = false;
  std::vector<LazyColumn::Row> list;
  for (int i = 0; i < 600; ++i)
    list.push_back(
        {QString::number(i), QString(), QStringLiteral("row"), [] { return new Row(tall ? 60 : 20); }});
  page.column->setRows(std::move(list));
  page.show();
  page.bar()->setValue(page.bar()->maximum() / 2);
  Page::settle();
  // From here on the rows not built yet turn out taller than their kind was counted.
  tall = true;
  for (int step = 0; step < 12; ++step) {
    // The row at the top of the screen and where it shows.
    const QPoint top = page.column->mapFrom(page.area.viewport(), QPoint(0, 0));
    int index = -1;
    for (int i = 0; i < page.column->count(); ++i) {
      QWidget* w = page.column->widgetAt(i);
      if (w && w->isVisibleTo(page.column) && w->geometry().contains(QPoint(1, top.y()))) index = i;
    }
    ASSERT_GE(index, 0);
    const int onScreen = page.column->widgetAt(index)->mapTo(page.area.viewport(), QPoint(0, 0)).y();
    // Up by a third of a page: rows above come near and are built.
    page.bar()->setValue(page.bar()->value() - 200);
    Page::settle();
    ASSERT_TRUE(page.column->widgetAt(index));
    EXPECT_EQ(page.column->widgetAt(index)->mapTo(page.area.viewport(), QPoint(0, 0)).y(), onScreen + 200)
        << "step " << step;
  }
  EXPECT_GT(page.column->counts().built, 100);
}

// Taken to the end (the scroll bar dragged down), the reader sees the column's end, whether the
// last rows turn out taller or shorter than they were counted (a long text's last chunk is short).
TEST(LazyColumn, AReaderAtTheEndStaysAtTheEndWhileTheLastRowsFindTheirHeights) {
  for (const int last : {5, 60}) {
    SCOPED_TRACE(last);
    Page page;
    page.column->setEstimate(QStringLiteral("row"), 20);
    std::vector<LazyColumn::Row> list;
    for (int i = 0; i < 600; ++i)
      list.push_back({QString::number(i), QString(), QStringLiteral("row"),
                      [i, last] { return new Row(i >= 560 ? last : 20); }});
    page.column->setRows(std::move(list));
    page.show();
    page.bar()->setValue(page.bar()->maximum());
    Page::settle();
    EXPECT_EQ(page.bar()->value(), page.bar()->maximum());
    QWidget* end = page.column->widgetAt(599);
    ASSERT_TRUE(end);
    // The footer's stretch is nothing here: the column's end is the page's.
    EXPECT_EQ(end->mapTo(page.area.viewport(), QPoint(0, end->height())).y(), page.area.viewport()->height());
  }
}

// Another look (a palette) builds the rows near the screen again and keeps their heights.
TEST(LazyColumn, ANewLookBuildsTheRowsNearTheScreenAgain) {
  Page page;
  page.column->setRows(rows(400, 40), QStringLiteral("light"));
  page.show();
  const int built = page.column->counts().built;
  const int live = shown(page.column);
  const int height = page.column->height();
  page.column->setRows(rows(400, 40), QStringLiteral("dark"));
  Page::settle();
  EXPECT_EQ(page.column->counts().built, built + live);
  EXPECT_EQ(page.column->height(), height);
}

}  // namespace
