// How the points, mall, activity and form pages read the service's replies and compose what
// they send, as tables of cases.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "features/feature/activity/system_activity_state.h"
#include "features/feature/harbour/letter_form_state.h"
#include "features/feature/mall/mall_state.h"
#include "features/feature/points/points_state.h"

using namespace halvo::feature;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

TEST(PointRecordTest, AmountsReadAsSignedWholeOrDecimalNumbers) {
  const struct {
    const char* entry;
    const char* amount;
    bool gain;
  } cases[] = {
      {R"({"change":5})", "+5", true},
      {R"({"change":5.0})", "+5", true},
      {R"({"change":-2})", "-2", false},
      {R"({"change":0})", "0", false},
      {R"({"change":2.5})", "+2.5", true},
      {R"({"amount":"3"})", "+3", true},
      {R"({"points":"abc"})", "0", false},
      {R"({})", "0", false},
      {R"({"change":null,"amount":-7})", "-7", false},
      {R"({"change":"-0"})", "0", false},
  };
  for (const auto& c : cases) {
    const PointRecord r = PointRecord::fromJson(obj(c.entry));
    EXPECT_EQ(r.amountText, u(c.amount)) << c.entry;
    EXPECT_EQ(r.gain(), c.gain) << c.entry;
  }
}

TEST(PointRecordTest, TitleAndTimeFallBackInOrderAndTheTimeIsCutAt16) {
  EXPECT_EQ(PointRecord::fromJson(obj(R"({"reason":"签到","change_type":"x"})")).title, u("签到"));
  EXPECT_EQ(PointRecord::fromJson(obj(R"({"change_type":"daily_login"})")).title, u("daily_login"));
  EXPECT_EQ(PointRecord::fromJson(obj(R"({"title":null})")).title, u("积分变动"));
  EXPECT_EQ(PointRecord::fromJson(obj(R"({"create_time":"2024-05-01"})")).time, u("2024-05-01"));
  const struct {
    const char* time;
    const char* shown;
  } times[] = {{"2024-05-01 12:34", "2024-05-01 12:34"},
               {"2024-05-01 12:34:56", "2024-05-01 12:34"},
               {"2024-05-01 12:345", "2024-05-01 12:34"},
               {"", ""}};
  for (const auto& t : times)
    EXPECT_EQ((PointRecord{u("t"), u("0"), u(t.time)}.shownTime()), u(t.shown)) << t.time;
}

TEST(PointsReplyTest, BalanceTakesTheFirstValueAndShowsADashWithoutOne) {
  const struct {
    const char* reply;
    const char* shown;
  } cases[] = {
      {R"({"data":{"balance":12}})", "12"},
      {R"({"points":0,"data":{"points":9}})", "0"},
      {R"({"data":{"points":12.5}})", "12.5"},
      {R"({"data":{"points":"三十"}})", "三十"},
      {R"({"data":[1,2]})", "—"},
      {R"({"points":null,"data":{"balance":null}})", "—"},
  };
  for (const auto& c : cases) EXPECT_EQ(balanceTextOf(obj(c.reply)), u(c.shown)) << c.reply;
}

