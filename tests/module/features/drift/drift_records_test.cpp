// The drift bottles' reading rules as tables: numbers from loose values, the bottle's, option's,
// opinion's and category's fallbacks, the option percent, the AI mark and the author, the time
// text on a fixed clock, and the list-reading rule with its malformed shapes.
#include "features/drift/drift_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace halvo::drift;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
QJsonValue val(const char* json) {
  return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

TEST(DriftNumbers, NumOfReadsNumbersAndDecimalTexts) {
  const struct {
    const char* json;
    double want;
  } cases[] = {
      {"null", 0},       {"7", 7},         {"-2.5", -2.5}, {"\"12\"", 12},  {"\" 12.5 \"", 12.5},
      {"\"1e3\"", 1000}, {"\"abc\"", 0},   {"\"\"", 0},    {"true", 0},     {"\"inf\"", 0},
      {"\"nan\"", 0},    {"\"1e999\"", 0}, {"[1]", 0},     {"\"0x10\"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(numOf(val(c.json)), c.want) << c.json;
  EXPECT_EQ(numOf(QJsonValue(QJsonValue::Undefined)), 0);
}

TEST(DriftNumbers, CountsRoundHalvesAwayFromZeroAndStayInRange) {
  EXPECT_EQ(roundedCount(12.5), 13);
  EXPECT_EQ(roundedCount(-12.5), -13);
  EXPECT_EQ(roundedCount(12.49), 12);
  EXPECT_EQ(roundedCount(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(roundedCount(-1e300), std::numeric_limits<int>::min());
  EXPECT_EQ(roundedCount(std::nan("")), 0);
}

TEST(DriftBottleRecord, FieldsFallBackByTheirKeys) {
  const struct {
    const char* json;
    const char* bottleId;
    const char* category;
    int totalVotes;
  } cases[] = {
      {R"({"id":7})", "7", "其他", 0},
      {R"({"bottle_id":null,"id":"b1"})", "b1", "其他", 0},
      {R"({"bottle_id":"a","id":"b"})", "a", "其他", 0},
      {R"({"category":"work"})", "", "work", 0},
      {R"({"category_name":"工作","category":"work"})", "", "工作", 0},
      {R"({"total_votes":"12"})", "", "其他", 12},
      {R"({"total_votes":"12.5"})", "", "其他", 13},
      {R"({"total_votes":"abc"})", "", "其他", 0},
      {R"({"total_votes":4.4})", "", "其他", 4},
  };
  for (const auto& c : cases) {
    const DriftBottle b = DriftBottle::fromJson(obj(c.json));
    EXPECT_EQ(b.bottleId, u(c.bottleId)) << c.json;
    EXPECT_EQ(b.categoryName, u(c.category)) << c.json;
    EXPECT_EQ(b.totalVotes, c.totalVotes) << c.json;
  }
  const DriftBottle empty = DriftBottle::fromJson({});
  EXPECT_EQ(empty.status, u("open"));
  EXPECT_EQ(empty.title, QString());
  EXPECT_TRUE(empty.options().isEmpty());
  EXPECT_EQ(empty.timeText(QDateTime::currentDateTime()), QString());
}

TEST(DriftBottleRecord, OptionsMustBeAListAndKeepOnlyMaps) {
  EXPECT_THROW(DriftBottle::fromJson(obj(R"({"options":"a,b"})")), MalformedReply);
  EXPECT_THROW(DriftBottle::fromJson(obj(R"({"options":{"a":1}})")), MalformedReply);
  EXPECT_NO_THROW(DriftBottle::fromJson(obj(R"({"options":null})")));
  const DriftBottle b =
      DriftBottle::fromJson(obj(R"({"options":[{"option_id":1,"text":"A","option_text":"X"},"B",
                                               {"id":"o2","option_text":"C","vote_count":"2"}]})"));
  const QList<DriftOption> o = b.options();
  ASSERT_EQ(o.size(), 2);
  EXPECT_EQ(o[0].optionId, u("1"));
  EXPECT_EQ(o[0].text, u("A"));
  EXPECT_EQ(o[1].optionId, u("o2"));
  EXPECT_EQ(o[1].text, u("C"));
  EXPECT_EQ(o[1].voteCount, 2);
}

TEST(DriftBottleRecord, PercentComesFromTheVotesOnlyWhenTheServiceGaveZero) {
  const struct {
    const char* json;
    double percent;
    const char* text;
    double bar;
  } cases[] = {
      {R"({"total_votes":3,"options":[{"percent":0,"vote_count":1}]})", 100.0 / 3, "33.3%", 1.0 / 3},
      {R"({"total_votes":0,"options":[{"percent":0,"vote_count":1}]})", 0, "0.0%", 0},
      {R"({"total_votes":3,"options":[{"percent":"40","vote_count":1}]})", 40, "40.0%", 0.4},
      {R"({"total_votes":1,"options":[{"vote_count":1}]})", 100, "100.0%", 1},
      {R"({"total_votes":1,"options":[{"percent":250}]})", 250, "250.0%", 1},
      {R"({"total_votes":1,"options":[{"percent":-5}]})", -5, "-5.0%", 0},
  };
  for (const auto& c : cases) {
    const DriftOption o = DriftBottle::fromJson(obj(c.json)).options().at(0);
    EXPECT_DOUBLE_EQ(o.percent, c.percent) << c.json;
    EXPECT_EQ(o.percentText(), u(c.text)) << c.json;
    EXPECT_DOUBLE_EQ(o.barFraction(), c.bar) << c.json;
  }
}

TEST(DriftBottleRecord, AiMarkAndAuthor) {
  const struct {
    const char* json;
    bool ai;
    const char* author;
  } cases[] = {
      {R"({"source":"ai"})", true, "沃先知"},
      {R"({"is_ai":true})", true, "沃先知"},
      {R"({"is_ai":"true"})", false, "匿名沐如"},
      {R"({"source":"user","author_alias":"小鱼"})", false, "小鱼"},
      {R"({"source":"ai","author_alias":"小鱼"})", true, "小鱼"},
      {R"({})", false, "匿名沐如"},
  };
  for (const auto& c : cases) {
    const DriftBottle b = DriftBottle::fromJson(obj(c.json));
    EXPECT_EQ(b.isAi(), c.ai) << c.json;
    EXPECT_EQ(b.authorText(), u(c.author)) << c.json;
  }
}

TEST(DriftBottleRecord, TimeTextOnAFixedNow) {
  const QDateTime now(QDate(2026, 1, 5), QTime(8, 0));
  const struct {
    const char* json;
    const char* want;
  } cases[] = {
      {R"({"status":"reviewing","expire_at":"2026-01-09 08:00:00"})", "AI 审核中"},
      {R"({"status":"rejected"})", "审核未通过"},
      {R"({"status":"closed","closed_at":"2026-01-05 12:00:00"})", "2026-01-05 截止"},
      {R"({"status":"closed","closed_at":"2026-01-05"})", "2026-01-05 截止"},
      {R"({"status":"closed","closed_at":"","expire_at":"2026-02-01 00:00:00"})", "投票已截止"},
      {R"({"status":"closed","closed_at":"2026-1-5"})", "投票已截止"},
      {R"({"expire_at":""})", ""},
      {R"({"expire_at":"2026-01-05 08:30:00"})", "剩 0 小时"},
      {R"({"expire_at":"2026-01-05 08:00:00.001"})", "剩 0 小时"},
      {R"({"expire_at":"2026-01-06 09:00:00"})", "剩 1 天 1 小时"},
      {R"({"expire_at":"2026-01-06 07:59:59"})", "剩 23 小时"},
      {R"({"expire_at":"2026-01-07T13:00:00"})", "剩 2 天 5 小时"},
      {R"({"expire_at":"2026-01-05 08:00:00"})", "即将截止"},
      {R"({"expire_at":"2026-01-04 08:00:00"})", "即将截止"},
      {R"({"expire_at":"next week"})", ""},
      {R"({"status":"expired","expire_at":"2026-01-06 10:00:00"})", "剩 1 天 2 小时"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DriftBottle::fromJson(obj(c.json)).timeText(now), u(c.want)) << c.json;
}

TEST(DriftBottleRecord, OwnerIsTheAuthorNumberElseTheNumber) {
  EXPECT_EQ(DriftBottle::fromJson(obj(R"({"author_moru_id":10001,"moru_id":"9"})")).ownerId(), u("10001"));
  EXPECT_EQ(DriftBottle::fromJson(obj(R"({"moru_id":"9"})")).ownerId(), u("9"));
  EXPECT_EQ(DriftBottle::fromJson(obj(R"({})")).ownerId(), QString());
}

TEST(DriftStatus, LabelsAndUnknownWordsAsTheyAre) {
  EXPECT_EQ(statusLabel(u("open")), u("进行中"));
  EXPECT_EQ(statusLabel(u("closed")), u("已结束"));
  EXPECT_EQ(statusLabel(u("reviewing")), u("审核中"));
  EXPECT_EQ(statusLabel(u("rejected")), u("未通过"));
  EXPECT_EQ(statusLabel(u("expired")), u("expired"));
}

TEST(DriftOpinionRecord, FieldsLikesAndToggle) {
  const DriftOpinion o = DriftOpinion::fromJson(obj(
      R"({"id":5,"content":"想清楚再走","option_text":"留下","like_count":"3","is_liked":false,"liked":true})"));
  EXPECT_EQ(o.voteId, u("5"));
  EXPECT_EQ(o.opinion, u("想清楚再走"));
  EXPECT_EQ(o.optionText, u("留下"));
  EXPECT_EQ(o.likeCount, 3);
  EXPECT_TRUE(o.isLiked);
  EXPECT_EQ(o.authorText(), u("匿名沐如"));
  EXPECT_FALSE(DriftOpinion::fromJson(obj(R"({"is_liked":"true"})")).isLiked);
  EXPECT_EQ(DriftOpinion::fromJson(obj(R"({"vote_id":"v","id":"x","opinion":"a","content":"b"})")).opinion,
            u("a"));

  const DriftOpinion off = DriftOpinion::fromJson(obj(R"({"vote_id":"v","like_count":3})"));
  const DriftOpinion on = off.toggledLike();
  EXPECT_TRUE(on.isLiked);
  EXPECT_EQ(on.likeCount, 4);
  EXPECT_EQ(on.voteId, u("v"));
  const DriftOpinion back = on.toggledLike();
  EXPECT_FALSE(back.isLiked);
  EXPECT_EQ(back.likeCount, 3);
  // A count at either end of what the service can send stays there instead of wrapping.
  const DriftOpinion top = DriftOpinion::fromJson(obj(R"({"like_count":1e12})"));
  ASSERT_EQ(top.likeCount, std::numeric_limits<int>::max());
  EXPECT_EQ(top.toggledLike().likeCount, std::numeric_limits<int>::max());
  const DriftOpinion bottom = DriftOpinion::fromJson(obj(R"({"like_count":-1e12,"is_liked":true})"));
  ASSERT_EQ(bottom.likeCount, std::numeric_limits<int>::min());
  EXPECT_EQ(bottom.toggledLike().likeCount, std::numeric_limits<int>::min());
}

TEST(DriftCategories, KeyAndNameFallBacksDropTheKeyless) {
  const QJsonObject reply = obj(R"({"code":0,"data":{"list":[
      {"code":"life","label":"生活"}, {"key":"x"}, {"name":"只有名字"}, {"key":"","name":"空"},
      {"key":"work","code":"w","name":"工作","label":"W"}, "text"]}})");
  EXPECT_EQ(categoriesOf(reply),
            (QList<DriftCategory>{{u("life"), u("生活")}, {u("x"), u("x")}, {u("work"), u("工作")}}));
  EXPECT_EQ(categoriesOf(obj(R"({"data":{"categories":[{"key":"a","name":"A"}],"list":[{"key":"b"}]}})")),
            (QList<DriftCategory>{{u("a"), u("A")}}));
  EXPECT_EQ(categoriesOf(obj(R"({"data":{"categories":null,"list":[{"key":"b"}]}})")),
            (QList<DriftCategory>{{u("b"), u("b")}}));
}

TEST(DriftLists, ReadTheListFromEveryShapeAndRefuseOtherKinds) {
  const struct {
    const char* json;
    int count;
  } cases[] = {
      {R"({"data":[{"id":1},{"id":2},3]})", 2},
      {R"({"data":{"list":[{"id":1}]}})", 1},
      {R"({"data":{"bottles":[{"id":1},{"id":2}]}})", 2},
      {R"({"data":{"list":null,"bottles":[{"id":1}]}})", 1},
      {R"({"data":{"list":[],"bottles":[{"id":1}]}})", 0},
      {R"({"data":{}})", 0},
      {R"({"data":null})", 0},
      {R"({})", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(bottlesOf(obj(c.json)).size(), c.count) << c.json;
  for (const char* bad :
       {R"({"data":"x"})", R"({"data":{"list":"x"}})", R"({"data":{"list":{}}})", R"({"data":7})"})
    EXPECT_THROW(bottlesOf(obj(bad)), MalformedReply) << bad;
  EXPECT_THROW(bottlesOf(obj(R"({"data":[{"options":"x"}]})")), MalformedReply);
  EXPECT_EQ(opinionsOf(obj(R"({"data":{"opinions":[{"vote_id":"1"}]}})")).size(), 1);
}

TEST(DriftLists, SuggestedOptionsTakeTextsFromMapsAndOtherItems) {
  const struct {
    const char* json;
    QStringList want;
  } cases[] = {
      {R"({"data":["先走", {"text":"留下"}, {"option_text":"再想想"}, ""]})",
       {u("先走"), u("留下"), u("再想想")}},
      {R"({"data":{"options":[{"text":null,"option_text":" B "}, 3, true]}})", {u(" B "), u("3"), u("true")}},
      {R"({"data":{"options":null,"list":[{"other":1}]}})", {u(R"({"other":1})")}},
      {R"({"data":{"list":[]}})", {}},
      {R"({"data":{}})", {}},
      {R"({"data":[{"text":""}]})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(aiOptionsOf(obj(c.json)), c.want) << c.json;
  EXPECT_THROW(aiOptionsOf(obj(R"({"data":{"options":"A,B"}})")), MalformedReply);
}

}  // namespace
