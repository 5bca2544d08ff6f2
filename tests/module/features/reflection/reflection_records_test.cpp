// The rules of the reflection pages and the home page as tables: growth and home progress
// normalisation, the review report and its history, the context readers and platform detection,
// seal letters, the to-do filter, the pending line, the verse and stamp dates.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "features/home/home_page_state.h"
#include "features/reflection/context_state.h"
#include "features/reflection/growth_state.h"
#include "features/reflection/review_state.h"
#include "features/reflection/story_page.h"

using namespace halvo;
using namespace halvo::reflection;
using halvo::home::HomePageState;
using halvo::home::VelinRecent;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
QJsonValue val(const char* json) {
  return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

TEST(GrowthRecords, DimensionPercentsAndTheirFallbacks) {
  struct Case {
    const char* dim;
    int percent;
  };
  const Case cases[] = {
      {R"({"progress":0.35})", 35},
      {R"({"progress":10})", 1000},
      {R"({"progress":10.5})", 11},
      {R"({"progress_percent":0.35})", 0},
      {R"({"progress_percent":-5})", 0},
      {R"({"progress_percent":250000})", 100000},
      {R"({"progress_percent":null,"progress":0.5})", 50},
      {R"({})", 0},
      {R"({"progress":-3})", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Dim::fromJson(obj(c.dim)).percent, c.percent) << c.dim;
}

TEST(GrowthRecords, NumbersOfAnotherKindFailTheRead) {
  for (const char* bad : {R"({"progress_percent":"35"})", R"({"progress":"0.3"})", R"({"cycle":"1"})",
                          R"({"diary_count":true})"})
    EXPECT_THROW(Dim::fromJson(obj(bad)), WrongKind) << bad;
  EXPECT_THROW(GrowthState::overallOf(obj(R"({"overall":"80"})")), WrongKind);
}

TEST(GrowthRecords, NamesAvatarsAndMetaLines) {
  const Dim a = Dim::fromJson(obj(R"({"label":"健康","progress":1.35,"cycle":1,"diary_count":12.9})"));
  EXPECT_EQ(a.name, u("健康"));
  EXPECT_EQ(a.avatar(), u("健"));
  EXPECT_EQ(a.meta(), u("135% · 第 2 圈 · 12 条记录"));
  const Dim b = Dim::fromJson(obj(R"({"name":null,"label":null,"cycle":0})"));
  EXPECT_EQ(b.name, u("维度"));
  EXPECT_EQ(b.meta(), u("0% · 0 条记录"));
  EXPECT_EQ(Dim{}.avatar(), u("·"));
}

TEST(GrowthRecords, OverallRule) {
  struct Case {
    const char* progress;
    double overall;
  };
  const Case cases[] = {{R"({"overall":0.8})", 80},
                        {R"({"overall":-2})", 0},
                        {R"({"hub_progress":{"total":0.5},"overall":0.8})", 50},
                        {R"({"hub_progress":{},"overall":0.8})", 80},
                        {R"({"hub_progress":3,"overall":12})", 12},
                        {R"({"overall":10})", 1000},
                        {R"({})", 0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(GrowthState::overallOf(obj(c.progress)), c.overall) << c.progress;
}

TEST(GrowthRecords, KeywordsAreTrimmedWithoutBlanksOrRepeats) {
  EXPECT_EQ(GrowthState::keywordsOf(obj(R"({"profile":{"keywords":[" 读书 ","读书","",3,"跑步"]}})")),
            (QStringList{u("读书"), u("3"), u("跑步")}));
  EXPECT_EQ(GrowthState::keywordsOf(obj(R"({"profile":{"tags":["a"]}})")), QStringList{u("a")});
  EXPECT_TRUE(GrowthState::keywordsOf(obj(R"({"data":{"profile":{"tags":["a"]}}})")).isEmpty());
}

TEST(GrowthRecords, QuoteOfTheDay) {
  EXPECT_EQ(GrowthState::fallbackQuote(QDate(2025, 3, 7)), u("行到水穷处，坐看云起时。"));
  EXPECT_EQ(GrowthState::fallbackQuote(QDate(2025, 3, 6)), u("苔花如米小，也学牡丹开。"));
  EXPECT_EQ(GrowthState::fallbackQuote(QDate(2025, 3, 1)), u("不畏浮云遮望眼，只缘身在最高层。"));
}

TEST(ReviewRecords, ToList) {
  struct Case {
    const char* value;
    QStringList list;
  };
  const Case cases[] = {{R"("  一条  ")", {u("一条")}},
                        {R"("   ")", {}},
                        {R"([" a ", "", "  ", 3, null, "b"])", {u("a"), u("3"), u("b")}},
                        {R"(12)", {}},
                        {R"(null)", {}},
                        {R"({"a":1})", {}}};
  for (const Case& c : cases) EXPECT_EQ(ReviewState::toList(val(c.value)), c.list) << c.value;
}

TEST(ReviewRecords, ReportContentAndTheNestedReply) {
  const Report onlyCount = ReviewState::reportOf(obj(R"({"data":{"period":"三月","diary_count":4.7}})"));
  EXPECT_EQ(onlyCount.diaryCount, 4);
  EXPECT_FALSE(onlyCount.hasAny()) << "a period and a count are no content";
  const Report nested =
      ReviewState::reportOf(obj(R"({"data":{"data":{"letter":"  信 ","highlights":"亮点"}}})"));
  EXPECT_EQ(nested.letter, u("信"));
  EXPECT_EQ(nested.highlights, QStringList{u("亮点")});
  EXPECT_TRUE(nested.hasAny());
  for (const char* one :
       {R"({"data":{"outlook":"x"}})", R"({"data":{"next_focus":"x"}})", R"({"data":{"patterns":["x"]}})",
        R"({"data":{"insights":["x"]}})", R"({"data":{"suggestions":"x"}})"})
    EXPECT_TRUE(ReviewState::reportOf(obj(one)).hasAny()) << one;
  EXPECT_THROW(ReviewState::reportOf(obj(R"({"data":{"letter":"x","diary_count":"4"}})")), WrongKind);
}

TEST(ReviewRecords, CountsLeaveOutOnlyEmptyAndZero) {
  const auto stats =
      ReviewState::statsOf(obj(R"({"total_diaries":0,"total_days":"0.0","total_words":"","month_count":5})"));
  ASSERT_EQ(stats.size(), 2);
  EXPECT_EQ(stats[0].first, u("记录天数"));
  EXPECT_EQ(stats[0].second, u("0.0"));
  EXPECT_EQ(stats[1].first, u("本月新增"));
  EXPECT_TRUE(ReviewState::statsOf(obj(R"({"total_diaries":"0","total_days":null})")).isEmpty());
}

TEST(ReviewRecords, HistoryShapesAndRowFallbacks) {
  EXPECT_EQ(ReviewState::historyOf(obj(R"({"data":{"list":[{"a":1},2]}})")).size(), 1);
  EXPECT_EQ(ReviewState::historyOf(obj(R"({"data":{"summaries":[{},{}]}})")).size(), 2);
  EXPECT_EQ(ReviewState::historyOf(obj(R"({"data":[{}]})")).size(), 1);
  EXPECT_TRUE(ReviewState::historyOf(obj(R"({"data":{"list":"x"}})")).isEmpty());

  struct Case {
    const char* entry;
    const char* title;
    const char* date;
    const char* summary;
  };
  const Case cases[] = {
      {R"({"title":"三月","created_at":"2025-03-31 21:10:05","summary":"s"})", "三月", "2025-03-31", "s"},
      {R"({"period":"二月","period_end":"2025-02","letter":"l"})", "二月", "2025-02", "l"},
      {R"({"content":"c"})", "周期回顾", "", "c"},
      {R"({"title":null,"period":"p","summary":null,"letter":"l"})", "p", "", "l"},
  };
  for (const Case& c : cases) {
    const HistoryRow row = HistoryRow::of(obj(c.entry));
    EXPECT_EQ(row.title, u(c.title)) << c.entry;
    EXPECT_EQ(row.date, u(c.date)) << c.entry;
    EXPECT_EQ(row.summary, u(c.summary)) << c.entry;
  }
}

TEST(ReviewRecords, AdviceReading) {
  EXPECT_EQ(ReviewState::adviceOf(obj(R"({"data":{"content":" 稳一点 "}})")), u("稳一点"));
  EXPECT_EQ(ReviewState::adviceOf(obj(R"({"data":{"advice":null,"text":"t"}})")), u("t"));
  EXPECT_EQ(ReviewState::adviceOf(obj(R"({"data":"x","advice":"top"})")), u("top"));
  EXPECT_EQ(ReviewState::adviceOf(obj(R"({"data":{"advice":"   "}})")), QString());
}

TEST(ContextRecords, PlatformDetection) {
  struct Case {
    const char* text;
    const char* label;
  };
  const Case cases[] = {{"https://www.XiaoHongShu.com/explore/1", "小红书"},
                        {"http://xhslink.com/abc", "小红书"},
                        {"https://www.bilibili.com/video/BV1", "B站"},
                        {"看看 https://b23.tv/xyz 这个", "B站"},
                        {"https://MP.WEIXIN.QQ.COM/s/abc", "公众号"},
                        {"https://example.com/a", "网页"},
                        {"一段随手粘贴的文字", "网页"}};
  for (const Case& c : cases) EXPECT_EQ(ContextParseState::detectPlatform(u(c.text)), u(c.label)) << c.text;
}

TEST(ContextRecords, ReplyReaders) {
  EXPECT_EQ(ContextParseState::contextIdOf(obj(R"({"data":{"id":7}})")), u("7"));
  EXPECT_EQ(ContextParseState::contextIdOf(obj(R"({"data":{"context_id":"c1","id":"x"}})")), u("c1"));
  EXPECT_EQ(ContextParseState::contextIdOf(obj(R"({"data":"c1"})")), QString());
  const auto items =
      ContextParseState::historyOf(obj(R"({"data":{"records":[{"id":1,"topic":"t","platform":"B站",
      "create_time":"2025-03-01 10:00"},{},"x"]}})"));
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].contextId, u("1"));
  EXPECT_EQ(items[0].title, u("t"));
  EXPECT_EQ(items[0].detailLine(), u("B站 · 2025-03-01"));
  EXPECT_EQ(items[1].title, u("未命名分析"));
  EXPECT_EQ(items[1].detailLine(), u("网页 · ")) << "no date: nothing after the dot";
  EXPECT_EQ(ContextParseState::historyOf(obj(R"({"data":[{"id":"a"}]})")).size(), 1);

  struct Answer {
    const char* reply;
    const char* answer;
  };
  const Answer answers[] = {{R"({"data":{"answer":"a","content":"c"}})", "a"},
                            {R"({"data":{"content":"c","reply":"r"}})", "c"},
                            {R"({"data":{"reply":"r"}})", "r"},
                            {R"({"data":{}})", ""},
                            {R"({"data":"a"})", ""}};
  for (const Answer& a : answers)
    EXPECT_EQ(ContextDetailState::answerOf(obj(a.reply)), u(a.answer)) << a.reply;
}

