// The letters home's rules as tables: list items and the recursive list reading, short times,
// the pending letter, ask / trigger / status replies, the layout and column thresholds, the
// trace card's texts and bar stub, the growth rings' reading, rounding and geometry, and the
// letter card's emblem sizes.
#include "desktop/widgets/letters_home/jianxia_home_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "desktop/desktop_constants.h"

using namespace halvo::desktop;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) {
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray(json), &error).object();
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
  return o;
}

TEST(JianxiaHomeRecords, BagFromJson) {
  struct Case {
    const char* item;
    const char* id;
    const char* title;
    const char* message;
    const char* question;
    const char* status;
  };
  const Case cases[] = {
      {R"({"request_id":"r1","record_id":"c1","title":"T","message":"M"})", "r1", "T", "M", "", ""},
      {R"({"record_id":"c1"})", "c1", "笺匣", "", "", ""},
      {R"({"request_id":null,"record_id":42})", "42", "笺匣", "", "", ""},
      {R"({"request_id":"r","title":null,"answer":"A"})", "r", "笺匣", "A", "", ""},
      {R"({"request_id":"r","title":"","message":"","answer":"A"})", "r", "", "", "", ""},
      {R"({"request_id":"r","reflection_question":"Q1","req_question":"Q2"})", "r", "笺匣", "", "Q1", ""},
      {R"({"request_id":"r","req_question":"Q2","status":"completed"})", "r", "笺匣", "", "Q2", "completed"},
  };
  for (const Case& c : cases) {
    const JianxiaHomeBag b = JianxiaHomeBag::fromJson(obj(c.item));
    EXPECT_EQ(b.id, u(c.id)) << c.item;
    EXPECT_EQ(b.title, u(c.title)) << c.item;
    EXPECT_EQ(b.message, u(c.message)) << c.item;
    EXPECT_EQ(b.question, u(c.question)) << c.item;
    EXPECT_EQ(b.status, u(c.status)) << c.item;
  }
}

TEST(JianxiaHomeRecords, WardrobeOfABag) {
  const JianxiaHomeBag b = JianxiaHomeBag::fromJson(obj(
      R"({"request_id":"r","title":"T","message":"","reflection_question":"Q","created_at":"2024-05-06 08:00:00",
              "status":"completed","dimension":"career"})"));
  EXPECT_EQ(b.toWardrobe(), (WardrobeItem{u("r"), u("T"), u("Q"), u("05-06"), u("career"), true}));
  for (const char* status : {"read", "generated", "", "Completed"}) {
    JianxiaHomeBag other = b;
    other.status = u(status);
    EXPECT_FALSE(other.toWardrobe().completed) << status;
  }
  JianxiaHomeBag withMessage = b;
  withMessage.message = u("M");
  EXPECT_EQ(withMessage.toWardrobe().message, u("M"));
}

TEST(JianxiaHomeRecords, ShortTime) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-06 08:00:00", "05-06"}, {"5-6", "5-6"}, {"  2024-05-06  ", "05-06"},
      {"2024-05-0", "2024-05-0"},       {"", ""},       {"2024-12-31", "12-31"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JianxiaHomeBag::shortTime(u(in)), u(out)) << in;
}

TEST(JianxiaHomeRecords, ListRepliesOfEveryShape) {
  const char* a = R"({"request_id":"a"})";
  const char* b = R"({"request_id":"b"})";
  const QString shapes[] = {
      QString::fromUtf8(R"({"data":{"records":[%1,%2]}})"),
      QString::fromUtf8(R"({"records":[%1,%2]})"),
      QString::fromUtf8(R"({"data":[%1,%2]})"),
      QString::fromUtf8(R"({"data":{"list":[%1,%2]}})"),
      QString::fromUtf8(R"({"data":{"records":{"list":[%1,"x",3,null,[],%2]}}})"),
      QString::fromUtf8(R"({"records":null,"data":{"records":null,"list":[%1,%2]}})"),
      QString::fromUtf8(R"({"records":{"records":{"records":[%1,%2]}},"data":[{"request_id":"no"}]})"),
  };
  for (const QString& shape : shapes) {
    const QString json = shape.arg(u(a), u(b));
    const QList<JianxiaHomeBag> bags = collectHomeBags(obj(json.toUtf8().constData()));
    ASSERT_EQ(bags.size(), 2) << json.toStdString();
    EXPECT_EQ(bags[0].id, u("a"));
    EXPECT_EQ(bags[1].id, u("b"));
  }
  for (const char* none : {R"({})", R"({"data":"x"})", R"({"data":{"records":7}})", R"({"records":[1,2]})"})
    EXPECT_TRUE(collectHomeBags(obj(none)).isEmpty()) << none;
  // A reply nested deeper than any real one ends the walk instead of the program.
  QString deep = u("[{\"request_id\":\"z\"}]");
  for (int i = 0; i < 200; ++i) deep = u("{\"records\":") + deep + u("}");
  EXPECT_TRUE(collectHomeBags(obj(("{\"data\":" + deep + "}").toUtf8().constData())).isEmpty());
}

