// The letter vocabulary as tables: list items, the groups map, merging, grouping order,
// clarifying questions, pending and detail status, stamp dates.
#include "features/tipcase/tipcase_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace halvo::tipcase;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

TEST(TipcaseRecords, ListItemFields) {
  struct Case {
    const char* item;
    int index;
    const char* recordId;
    bool ownId;
    const char* title;
    const char* label;
    const char* seal;
    bool completed;
    bool actionable;
  };
  const Case cases[] = {
      {R"({"title":"A"})", 3, "3", false, "A", "", "A", false, false},
      {R"({"record_id":123,"id":9})", 0, "123", true, "笺匣", "", "O", false, false},
      {R"({"record_id":null,"id":"x7"})", 0, "x7", true, "笺匣", "", "O", false, false},
      {R"({"id":1,"title":null})", 0, "1", true, "笺匣", "", "O", false, false},
      {R"({"id":1,"title":""})", 0, "1", true, "", "", "O", false, false},
      {R"({"id":1,"topic_category":"Work "})", 0, "1", true, "笺匣", "工作学习", "W", false, false},
      {R"({"id":1,"topic_category":"travel"})", 0, "1", true, "笺匣", "travel", "T", false, false},
      {R"({"id":1,"dimension":"emotion","topic_category_label":" 自定 "})", 0, "1", true, "笺匣", "自定", "",
       false, false},
      {R"({"id":1,"status":"已开启"})", 0, "1", true, "笺匣", "", "O", true, false},
      {R"({"id":1,"status":"read"})", 0, "1", true, "笺匣", "", "O", true, false},
      {R"({"id":1,"status":"Completed"})", 0, "1", true, "笺匣", "", "O", false, false},
      {R"({"id":1,"followup_actionable":"true"})", 0, "1", true, "笺匣", "", "O", false, false},
      {R"({"id":1,"followup_actionable":true})", 0, "1", true, "笺匣", "", "O", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const TipcasePageBag bag = bagOf(obj(c.item), c.index);
    EXPECT_EQ(bag.recordId, u(c.recordId));
    EXPECT_EQ(bag.hasOwnId, c.ownId);
    EXPECT_EQ(bag.title, u(c.title));
    EXPECT_EQ(bag.groupLabel, u(c.label));
    if (*c.seal) {
      EXPECT_EQ(bag.sealLetter, u(c.seal));
    }
    EXPECT_EQ(bag.sealLetter.size(), 1);
    EXPECT_EQ(bag.completed, c.completed);
    EXPECT_EQ(bag.followupActionable, c.actionable);
  }
  const TipcasePageBag full = bagOf(
      obj(R"({"id":2,"request_id":"r2","content":"c","description":"d","created_at":"2025-03-14"})"), 0);
  EXPECT_EQ(full.requestId, u("r2"));
  EXPECT_EQ(full.message, u("c"));
  EXPECT_EQ(full.createdAt, u("2025-03-14"));
}

TEST(TipcaseRecords, ListReplyAndGroupsMap) {
  const Fetch f = fetchOf(obj(R"({"code":0,"data":{"records":[5,{"id":"a"},"x",{"title":"t"}],
      "groups":{"成长思考":[{"record_id":7},{"record_id":""},3],"空":[],"坏":"no"}}})"));
  ASSERT_EQ(f.bags.size(), 2);
  EXPECT_EQ(f.bags[0].recordId, u("a"));
  EXPECT_EQ(f.bags[1].recordId, u("3"));  // positions of skipped items still count
  EXPECT_EQ(f.groupNames, QStringList{u("成长思考")});
  EXPECT_EQ(f.recordToGroup.size(), 1);
  EXPECT_EQ(f.recordToGroup.value(u("7")), u("成长思考"));

  // "data" that is no map: the reply itself; records nested one level deeper.
  EXPECT_EQ(fetchOf(obj(R"({"data":[1],"records":[{"id":1}]})")).bags.size(), 1);
  EXPECT_EQ(fetchOf(obj(R"({"data":{"data":{"records":[{"id":1},{"id":2}]}}})")).bags.size(), 2);
  EXPECT_TRUE(fetchOf(obj(R"({"data":{"records":"none"}})")).bags.isEmpty());
}