TEST(ContextRecords, Greeting) {
  EXPECT_EQ(ContextDetailState::greeting(u("标题"), {u("甲"), u("乙")}),
            u("您好！我已经分析了这个内容。这是标题。\n\n主要内容包括：\n- 甲\n- "
              "乙\n\n您可以问我任何关于它的问题。"));
  EXPECT_EQ(ContextDetailState::greeting(u("T"), {}),
            u("您好！我已经分析了这个内容。这是T。\n\n主要内容包括：\n- "
              "暂无关键要点\n\n您可以问我任何关于它的问题。"));
}

TEST(HomeRecords, GrowthPercent) {
  struct Case {
    const char* raw;
    int percent;
  };
  const Case cases[] = {{"0.57", 57}, {"2.5", 250},    {"10", 1000}, {"12", 12},       {"10.5", 11},
                        {"-3", 0},    {R"("abc")", 0}, {"null", 0},  {R"("0.5")", 50}, {"true", 0}};
  for (const Case& c : cases) EXPECT_EQ(HomePageState::percentOf(val(c.raw)), c.percent) << c.raw;
}

TEST(HomeRecords, SealLetters) {
  auto letters = [](std::initializer_list<std::pair<const char*, const char*>> items) {
    QList<VelinRecent> out;
    for (const auto& [category, title] : items) {
      VelinRecent v;
      v.category = u(category);
      v.title = u(title);
      out << v;
    }
    return out;
  };
  EXPECT_EQ(HomePageState::sealLettersOf({}), QStringList{u("R")});
  const QStringList one =
      HomePageState::sealLettersOf(letters({{"work", "a"}, {"work", "b"}, {" work ", "c"}}));
  EXPECT_EQ(one.size(), 1);
  const QStringList many = HomePageState::sealLettersOf(
      letters({{"work", "a"}, {"finance", "b"}, {"relationship", "c"}, {"emotion", "d"}, {"health", "e"}}));
  EXPECT_EQ(many.size(), 3);
  EXPECT_EQ(many,
            HomePageState::sealLettersOf(letters({{"work", "a"}, {"finance", "b"}, {"relationship", "c"}})));
}

