#include "shell_fixture.h"

#include <QInputMethodEvent>
#include <QLineEdit>

using namespace halvo;
using namespace halvo::test;
using halvo::desktop::PageSpec;
using halvo::desktop::QuickSwitcher;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

const QList<PageSpec>& catalogue() {
  static const QList<PageSpec> specs = DesktopFullShellState().buildSpecs();
  return specs;
}

QStringList titlesOf(const QList<int>& indices) {
  QStringList titles;
  for (int i : indices) titles << catalogue()[i].title;
  return titles;
}

TEST(QuickSwitcherCompute, MatchesTitleGroupIdAndSubtitleTheNamedModuleFirst) {
  struct Case {
    const char* query;
    QStringList titles;
  } cases[] = {
      {"todo", {u("待办")}},                 // by its id
      {"待办", {u("待办"), u("全部功能")}},  // the title first, then the all-features subtitle naming it
      {"me", {u("我的"), u("笺匣首页"), u("专注计时")}},  // the id "me" before "home" and "timer"
      {"c", {u("链接分析"), u("社群动态"), u("全部笺匣"), u("反馈共创")}},  // ids starting with it first
      {"记录", {u("全部笺匣"), u("手记"), u("待办"), u("记账")}},           // the group
      {"  LEDGER ", {u("记账")}},                                           // trimmed, any case
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(titlesOf(QuickSwitcher::compute(catalogue(), u(c.query))), c.titles) << c.query;
  }
  EXPECT_EQ(QuickSwitcher::compute(catalogue(), QStringLiteral(" \t ")).size(), 19);
  EXPECT_EQ(QuickSwitcher::compute(catalogue(), QString()).size(), 19);
}

class QuickSwitcherTest : public ::testing::Test {
protected:
  QuickSwitcherTest() {
    window = std::make_unique<QWidget>();
    window->resize(600, 500);
    switcher = new QuickSwitcher(
        catalogue(), 3, false, QColor(0xD9, 0xA4, 0x41), [this](int index) { closedWith.append(index); },
        window.get());
    switcher->setGeometry(20, 20, 560, 460);
    window->show();
    QApplication::setActiveWindow(window.get());
    spinUntil([&] { return switcher->queryField()->hasFocus(); });
  }
  // Types the text the way an input method commits it (QTest types ASCII only).
  void type(const QString& text) {
    QLineEdit* field = switcher->queryField();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
    drainEvents();
  }
  void press(Qt::Key k) {
    QTest::keyClick(switcher->queryField(), k);
    drainEvents();
  }

  std::unique_ptr<QWidget> window;
  QuickSwitcher* switcher;
  QList<int> closedWith;
};

TEST_F(QuickSwitcherTest, OpensWithEveryModuleAndTheFirstHighlighted) {
  EXPECT_EQ(switcher->results().size(), 19);
  EXPECT_EQ(switcher->highlight(), 0);
  EXPECT_TRUE(switcher->queryField()->hasFocus());
  EXPECT_EQ(switcher->queryField()->placeholderText(), u("跳转到…（输入模块名过滤）"));
  // The module on screen when it opened carries the tick.
  EXPECT_TRUE(switcher->rowHasTick(3));
  EXPECT_FALSE(switcher->rowHasTick(0));
}

TEST_F(QuickSwitcherTest, TheHighlightWrapsAndEditingPutsItBackOnTheFirst) {
  type(u("记录"));
  ASSERT_EQ(switcher->results().size(), 4);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(switcher->highlight(), 2);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  EXPECT_EQ(switcher->highlight(), 0);
  press(Qt::Key_Up);
  EXPECT_EQ(switcher->highlight(), 3);
  // The tick follows the module, whatever the query.
  EXPECT_TRUE(switcher->rowHasTick(1));

  type(u("记"));
  EXPECT_EQ(switcher->highlight(), 0);
  // Key-repeat does not move the highlight.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
  EXPECT_FALSE(switcher->onKey(&repeat));
  EXPECT_EQ(switcher->highlight(), 0);
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  ASSERT_EQ(closedWith.size(), 1);
  EXPECT_EQ(closedWith[0], switcher->results()[1]);
}

TEST_F(QuickSwitcherTest, EnterOpensTheModuleWhoseIdIsTyped) {
  type(QStringLiteral("me"));
  press(Qt::Key_Return);
  ASSERT_EQ(closedWith.size(), 1);
  EXPECT_EQ(catalogue()[closedWith[0]].id, QStringLiteral("me"));
}

TEST_F(QuickSwitcherTest, NoMatchShowsItsLineAndTheKeysChangeNothing) {
  type(QStringLiteral("zzz"));
  EXPECT_TRUE(switcher->showsNoMatch());
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Enter}) press(k);
  EXPECT_EQ(switcher->highlight(), 0);
  EXPECT_TRUE(closedWith.isEmpty());
  press(Qt::Key_Escape);
  EXPECT_EQ(closedWith, QList<int>{-1});
}

TEST_F(QuickSwitcherTest, ThePointerHighlightsAndAClickOpens) {
  QWidget* row = switcher->rowAt(2);
  ASSERT_NE(row, nullptr);
  QTest::mouseMove(row, row->rect().center());
  drainEvents();
  EXPECT_EQ(switcher->highlight(), 2);
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  drainEvents();
  EXPECT_EQ(closedWith, QList<int>{2});
}

}  // namespace