TEST(TipcaseRecords, MergeServerGroups) {
  Fetch active;
  active.groupNames = {u("B"), u(""), u("A")};
  active.recordToGroup = {{u("1"), u("B")}, {u("2"), u("A")}};
  Fetch done;
  done.groupNames = {u("A"), u("C")};
  done.recordToGroup = {{u("2"), u("C")}};
  const MergedGroups m = mergeServerGroups(active, done);
  EXPECT_EQ(m.order, (QStringList{u("B"), u("A"), u("C")}));
  EXPECT_EQ(m.recordToGroup.value(u("1")), u("B"));
  EXPECT_EQ(m.recordToGroup.value(u("2")), u("C"));  // the completed list wins
}

TEST(TipcaseRecords, GroupOrder) {
  auto letter = [](const QString& id, const QString& label) {
    TipcasePageBag b;
    b.recordId = id;
    b.groupLabel = label;
    return b;
  };
  QList<TipcasePageBag> letters;
  int n = 0;
  const QString other = u("其他");
  auto add = [&](const QString& label, int count) {
    for (int i = 0; i < count; ++i) letters << letter(QString::number(n++), label);
  };
  add(other, 2);
  add(u("C"), 3);
  add(u("A"), 1);
  add(u("D"), 3);
  add(u("B"), 2);
  add(u(""), 3);  // no label: "其他"
  QStringList names;
  for (const Group& g : groupItems(letters, {}, {u("B"), u("A")}).groups) names << g.name;
  EXPECT_EQ(names, (QStringList{u("B"), u("A"), u("C"), u("D"), other}));

  // The service's map wins over the letter's own label; groups carry the seal of their name.
  const QList<Group> mapped = groupItems({letter(u("9"), u("A"))}, {{u("9"), u("成长思考")}}, {}).groups;
  ASSERT_EQ(mapped.size(), 1);
  EXPECT_EQ(mapped[0].name, u("成长思考"));
  EXPECT_EQ(mapped[0].sealLetter, u("G"));
  // Without a server order the larger group comes first.
  QList<TipcasePageBag> two{letter(u("1"), u("X")), letter(u("2"), u("Y")), letter(u("3"), u("Y"))};
  EXPECT_EQ(groupItems(two, {}, {}).groups.first().name, u("Y"));
}

// The groups of one list, taken from the groups of both lists, are the groups of that list alone:
// the same names in the same order (the service's order, sizes, first appearance, "其他" last) over
// the same letters.
TEST(TipcaseRecords, OneListsGroupsAreThoseOfTheListAlone) {
  auto letters = [](const char* labels, const char* prefix) {
    QList<TipcasePageBag> out;
    for (int i = 0; labels[i]; ++i) {
      TipcasePageBag b;
      b.recordId = QString::fromLatin1(prefix) + QString::number(i);
      b.groupLabel = labels[i] == '.' ? QString() : QString(QLatin1Char(labels[i]));
      out << b;
    }
    return out;
  };
  // What a grouping shows: each group's name and its letters' ids.
  auto shown = [](const LetterGroups& g) {
    QStringList out;
    for (const Group& group : g.groups) {
      QStringList ids;
      for (const int position : group.members) ids << g.letter(position).recordId;
      out << group.name + u(":") + ids.join(u(","));
    }
    return out;
  };
  struct Case {
    const char* active;
    const char* completed;
    QStringList order;
  };
  const Case cases[] = {
      {"ABAB.CC", "CCCA.B", {}},         // sizes differ between the lists
      {"AB", "BA", {}},                  // a tie in each list, decided by first appearance there
      {"AB", "BAAA", {}},                // the larger group of one list first
      {"ABC", "CBA", {u("C"), u("A")}},  // the service's order
      {"", "AAB", {}},                   // one list empty
      {"...", "A", {}},                  // "其他" alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.active) + " / " + c.completed);
    const QList<TipcasePageBag> active = letters(c.active, "a");
    const QList<TipcasePageBag> completed = letters(c.completed, "c");
    const LetterGroups all = groupItems(active, completed, {}, c.order);
    EXPECT_EQ(shown(groupsOfOneList(all, true, c.order)), shown(groupItems(active, {}, c.order)));
    EXPECT_EQ(shown(groupsOfOneList(all, false, c.order)), shown(groupItems(completed, {}, c.order)));
    EXPECT_EQ(all.letterCount(), active.size() + completed.size());
  }
}