TEST(HomeRecords, OpenTodos) {
  struct Case {
    const char* reply;
    int open;
  };
  const Case cases[] = {
      {R"({"data":{"records":[{"title":"a"},{"status":"done"},{"status":1},{"status":true},{"is_done":1},
          {"is_done":true},{"status":"1"},{"is_done":0},"x"]}})",
       3},
      {R"({"data":[{"title":"a"}]})", 1},
      {R"({"data":{"todos":[{},{}]}})", 2},
      {R"({"data":{"data":[{}]}})", 1},
      {R"({"data":{"todos":null,"data":[{}]}})", 1},
      {R"({"data":{"records":{}}})", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HomePageState::openTodosOf(obj(c.reply)).size(), c.open) << c.reply;
  EXPECT_EQ(HomePageState::openTodosOf(obj(R"({"data":[{}]})"))[0].title, u("待办"));
}

TEST(HomeRecords, PendingHint) {
  struct Case {
    const char* reply;
    const char* hint;
  };
  const Case cases[] = {
      {R"({"data":{"pending":{"request_id":"r","status":"asking"}}})", "还有两句想问 · 答完就落笔"},
      {R"({"data":{"pending":{"request_id":"r","status":"generated"}}})", "写好了 · 去笺匣库拆开"},
      {R"({"data":{"pending":{"request_id":3,"status":"generating"}}})", "有一封在路上 · 正在写"},
      {R"({"data":{"pending":{"request_id":3}}})", "有一封在路上 · 正在写"},
      {R"({"data":{"pending":{"request_id":"","status":"asking"}}})", ""},
      {R"({"data":{"pending":null}})", ""},
      {R"({"data":"x"})", ""}};
  for (const Case& c : cases) EXPECT_EQ(HomePageState::pendingHintOf(obj(c.reply)), u(c.hint)) << c.reply;
}

