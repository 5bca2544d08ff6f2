#include <gtest/gtest.h>

#include <QJsonObject>

#include "design/palette.h"
#include "design/wax.h"

using namespace halvo::design;

namespace {

QStringList texts(const QList<MdRun>& runs) {
  QStringList out;
  for (const MdRun& r : runs) out << r.text;
  return out;
}

TEST(Wax, ColourOfALetter) {
  const std::pair<QString, QString> cases[] = {{"", "#7F9A83"},  {"a", "#C2705F"},  {"A", "#C2705F"},
                                               {"z", "#77807A"}, {"。", "#8C8578"}, {"AB", "#8C8578"}};
  for (const auto& [letter, hex] : cases)
    EXPECT_EQ(colorToHex(waxColorOf(letter)), hex) << letter.toStdString();
}

TEST(Wax, ShapeOfALetter) {
  const std::pair<QString, int> cases[] = {{"A", 3}, {"B", 0}, {"C", 2}, {"D", 4}, {"E", 1}, {"F", 3},
                                           {"R", 2}, {"", 2},  {"O", 1}, {"W", 2}, {"Z", 3}, {"a", 3}};
  for (const auto& [letter, shape] : cases) EXPECT_EQ(waxShapeOf(letter), shape) << letter.toStdString();
}

TEST(Wax, UserColoursOverrideAndExport) {
  loadWaxColors({});
  setWaxColor("a", hexColor("#123456"));
  EXPECT_EQ(colorToHex(waxColorOf("A")), "#123456");
  const auto exported = exportWaxColors();
  ASSERT_EQ(exported.size(), 1);
  EXPECT_EQ(exported[0].first, "A");
  EXPECT_EQ(exported[0].second, "#123456");
  setWaxColor("A", std::nullopt);
  EXPECT_EQ(colorToHex(waxColorOf("A")), "#C2705F");
  setWaxColor("", hexColor("#123456"));  // no key: nothing happens
  EXPECT_TRUE(exportWaxColors().isEmpty());
}

TEST(Wax, LoadKeepsOnlyReadableVisibleColours) {
  loadWaxColors(
      QJsonObject{{"b", "#abc"}, {"C", "#00FF0000"}, {"D", "not a colour"}, {"E", 12}, {"F", true}});
  const auto exported = exportWaxColors();
  ASSERT_EQ(exported.size(), 1);
  EXPECT_EQ(exported[0].first, "B");
  EXPECT_EQ(exported[0].second, "#AABBCC");
  loadWaxColors({});
}

TEST(Wax, SealLetterOfACategory) {
  const std::pair<QString, QString> cases[] = {
      {"self_cognition", "S"}, {"Self_Cognition", "S"},  {"  WORK ", "W"},
      {"我和家庭的财务", "F"},                            // money is tested before relationships
      {"career", "C"},         {"career planning", "C"},  // no keyword: first Latin letter
      {"zebra career", "Z"},   {"12345", "O"},           {"", "O"},
      {"情绪", "E"},           {"人生方向", "M"},        {"自我", "S"}};
  for (const auto& [text, letter] : cases) EXPECT_EQ(sealLetterOf(text), letter) << text.toStdString();
}

TEST(Wax, InitialOfATitle) {
  const std::pair<QString, QString> cases[] = {{"长大以后", "Z"},   {"出发", "S"},   {"成长", "Y"},
                                               {"2026 hello", "H"}, {"？！。", "O"}, {"", "O"},
                                               {"《我的》", "W"}};
  for (const auto& [title, letter] : cases) EXPECT_EQ(initialOf(title), letter) << title.toStdString();
}

TEST(Wax, LabelsAndCategoryPick) {
  EXPECT_EQ(letterLabelOf("w"), "工作学习");
  EXPECT_EQ(letterLabelOf("Q"), "其他");
  EXPECT_EQ(
      pickCategoryOf(QJsonObject{{"topic_category", "  "}, {"dimension_name", " 情绪 "}, {"category", "x"}}),
      "情绪");
  EXPECT_EQ(pickCategoryOf(QJsonObject{}), "");
}

TEST(MdRuns, StripsLineMarksAndSplitsEmphasis) {
  const QString text = "  ## 标题\n> 引用的话\n- 一项\n**重点**后面的话";
  EXPECT_EQ(texts(mdRuns(text)), (QStringList{"标题\n引用的话\n· 一项\n", "重点", "后面的话"}));
  EXPECT_EQ(texts(mdRuns("a ** b")), QStringList{"a ** b"});
  EXPECT_EQ(texts(mdRuns("a****b")), QStringList{"a****b"});
  EXPECT_TRUE(mdRuns("").isEmpty());
  EXPECT_EQ(plainOf("**x**y"), "xy");
}

TEST(BriefOf, CutsAtAMarkFromIndexSeventeen) {
  const QString forty(40, QChar(u'字'));
  EXPECT_EQ(briefOf(forty), forty);
  auto withMarkAt = [](int index) {
    QString t(60, QChar(u'字'));
    t[index] = QChar(u'。');
    return t;
  };
  EXPECT_EQ(briefOf(withMarkAt(20)), withMarkAt(20).left(21) + "…");
  EXPECT_EQ(briefOf(withMarkAt(12)), withMarkAt(12).left(44) + "…");
  EXPECT_EQ(briefOf(withMarkAt(44)), withMarkAt(44).left(45) + "…");
  EXPECT_EQ(briefOf("第一行  \n  第二行"), "第一行 第二行");
}

}  // namespace