TEST(JianxiaHomeRecords, PendingOfACheckReply) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {R"({"data":{"pending":{"request_id":"p1","question":"Q"}}})", "p1", "Q"},
      {R"({"data":{"pending":{"request_id":"","question":"Q"}}})", "", "Q"},
      {R"({"data":{"pending":{"request_id":7}}})", "7", ""},
      {R"({"data":{"pending":null}})", "", ""},
      {R"({"data":{"pending":"p1"}})", "", ""},
      {R"({"pending":{"request_id":"p1"}})", "", ""},
      {R"({"data":[]})", "", ""},
  };
  for (const auto& [json, id, question] : cases) {
    const HomePending p = homePendingOf(obj(json));
    EXPECT_EQ(p.id, u(id)) << json;
    EXPECT_EQ(p.question, u(question)) << json;
  }
}

TEST(JianxiaHomeRecords, AskReplies) {
  struct Case {
    const char* reply;
    const char* answer;
    std::optional<const char*> title;
    const char* id;
  };
  const Case cases[] = {
      {R"({"data":{"message":"M","answer":"A","content":"C","title":"T","request_id":"r"}})", "M", "T", "r"},
      {R"({"data":{"answer":"A"}})", "A", std::nullopt, ""},
      {R"({"data":{"content":"C","title":null}})", "C", std::nullopt, ""},
      {R"({"message":"ok","data":"x","title":"T"})", "ok", "T", ""},
      {R"({"data":{"request_id":99}})", "", std::nullopt, "99"},
  };
  for (const Case& c : cases) {
    const AskReply r = askReplyOf(obj(c.reply));
    EXPECT_EQ(r.answer, u(c.answer)) << c.reply;
    EXPECT_EQ(r.title.has_value(), c.title.has_value()) << c.reply;
    if (c.title) {
      EXPECT_EQ(*r.title, u(*c.title));
    }
    EXPECT_EQ(r.requestId, u(c.id)) << c.reply;
  }
  const AskReply full =
      askReplyOf(obj(R"({"data":{"message":"M","dimension":"emotion","auspicious_time":"21:00"}})"));
  EXPECT_EQ(full.dimension, u("emotion"));
  EXPECT_EQ(full.auspiciousTime, u("21:00"));
}

TEST(JianxiaHomeRecords, TriggerReplies) {
  const TriggerReply letter = triggerReplyOf(obj(
      R"({"data":{"records":[{"message":"M","dimension":"health","request_id":"q","auspicious_time":"9:30"},{}]}})"));
  ASSERT_TRUE(letter.record);
  EXPECT_EQ(letter.record->title, u("江湖笺匣"));
  EXPECT_EQ(letter.record->id, u("q"));
  EXPECT_EQ(letter.record->auspiciousTime, u("9:30"));
  EXPECT_EQ(triggerReplyOf(obj(R"({"data":{"records":[{"record_id":"c","request_id":"q"}]}})")).record->id,
            u("c"));
  EXPECT_FALSE(triggerReplyOf(obj(R"({"data":{"records":[]}})")).record);
  EXPECT_FALSE(triggerReplyOf(obj(R"({"data":{"records":["x"]}})")).record);
  const TriggerReply first =
      triggerReplyOf(obj(R"({"data":{"mode":"ask_first","request_id":"r","signal":"s"}})"));
  EXPECT_EQ(first.mode, u("ask_first"));
  EXPECT_EQ(first.requestId, u("r"));
  EXPECT_EQ(first.signal, u("s"));
  EXPECT_EQ(triggerReplyOf(obj(R"({"signal":"top"})")).signal, u("top"))
      << "fields at the top without a data map";
}