// Groups made again from the last ones (a reload) are the groups made anew, whatever changed: the
// same letters, a label changed, letters come at the top, the service's map changed.
TEST(TipcaseRecords, GroupsMadeAgainFromTheLastOnesAreThoseMadeAnew) {
  auto letters = [](const char* labels) {
    QList<TipcasePageBag> out;
    for (int i = 0; labels[i]; ++i) {
      TipcasePageBag b;
      b.recordId = QString(QLatin1Char(labels[i])) + QString::number(i);
      b.groupLabel = labels[i] == '.' ? QString() : QString(QLatin1Char(labels[i]));
      out << b;
    }
    return out;
  };
  auto shown = [](const LetterGroups& g) {
    QStringList out;
    for (const Group& group : g.groups) {
      QStringList ids;
      for (const int position : group.members) ids << g.letter(position).recordId;
      out << group.name + u(":") + ids.join(u(","));
    }
    return out;
  };
  const QHash<QString, QString> none;
  const QHash<QString, QString> map{{u("A0"), u("B")}};
  struct Case {
    const char* what;
    const char* before;
    const char* after;
    const QHash<QString, QString>* mapBefore;
    const QHash<QString, QString>* mapAfter;
  };
  const Case cases[] = {
      {"the same letters", "ABAB.C", "ABAB.C", &none, &none},
      {"a label changed", "ABAB.C", "ABBB.C", &none, &none},
      {"letters at the top", "ABAB.C", "CCABAB.C", &none, &none},
      {"fewer letters", "ABAB.C", "AB", &none, &none},
      {"the map came", "ABAB.C", "ABAB.C", &none, &map},
      {"the map went", "ABAB.C", "ABAB.C", &map, &none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LetterGroups before = groupItems(letters(c.before), letters("AC"), *c.mapBefore, {});
    const QList<TipcasePageBag> after = letters(c.after);
    EXPECT_EQ(shown(groupItems(after, letters("AC"), *c.mapAfter, {}, &before)),
              shown(groupItems(after, letters("AC"), *c.mapAfter, {})));
  }
}

TEST(TipcaseRecords, Questions) {
  const QJsonArray list = QJsonDocument::fromJson(R"([{"question":"  "},{"question":" Q2 "},3,
      {"question":"Q3","purpose":" why "}])")
                              .array();
  const QList<AskQ> qs = parseQuestions(list);
  ASSERT_EQ(qs.size(), 2);
  EXPECT_EQ(qs[0], (AskQ{u("Q2"), u("")}));
  EXPECT_EQ(qs[1], (AskQ{u("Q3"), u("why")}));
  EXPECT_TRUE(parseQuestions(QJsonValue(u("Q"))).isEmpty());
}

TEST(TipcaseRecords, PendingAndDetailStatus) {
  EXPECT_FALSE(pendingOf(obj(R"({"data":{"pending":null}})")));
  EXPECT_FALSE(pendingOf(obj(R"({"data":{"pending":{"request_id":""}}}})")));
  EXPECT_FALSE(pendingOf(obj(R"({"data":{"pending":{"status":"asking"}}})")));
  EXPECT_EQ(*pendingOf(obj(R"({"data":{"pending":{"request_id":7,"status":"ready","question":"q"}}})")),
            (Pending{u("7"), u("ready"), u("q")}));

  struct Case {
    const char* reply;
    const char* status;
  };
  const Case cases[] = {
      {R"({"data":{"tipcase":"text","request":{"status":"generated"}}})", "generated"},
      {R"({"data":{"tipcase":{"status":"asking"},"request":{"status":"generated"}}})", "asking"},
      {R"({"data":{"status":"generating"}})", "generating"},
      {R"({"data":"x","status":"generated"})", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(detailStatusOf(obj(c.reply)), u(c.status)) << c.reply;
}

TEST(TipcaseRecords, StatusWords) {
  for (const char* w : {"completed", "done", "已开启", "read"}) EXPECT_TRUE(isCollectedStatus(u(w))) << w;
  for (const char* w : {"Completed", "", "active", "generated"}) EXPECT_FALSE(isCollectedStatus(u(w))) << w;
  for (const char* w : {"generated", "ready", "done", "completed", "success"})
    EXPECT_TRUE(isReadyStatus(u(w)));
  for (const char* w : {"Generated", "asking", "generating", ""}) EXPECT_FALSE(isReadyStatus(u(w))) << w;
}

TEST(TipcaseRecords, StampDate) {
  const std::pair<const char*, const char*> cases[] = {{"2025-03-14T10:00:00", "03.14"},
                                                       {"2025-3-14", ""},
                                                       {"2025/03/14", ""},
                                                       {"", ""},
                                                       {"2025-12-01", "12.01"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(stampDate(u(in)), u(out)) << in;
}

}  // namespace
