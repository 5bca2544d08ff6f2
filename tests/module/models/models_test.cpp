#include "core/constants/app_constants.h"
#include "models/app_notification.h"
#include "models/json_read.h"
#include "models/todo_item.h"
#include "models/user_info.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace halvo;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }
QString s(const char* text) { return QString::fromUtf8(text); }

TEST(TodoItem, ReadsLooseRecords) {
  struct Case {
    const char* map;
    int index;
    const char* id;
    bool ownId;
    const char* title;
    bool done;
  } cases[] = {
      {R"({"todo_id":5,"title":null,"status":1})", 0, "5", true, "未命名待办", true},
      {R"({"status":"open","is_done":true})", 3, "3", false, "未命名待办", true},
      {R"({"id":"12","title":"买菜","status":"1"})", 0, "12", true, "买菜", false},
      {R"({"id":12,"todo_id":13,"status":"done"})", 0, "12", true, "未命名待办", true},
      {R"({"id":null,"is_done":1})", 7, "7", false, "未命名待办", true},
      {R"({"status":true})", 1, "1", false, "未命名待办", true},
  };
  for (const auto& c : cases) {
    const TodoItem item = TodoItem::fromJson(json(c.map), c.index);
    EXPECT_EQ(item.todoId, s(c.id)) << c.map;
    EXPECT_EQ(item.hasOwnId, c.ownId) << c.map;
    EXPECT_EQ(item.title, s(c.title)) << c.map;
    EXPECT_EQ(item.done, c.done) << c.map;
  }
  const TodoItem full =
      TodoItem::fromJson(json(R"({"id":1,"group":"工作","detail":"写","create_time":"2026-01-02"})"), 0);
  EXPECT_EQ(full.group, s("工作"));
  EXPECT_EQ(full.detail, s("写"));
  EXPECT_EQ(full.createdAt, s("2026-01-02"));
}

TEST(JsonText, NumbersReadAsTheShortestTextThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {12.3, "12.3"}, {0.1, "0.1"}, {-2.5, "-2.5"},  {1234567.891, "1234567.891"}, {5, "5"},
      {-7, "-7"},     {0.3, "0.3"}, {1e-7, "1e-07"}, {1.5e300, "1.5e+300"},
  };
  for (const auto& c : cases) {
    const QString text = json::text(QJsonValue(c.value));
    EXPECT_EQ(text.toStdString(), c.text);
    EXPECT_EQ(text.toDouble(), c.value) << c.text;
  }
}

TEST(AppConstants, PointsAndAvatars) {
  EXPECT_EQ(pointsOf(), 1);
  EXPECT_EQ(defaultAvatarAssetOf(4), s("/images/p4.jpg"));
  EXPECT_EQ(defaultAvatarAssetOf(0), s("/images/p1.jpg"));
  EXPECT_EQ(defaultAvatarAssetOf(9), s("/images/p1.jpg"));
}

TEST(UserInfo, AvatarRuleAndFallbacks) {
  struct Case {
    const char* map;
    int fallback;
    const char* url;
    const char* emoji;
    int avatarId;
  } cases[] = {
      {R"({"avatar":"p3.PNG"})", 0, "/images/p3.jpg", "", 1},
      {R"({"avatar":"https://cdn.example.org/a.png"})", 0, "https://cdn.example.org/a.png", "", 1},
      {R"({"avatar":"🐧"})", 0, "", "🐧", 1},
      {R"({"avatar":"img/a.png"})", 0, "/img/a.png", "", 1},
      {R"({"avatar":"/u/p2.jpeg"})", 0, "/images/p2.jpg", "", 1},
      {R"({"avatar":"🐧","avatar_emoji":"🦊"})", 0, "", "🦊", 1},
      {R"({"avatar":"x.png","avatar_url":"/mine.png"})", 0, "/mine.png", "", 1},
      {R"({"avatar_id":"2"})", 0, "", "", 2},
      {R"({"avatar_id":"x"})", 3, "", "", 3},
      {R"({"avatarId":4})", 0, "", "", 4},
      {R"({"avatar_id":3.5e85})", 3, "", "", 3},
      {R"({})", 0, "", "", 1},
  };
  for (const auto& c : cases) {
    const UserInfo u = UserInfo::fromJson(json(c.map), c.fallback);
    EXPECT_EQ(u.avatarUrl, s(c.url)) << c.map;
    EXPECT_EQ(u.avatarEmoji, s(c.emoji)) << c.map;
    EXPECT_EQ(u.avatarId, c.avatarId) << c.map;
  }
}

TEST(UserInfo, NamesAndRoundTrip) {
  const UserInfo a = UserInfo::fromJson(json(R"({"nickname":"  小禾  ","moru_id":88,"created_at":"t"})"));
  EXPECT_EQ(a.nickname, s("小禾"));
  EXPECT_EQ(a.flowerName, s("小禾"));
  EXPECT_EQ(a.moruId, s("88"));
  EXPECT_EQ(a.createTime, s("t"));
  EXPECT_EQ(UserInfo::fromJson(json(R"({})")).flowerName, s("沃青春"));
  EXPECT_EQ(UserInfo::fromJson(json(R"({"name":"n","flowerName":"花"})")).flowerName, s("花"));

  UserInfo u = UserInfo::fromJson(json(R"({"nickname":"n","animal":"fox","avatar_id":3,"know_like":"书"})"));
  const UserInfo back = UserInfo::fromJson(u.toJson());
  EXPECT_EQ(back.toJson(), u.toJson());
}

TEST(AppNotification, ReadsRecordsAndSurvivesOddIds) {
  const AppNotification n = AppNotification::fromJson(
      json(R"({"id":7,"type":"system","content":"…","is_read":1,"create_time":"c"})"));
  EXPECT_EQ(n.id, 7);
  EXPECT_EQ(n.type, s("system"));
  EXPECT_EQ(n.content, s("…"));
  EXPECT_TRUE(n.isRead);
  EXPECT_EQ(n.createdAt, s("c"));
  EXPECT_TRUE(n.copyWith(false).id == 7 && !n.copyWith(false).isRead);

  struct Case {
    const char* map;
    qint64 id;
  } ids[] = {{R"({"id":"12"})", 12}, {R"({"id":"abc"})", 0}, {R"({"id":null})", 0}, {R"({})", 0},
             {R"({"id":[1]})", 0},   {R"({"id":9.0})", 9},   {R"({"id":1e19})", 0}, {R"({"id":-1e300})", 0}};
  for (const auto& c : ids) EXPECT_EQ(AppNotification::fromJson(json(c.map)).id, c.id) << c.map;

  const auto list = AppNotification::listFromJson(
      QJsonDocument::fromJson(R"([{"id":1,"msg_type":"a","text_content":"t"},{"id":{"x":1}},3,{"id":"4"}])")
          .array());
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].type, s("a"));
  EXPECT_EQ(list[0].content, s("t"));
  EXPECT_EQ(list[1].id, 0);
  EXPECT_EQ(list[2].id, 4);
}

}  // namespace