TEST(JianxiaHomeRecords, StatusVerdicts) {
  using K = StatusVerdict::Kind;
  struct Case {
    const char* reply;
    const char* question;
    int poll;
    K kind;
    const char* id;
  };
  const Case cases[] = {
      {R"({"data":{"latest_generated":{"question":"别的事","request_id":"x"},"pending":{}}})", "我的事", 0,
       K::KeepPolling, ""},
      {R"({"data":{"latest_generated":{"question":"别的事","request_id":"x"}}})", "我的事", 3, K::GiveUp, ""},
      {R"({"data":{"latest_generated":{"question":"","request_id":"x"}}})", "我的事", 0, K::Found, "x"},
      {R"({"data":{"latest_generated":{"question":" 我的事 ","request_id":"x"}}})", "我的事", 0, K::Found,
       "x"},
      {R"({"data":{"latest_generated":{"question":"我的事","record_id":"c"}}})", "我的事", 0, K::Found, "c"},
      {R"({"data":{"latest_generated":{"question":"我的事"},"pending":1}})", "我的事", 5, K::KeepPolling, ""},
      {R"({"data":{"latest_generated":"lid"}})", "q", 0, K::Found, "lid"},
      {R"({"data":{"latest_generated":""}})", "q", 2, K::KeepPolling, ""},
      {R"({"data":{}})", "q", 2, K::KeepPolling, ""},
      {R"({"data":{"pending":null}})", "q", 3, K::GiveUp, ""},
      {R"({"data":{"pending":{"request_id":"p"}}})", "q", 13, K::KeepPolling, ""},
      // The service waits for answers to its questions: nothing comes of waiting on.
      {R"({"data":{"pending":{"request_id":"p","status":"asking","question":" q "}}})", "q", 0, K::Asking, "p"},
      {R"({"data":{"pending":{"request_id":"p","status":"asking"}}})", "q", 0, K::Asking, "p"},
      {R"({"data":{"pending":{"request_id":"p","status":"asking","question":"别的事"}}})", "q", 0,
       K::KeepPolling, ""},
      {R"({"data":{"pending":{"request_id":"","status":"asking"}}})", "q", 0, K::KeepPolling, ""},
      {R"({"data":{"pending":{"request_id":"p","status":"generating"}}})", "q", 5, K::KeepPolling, ""},
  };
  for (const Case& c : cases) {
    const StatusVerdict v = statusVerdictOf(obj(c.reply), u(c.question), c.poll);
    EXPECT_EQ(v.kind, c.kind) << c.reply << " poll " << c.poll;
    EXPECT_EQ(v.id, u(c.id)) << c.reply;
  }
}

TEST(JianxiaHomeRecords, LayoutAndColumns) {
  const std::pair<QSizeF, bool> layouts[] = {
      {{979, 800}, false}, {{980, 560}, true}, {{1200, 559}, false}, {{1400, 900}, true}};
  for (const auto& [size, wide] : layouts)
    EXPECT_EQ(useWideHomeLayout(size), wide) << size.width() << "x" << size.height();
  EXPECT_EQ(bagColumns(619), 1);
  EXPECT_EQ(bagColumns(620), 2);
  EXPECT_DOUBLE_EQ(bagCardWidth(620, 2), 305);
  EXPECT_DOUBLE_EQ(bagCardWidth(619, 1), 619);
}