TEST(HomeRecords, VerseFollowsTheLocalDate) {
  EXPECT_EQ(HomePageState::poemIndex(QDate(1970, 1, 1)), 0);
  EXPECT_EQ(HomePageState::poemIndex(QDate(1970, 1, 13)), 2);
  EXPECT_EQ(HomePageState::poemIndex(QDate(1969, 12, 31)), 9) << "taken non-negative";
  // One index per local day, changing at local midnight.
  const QDate d(2025, 3, 7);
  EXPECT_EQ((HomePageState::poemIndex(d) + 1) % 10, HomePageState::poemIndex(d.addDays(1)));
}

TEST(HomeRecords, StampShowsTheLettersDate) {
  const QDate today(2025, 3, 7);
  EXPECT_EQ(HomePageState::stampDate(u("2024-11-02T08:00:00"), today), u("11.02"));
  EXPECT_EQ(HomePageState::stampDate(u("2024-01-09 08:00"), today), u("01.09"));
  EXPECT_EQ(HomePageState::stampDate(QString(), today), u("03.07"));
  EXPECT_EQ(HomePageState::stampDate(u("yesterday"), today), u("03.07"));
}

TEST(StoryRecords, ChapterNumbers) {
  EXPECT_EQ(StoryPage::chapterNo(0), u("01"));
  EXPECT_EQ(StoryPage::chapterNo(2), u("03"));
  EXPECT_EQ(StoryPage::chapterNo(9), u("10"));
  EXPECT_EQ(StoryPage::chapters().size(), 3);
}

}  // namespace