TEST(PointsReplyTest, HistoryIsFoundUnderEachKeyAndSkipsWhatIsNotAMap) {
  const struct {
    const char* reply;
    int rows;
  } cases[] = {
      {R"({"records":[{"change":1},{"change":2}]})", 2},
      {R"({"data":{"records":[{"change":1}]}})", 1},
      {R"({"data":{"list":[{"change":1},3,{"change":2}]}})", 2},
      {R"({"data":[{"amount":"3"}]})", 1},
      {R"({"data":{"records":"none"}})", 0},
      {R"({"records":null,"data":null})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pointRecordsOf(obj(c.reply)).size(), c.rows) << c.reply;
  const QList<PointRecord> one = pointRecordsOf(obj(R"({"data":[{"amount":"3"}]})"));
  EXPECT_EQ(one[0].title, u("积分变动"));
  EXPECT_EQ(one[0].amountText, u("+3"));
  EXPECT_TRUE(one[0].time.isEmpty());
}

TEST(PointRulesTest, FiveFixedRows) {
  ASSERT_EQ(pointRules().size(), 5u);
  EXPECT_EQ(u(pointRules()[0].title), u("写下一条手记"));
  EXPECT_EQ(u(pointRules()[3].amountText), u("+30"));
}

TEST(MallProductTest, KeysFallBackAndTheCostIsCutTowardZero) {
  const struct {
    const char* product;
    const char* id;
    const char* name;
    qint64 cost;
    const char* emoji;
  } cases[] = {
      {R"({"id":7,"name":"书签","points":12.9,"emoji":"🔖"})", "7", "书签", 12, "🔖"},
      {R"({"product_id":"p-1","title":"帆布袋","cost":100})", "p-1", "帆布袋", 100, "🎁"},
      {R"({})", "", "商品", 0, "🎁"},
      {R"({"points":null,"cost":"30"})", "", "商品", 30, "🎁"},
      {R"({"points":"很多"})", "", "商品", 0, "🎁"},
      {R"({"points":-3.7})", "", "商品", -3, "🎁"},
  };
  for (const auto& c : cases) {
    const QJsonObject p = obj(c.product);
    EXPECT_EQ(MallProduct::idOf(p), u(c.id)) << c.product;
    EXPECT_EQ(MallProduct::nameOf(p), u(c.name)) << c.product;
    EXPECT_EQ(MallProduct::costOf(p), c.cost) << c.product;
    EXPECT_EQ(MallProduct::emojiOf(p), u(c.emoji)) << c.product;
  }
}

TEST(MallReplyTest, ProductListAndBalanceKeys) {
  EXPECT_EQ(MallPageState::productListOf(obj(R"({"products":[{}]})"))->size(), 1);
  EXPECT_EQ(MallPageState::productListOf(obj(R"({"data":{"list":[{},1]}})"))->size(), 2);
  EXPECT_EQ(MallPageState::productListOf(obj(R"({"data":{"products":[{}]}})"))->size(), 1);
  EXPECT_FALSE(MallPageState::productListOf(obj(R"({"data":[{}]})")));
  EXPECT_FALSE(MallPageState::productListOf(obj(R"({})")));
  EXPECT_THROW(MallPageState::productListOf(obj(R"({"products":{"a":1}})")), std::exception);
  EXPECT_THROW(MallPageState::productListOf(obj(R"({"data":{"list":"x"}})")), std::exception);

  // The data's points come before the top-level keys here.
  EXPECT_EQ(MallPageState::balanceOf(obj(R"({"points":5,"data":{"points":9}})")), 9);
  EXPECT_EQ(MallPageState::balanceOf(obj(R"({"points":5,"balance":7})")), 5);
  EXPECT_EQ(MallPageState::balanceOf(obj(R"({"balance":7.9})")), 7);
  EXPECT_EQ(MallPageState::balanceOf(obj(R"({})")), 0);
  EXPECT_THROW(MallPageState::balanceOf(obj(R"({"data":{"points":"9"}})")), std::exception);
}

TEST(SystemActivityTest, ActivityIsFoundWhereTheReplyPutsIt) {
  const struct {
    const char* reply;
    bool isMap;
    const char* title;
  } cases[] = {
      {R"({"data":{"activity":{"title":"A"}}})", true, "A"},
      {R"({"data":{"title":"B","description":"d","status":"s"}})", true, "B"},
      {R"({"data":"x","activity":{"title":"C"}})", true, "C"},
      {R"({"data":{"activity":"none"}})", false, ""},
      {R"({})", false, ""},
  };
  for (const auto& c : cases) {
    const QJsonObject reply = obj(c.reply);
    const QJsonValue a = SystemActivity::activityOf(reply);
    EXPECT_EQ(a.isObject(), c.isMap) << c.reply;
    if (c.isMap) {
      EXPECT_EQ(SystemActivity::fromJson(a.toObject(), reply.value("data")).title, u(c.title)) << c.reply;
    }
  }
}

TEST(SystemActivityTest, AppliedOnlyForJsonTrueAndStatusFallsBackToTheData) {
  const struct {
    const char* activity;
    const char* data;
    bool applied;
  } cases[] = {
      {R"({"applied":true})", R"({})", true},
      {R"({})", R"({"applied":true})", true},
      {R"({"applied":1})", R"({"applied":"true"})", false},
      {R"({"applied":"true"})", R"({})", false},
      {R"({"applied":null})", R"({"applied":false})", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SystemActivity::fromJson(obj(c.activity), QJsonValue(obj(c.data))).applied, c.applied)
        << c.activity << " " << c.data;
  const SystemActivity a =
      SystemActivity::fromJson(obj(R"({"content":"c"})"), QJsonValue(obj(R"({"status":"报名中"})")));
  EXPECT_EQ(a.title, u("系统活动"));
  EXPECT_EQ(a.description, u("c"));
  EXPECT_EQ(a.status, u("报名中"));
  EXPECT_TRUE(SystemActivity::fromJson(obj(R"({})"), QJsonValue(u("x"))).status.isEmpty());
}

TEST(LetterFormTest, HarbourContentCarriesTopicTextAndTrimmedContact) {
  EXPECT_EQ(harbourContent(u("数据与隐私"), u("T"), u("  C  ")), u("【数据与隐私】\nT\n联系方式：C"));
  EXPECT_EQ(harbourContent(u("其他"), u("T"), u("   ")), u("【其他】\nT"));
  EXPECT_EQ(harbourForm().chips.first(), u("问题反馈"));
  EXPECT_EQ(volunteerForm().chips.first(), u("陪伴倾听"));
}

}  // namespace