TEST(JianxiaHomeRecords, SmallTexts) {
  EXPECT_EQ(auspiciousPillText(u("21:00")), u("吉时 21：00"));
  const std::tuple<bool, bool, bool, int, const char*> summaries[] = {
      {true, false, true, 0, "正在感知 软件·节奏"},
      {true, true, true, 12, "正在感知 软件 + 标题·节奏·12 条"},
      {false, true, true, 3, "正在感知 节奏·3 条"},
      {true, false, false, 1, "正在感知 软件·1 条"},
      {false, false, false, 9, "感知已关闭，笺匣不会知道你在做什么。"},
  };
  for (const auto& [watch, titles, pace, held, text] : summaries)
    EXPECT_EQ(awareSummary(watch, titles, pace, held), u(text)) << text;
  EXPECT_DOUBLE_EQ(traceBarValue(1, 300), 0.06);
  EXPECT_DOUBLE_EQ(traceBarValue(150, 300), 0.5);
  EXPECT_DOUBLE_EQ(traceBarValue(300, 300), 1.0);
  EXPECT_EQ(digestTitle(QDate(2026, 1, 5)), u("电脑端轨迹 · 1 月 5 日"));
  EXPECT_EQ(digestTitle(QDate(2026, 12, 31)), u("电脑端轨迹 · 12 月 31 日"));
  EXPECT_EQ(digestEditorText(u("草稿")), u("草稿\n\n今天最想记一笔的是："));
}

TEST(JianxiaHomeRecords, GrowthProgressReading) {
  const GrowthProgress two = growthProgressOf(obj(
      R"({"data":{"dimensions":[{"key":"career","progress":0.4},{"key":"emotion","progress_percent":25},
         {"key":"unknown","progress":1},{"key":""},"x"],"overall":63.5,"hub_progress":{"round_label":"第 3 圈"}}})"));
  ASSERT_EQ(two.slices.size(), 2);
  EXPECT_EQ(two.slices[0].label, u("情感管理")) << "table order, not reply order";
  EXPECT_DOUBLE_EQ(two.slices[0].value, 0.25);
  EXPECT_EQ(two.slices[0].color, QColor(0xE0, 0x8A, 0x5B));
  EXPECT_EQ(two.slices[1].label, u("职业发展"));
  EXPECT_DOUBLE_EQ(two.slices[1].value, 0.4);
  EXPECT_EQ(roundPercent(two.overall), 64);
  EXPECT_EQ(two.roundLabel, u("第 3 圈"));

  struct Case {
    const char* data;
    double value;  // of the one "health" ring
    double overall;
    const char* round;
  };
  const Case cases[] = {
      {R"({"dimensions":[{"key":"health"}],"dimension_overall_percent":"72.4"})", 0, 72.4, "第 1 圈"},
      {R"({"dimensions":[{"key":"health","progress":null,"progress_percent":50}],"overall":"abc"})", 0.5, 0,
       "第 1 圈"},
      {R"({"dimensions":[{"key":"health","progress":1.7}],"overall":null,"dimension_overall_percent":8})",
       1.7, 8, "第 1 圈"},
      {R"({"dimensions":[{"key":"health","progress":0.1},{"key":"health","progress":0.9}],"hub_progress":{"round_label":""}})",
       0.9, 0, "第 1 圈"},
      // One value that is not a number counts for its own ring only: its numeric text, else 0.
      {R"({"dimensions":[{"key":"health","progress":"0.3"}],"overall":"1e999"})", 0.3, 0, "第 1 圈"},
      {R"({"dimensions":[{"key":"health","progress":"lots"}],"overall":true})", 0, 0, "第 1 圈"},
      {R"({"dimensions":[{"key":"health","progress_percent":"40"}]})", 0.4, 0, "第 1 圈"},
  };
  for (const Case& c : cases) {
    const GrowthProgress g = growthProgressOf(obj((std::string(R"({"data":)") + c.data + "}").c_str()));
    ASSERT_EQ(g.slices.size(), 1) << c.data;
    EXPECT_DOUBLE_EQ(g.slices[0].value, c.value) << c.data;
    EXPECT_DOUBLE_EQ(g.overall, c.overall) << c.data;
    EXPECT_EQ(g.roundLabel, u(c.round)) << c.data;
  }
  const GrowthProgress mixed = growthProgressOf(
      obj(R"({"data":{"dimensions":[{"key":"emotion","progress":{}},{"key":"career","progress":0.5}]}})"));
  ASSERT_EQ(mixed.slices.size(), 2) << "one odd value does not empty the card";
  EXPECT_DOUBLE_EQ(mixed.slices[0].value, 0);
  EXPECT_DOUBLE_EQ(mixed.slices[1].value, 0.5);
  EXPECT_TRUE(growthProgressOf(obj(R"({"data":{"overall":50}})")).slices.isEmpty());
  EXPECT_TRUE(growthProgressOf(obj(R"({"data":[1]})")).slices.isEmpty());
}

TEST(JianxiaHomeRecords, RoundingAndLegend) {
  const std::pair<double, int> rounds[] = {{63.5, 64}, {72.4, 72},   {-0.5, -1},
                                           {0.49, 0},  {-20.0, -20}, {170, 170}};
  for (const auto& [in, out] : rounds) EXPECT_EQ(roundPercent(in), out) << in;
  EXPECT_EQ(roundPercent(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(roundPercent(std::numeric_limits<double>::quiet_NaN()), 0);
  const std::pair<double, const char*> legends[] = {{0.4, "40%"}, {0.25, "25%"}, {0, "—"},
                                                    {0.004, "—"}, {1.7, "170%"}, {-0.2, "-20%"}};
  for (const auto& [value, text] : legends) EXPECT_EQ(legendPercentText(value), u(text)) << value;
  EXPECT_EQ(legendLeftCount(7), 4);
  EXPECT_EQ(legendLeftCount(2), 1);
  EXPECT_EQ(legendLeftCount(1), 1);
  EXPECT_EQ(legendLeftCount(0), 0);
}

TEST(JianxiaHomeRecords, RingGeometry) {
  const RingGeometry seven = ringGeometry(QSizeF(158, 158), 6, 4, 7);
  EXPECT_EQ(seven.radii, (QList<double>{75, 65, 55, 45, 35, 25, 15}));
  EXPECT_DOUBLE_EQ(seven.core, 9);
  const RingGeometry one = ringGeometry(QSizeF(158, 158), 6, 4, 1);
  EXPECT_EQ(one.radii, QList<double>{75});
  EXPECT_DOUBLE_EQ(one.core, 40);
  const RingGeometry nine = ringGeometry(QSizeF(158, 158), 6, 4, 9);
  EXPECT_EQ(nine.radii.size(), 8);
  EXPECT_DOUBLE_EQ(nine.core, 0);
  EXPECT_TRUE(ringGeometry(QSizeF(158, 158), 6, 4, 0).radii.isEmpty());
  EXPECT_EQ(ringGeometry(QSizeF(200, 158), 6, 4, 1).radii, QList<double>{75}) << "the shorter side";
}

TEST(JianxiaHomeRecords, EmblemSizes) {
  struct Case {
    int index;
    bool large;
    QSizeF frame;
    double figure;
  };
  const Case cases[] = {
      {0, false, {42, 46}, 28}, {2, false, {32, 50}, 28}, {1, false, {42, 42}, 28}, {5, false, {42, 42}, 28},
      {0, true, {48, 52}, 32},  {2, true, {36, 56}, 32},  {6, true, {48, 48}, 32},  {4, true, {48, 48}, 32},
  };
  for (const Case& c : cases) {
    const EmblemSize e = emblemSizeOf(c.index, c.large);
    EXPECT_EQ(e.frame, c.frame) << c.index << " large " << c.large;
    EXPECT_DOUBLE_EQ(e.figure, c.figure);
  }
}

TEST(JianxiaHomeRecords, DimensionChoiceIsStable) {
  // A known key gives its own dimension; an unknown or empty one is picked from the key, else the id.
  EXPECT_EQ(halvo::wardrobeOf(u(" Career ")).index, 3);
  const int picked = halvo::wardrobeOf(u("unknown")).index;
  EXPECT_EQ(halvo::wardrobeOf(u("unknown"), u("other-id")).index, picked);
  EXPECT_EQ(halvo::wardrobeOf(QString(), u("r-17")).index, halvo::wardrobeOf(QString(), u("r-17")).index);
  EXPECT_EQ(halvo::wardrobeOf(QString(), u("r-17")).index, int(halvo::desktopTextHash(u("r-17")) % 7));
}

}  // namespace
