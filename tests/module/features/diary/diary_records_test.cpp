// The diary's reading rules as tables: timeline rows, times, entry lists, order, day groups
// (with a fixed "today"), date labels, mood tints and mood replies; one entry's values; the
// vault's rows, category groups, list lookup and folders.
#include "features/diary/diary_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace halvo::diary;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) {
  QJsonParseError e;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray(json), &e).object();
  EXPECT_EQ(e.error, QJsonParseError::NoError) << json;
  return o;
}
QJsonArray arr(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).array(); }

TEST(DiaryRecords, ToItemFallbacks) {
  struct Case {
    const char* map;
    const char* id;
    const char* title;
    const char* text;
    const char* time;
    int words;
  };
  const Case cases[] = {
      {R"({"diary_id":7,"id":"x","ai_title":"  T  ","content":" hi ","created_at":"2025-06-01 09:30:15"})",
       "7", "T", "hi", "09:30", 0},
      {R"({"id":"x","content":"","ai_analysis":{"summary":" sum "}})", "x", "", "sum", "", 0},
      // An empty ai_summary is not passed over for diary_content.
      {R"({"content":"","ai_summary":"","diary_content":"dc","word_count":12})", "", "", "", "", 12},
      {R"({"ai_summary":null,"diary_content":" dc ","word_count":"12"})", "", "", "dc", "", 12},
      {R"({"word_count":12.5,"create_time":"2025-06-01T09:30:15"})", "", "", "", "2025-06-01T09:30", 0},
      {R"({"word_count":"12.0"})", "", "", "", "", 0},
  };
  for (const Case& c : cases) {
    const DiaryItem item = toItem(obj(c.map));
    EXPECT_EQ(item.id, u(c.id)) << c.map;
    EXPECT_EQ(item.title, u(c.title)) << c.map;
    EXPECT_EQ(item.text, u(c.text)) << c.map;
    EXPECT_EQ(item.time, u(c.time)) << c.map;
    EXPECT_EQ(item.wordCount, c.words) << c.map;
  }
}

TEST(DiaryRecords, TimeOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"2025-06-01 09:30:15", "09:30"},
      {"2025-06-01T09:30:15", "2025-06-01T09:30"},
      {"2025-06-01", "2025-06-01"},
      {"2025-06-01 0930", "0930"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(timeOnly(u(in)), u(out)) << in;
}

TEST(DiaryRecords, EntryListShapesGiveTheSameTimeline) {
  const char* shapes[] = {
      R"({"data":[{"diary_id":"a"},{"diary_id":"b"}]})",
      R"({"data":{"diaries":[{"diary_id":"a"},{"diary_id":"b"}]}})",
      R"({"data":{"records":[{"diary_id":"a"},{"diary_id":"b"}]}})",
      R"({"data":[],"list":[{"diary_id":"a"},{"diary_id":"b"}]})",
  };
  for (const char* shape : shapes) {
    const QList<DiaryItem> items = itemsOf(diaryEntriesOf(obj(shape)));
    ASSERT_EQ(items.size(), 2) << shape;
    EXPECT_EQ(items[0].id, u("a"));
  }
  EXPECT_TRUE(diaryEntriesOf(obj(R"({"data":"x"})")).isEmpty());
}

TEST(DiaryRecords, DedupeAndNewestFirstKeepingServiceOrderForTies) {
  const QList<DiaryItem> items = itemsOf(arr(R"([
    {"diary_id":"1","created_at":"2025-06-01 08:00","content":"first"},
    {"diary_id":"1","created_at":"2025-06-09 08:00","content":"dup"},
    {"content":"no id A","created_at":"2025-06-02 10:00"},
    {"content":"no id B","created_at":"2025-06-02 10:00"},
    3, "text",
    {"diary_id":"2","created_at":"2025-06-03 10:00"}])"));
  QStringList texts;
  for (const DiaryItem& i : items) texts << (i.text.isEmpty() ? i.id : i.text);
  EXPECT_EQ(texts, (QStringList{u("2"), u("no id A"), u("no id B"), u("first")}));
}

TEST(DiaryRecords, GroupsByDayWithTodayAndYesterday) {
  const QDate today(2025, 6, 10);
  const QList<DiaryItem> items = itemsOf(arr(R"([
    {"diary_id":"1","created_at":"2025-06-10 00:10"},
    {"diary_id":"2","created_at":"2025-06-09 23:50"},
    {"diary_id":"3","created_at":"2025-06-01 12:00"},
    {"diary_id":"4","created_at":"2025-06-10 09:00"},
    {"diary_id":"5"}])"));
  const QList<DiaryGroup> groups = groupItems(items, today);
  ASSERT_EQ(groups.size(), 4);
  EXPECT_EQ(groups[0].headerTitle(), u("今天 · 2 篇"));
  EXPECT_EQ(groups[1].label, u("昨天"));
  EXPECT_EQ(groups[2].label, u("6月1日"));
  EXPECT_EQ(groups[3].key, QString());
  EXPECT_EQ(groups[3].headerTitle(), u(" · 1 篇"));
  EXPECT_EQ(todayCountOf(items, today), 2);
}

TEST(DiaryRecords, YesterdayIsTheCalendarDayBeforeAcrossMonthsAndYears) {
  const std::pair<QDate, const char*> cases[] = {
      {QDate(2025, 3, 1), "2025-02-28"},
      {QDate(2024, 3, 1), "2024-02-29"},
      {QDate(2025, 1, 1), "2024-12-31"},
      // Days of a daylight-saving change are 23 or 25 hours long; the label still follows the
      // calendar.
      {QDate(2025, 3, 31), "2025-03-30"},
      {QDate(2025, 10, 27), "2025-10-26"},
  };
  for (const auto& [today, yesterday] : cases) {
    DiaryItem item;
    item.createdAt = u(yesterday) + u(" 23:59");
    EXPECT_EQ(groupItems({item}, today).at(0).label, u("昨天")) << yesterday;
  }
}

TEST(DiaryRecords, DateLabel) {
  const std::pair<const char*, const char*> cases[] = {{"2025-06-01", "6月1日"},
                                                       {"2025-12-31", "12月31日"},
                                                       {"2025-xx-01", "0月1日"},
                                                       {"2025-06", "2025-06"},
                                                       {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(dateLabel(u(in)), u(out)) << in;
}

TEST(DiaryRecords, MoodTint) {
  const std::pair<const char*, QColor> cases[] = {
      {"开心", QColor(0xC9, 0xA0, 0x63)},
      {"有点愉快", QColor(0xC9, 0xA0, 0x63)},
      {"平静", kDiaryTone},
      {"放松", kDiaryTone},
      {"好累啊", QColor(0x7C, 0x93, 0xA8)},
      {"烦", QColor(0xC4, 0x6B, 0x84)},
      {"开心又焦虑", QColor(0xC9, 0xA0, 0x63)},
      {"低落", kDiaryTone},
      {"", kDiaryTone},
  };
  for (const auto& [mood, tint] : cases) EXPECT_EQ(moodTint(u(mood)), tint) << mood;
}

TEST(DiaryRecords, MoodReplies) {
  struct Case {
    const char* reply;
    const char* keys;
    const char* labels;
  };
  const Case cases[] = {
      {R"({"data":{"moods":["a",{"name":"b"},{"key":"","label":"c"},3]}})", "a|b", "a|b"},
      {R"({"data":["开心",{"key":"calm","label":" "},{"name":"tired"},{"label":"only"}]})", "开心|calm|tired",
       "开心|calm|tired"},
      {R"({"data":[{"key":1,"label":" One "},""]})", "1", "One"},
      {R"({"data":[]})", "", ""},
      {R"({"data":"x"})", "", ""},
      {R"({})", "", ""},
  };
  for (const Case& c : cases) {
    QStringList keys, labels;
    for (const MoodOption& m : moodsOf(obj(c.reply))) {
      keys << m.key;
      labels << m.label;
    }
    EXPECT_EQ(keys.join(u'|'), u(c.keys)) << c.reply;
    EXPECT_EQ(labels.join(u'|'), u(c.labels)) << c.reply;
  }
  EXPECT_EQ(defaultMoods().size(), 5);
}

TEST(DiaryEntry, ValuesAndStampDate) {
  const QJsonObject d =
      obj(R"({"content":null,"ai_summary":"总结","ai_insight":"洞见","dimension_name":"成长",
                               "created_at":"2025-06-01 09:30:15","tags":"工作,学习，生活  旅行",
                               "keywords":["a"," ",3]})");
  EXPECT_EQ(entry::content(d), u("总结"));
  EXPECT_EQ(entry::insight(d), u("洞见"));
  EXPECT_EQ(entry::category(d), u("成长"));
  EXPECT_EQ(entry::stampDate(entry::createdAt(d)), u("06.01"));
  EXPECT_EQ(entry::listOf(d, u("tags")), (QStringList{u("工作"), u("学习"), u("生活"), u("旅行")}));
  EXPECT_EQ(entry::listOf(d, u("keywords")), (QStringList{u("a"), u("3")}));
  EXPECT_EQ(entry::tagsText(d), u("工作,学习,生活,旅行"));
  EXPECT_EQ(entry::stampDate(u("20250601 09:30")), QString());
  EXPECT_EQ(entry::stampDate(u("2025-06")), QString());
  EXPECT_TRUE(entry::listOf(obj(R"({"tags":" "})"), u("tags")).isEmpty());
  EXPECT_TRUE(entry::listOf(obj(R"({"tags":5})"), u("tags")).isEmpty());
}

TEST(DiaryVault, RowTitleAndDate) {
  struct Case {
    const char* map;
    const char* title;
    const char* date;
  };
  const Case cases[] = {
      {R"({"diary_id":1,"ai_title":"   ","ai_summary":"  第一行\n第二行","created_at":"2026-03-09 10:00"})",
       "第一行", "03.09"},
      {R"({"id":"x","ai_title":"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"})",
       "一二三四五六七八九十一二三四五六七八九十一二三四五六…", ""},
      {R"({"id":"y","created_at":"2026-03"})", "（无标题）", ""},
  };
  for (const Case& c : cases) {
    const DiaryRow row = diaryRowOf(obj(c.map));
    EXPECT_EQ(row.title, u(c.title)) << c.map;
    EXPECT_EQ(row.date, u(c.date)) << c.map;
  }
  const DiaryRow r =
      diaryRowOf(obj(R"({"id":5,"ai_category":" 旅行 ","ai_category_key":null,"folder_id":3})"));
  EXPECT_EQ(r.id, u("5"));
  EXPECT_EQ(r.aiCategory, u("旅行"));
  EXPECT_EQ(r.aiCategoryKey, QString());
  EXPECT_EQ(r.folderId, u("3"));
}

TEST(DiaryVault, BuildCatsPlacesRowsByKeyThenNameThenLegacyAndNone) {
  auto row = [](const char* id, const char* cat, const char* key) {
    return DiaryRow{u(id), u(id), {}, u(cat), u(key), {}};
  };
  const QList<DiaryRow> rows{row("1", "随便", "work"), row("2", "金钱理财", ""), row("3", "旅行", ""),
                             row("4", "", ""), row("5", "工作学习", "")};
  const QList<CatGroup> groups = buildCats(rows, defaultPresets());
  ASSERT_EQ(groups.size(), 4);
  EXPECT_EQ(groups[0].name, u("工作学习"));
  EXPECT_EQ(groups[0].rows.size(), 2);
  EXPECT_EQ(groups[1].key, u("finance"));
  EXPECT_EQ(groups[2].key, u("legacy"));
  EXPECT_EQ(groups[2].name, u("其他类目"));
  EXPECT_EQ(groups[3].key, u("none"));
  EXPECT_EQ(groups[3].name, u("未分类"));

  // With the service's one preset, rows keyed "work" fall to the fixed groups.
  const QList<CatPreset> travel = presetsOf(obj(R"({"data":{"presets":[{"key":" travel ","name":"旅行"},
                                                   {"key":"x","name":" "},"y"]}})"));
  ASSERT_EQ(travel.size(), 1);
  const QList<CatGroup> g2 = buildCats(rows, travel);
  QStringList keys;
  for (const CatGroup& g : g2) keys << g.key + QLatin1Char(':') + QString::number(g.rows.size());
  EXPECT_EQ(keys, (QStringList{u("travel:1"), u("legacy:3"), u("none:1")}));
  EXPECT_TRUE(presetsOf(obj(R"({"data":{"presets":"x"}})")).isEmpty());
}

TEST(DiaryVault, ListOf) {
  const QStringList keys{u("diaries"), u("list"), u("records")};
  const std::pair<const char*, int> cases[] = {
      {R"({"list":[1],"data":{"diaries":[1,2]}})", 1},
      {R"({"list":"x","data":{"records":[1,2]}})", 2},
      {R"({"data":[1,2,3]})", 3},
      {R"({"data":{"other":[1]}})", 0},
      {R"({})", 0},
  };
  for (const auto& [body, n] : cases) EXPECT_EQ(listOf(obj(body), keys).size(), n) << body;
}

TEST(DiaryVault, Folders) {
  const QList<Folder> folders = foldersOf(obj(R"({"data":{"list":[
      {"folder_id":"f1","name":" 读书 ","count":2.6},
      {"id":9,"name":"b","diary_count":4},
      {"name":"c","count":"3"},
      {"name":"  "},
      {"id":1},
      "x"]}})"));
  ASSERT_EQ(folders.size(), 3);
  EXPECT_EQ(folders[0].id, u("f1"));
  EXPECT_EQ(folders[0].name, u("读书"));
  EXPECT_EQ(folders[0].count, 3);
  EXPECT_EQ(folders[1].id, u("9"));
  EXPECT_EQ(folders[1].count, 4);
  EXPECT_EQ(folders[2].id, u("c"));
  EXPECT_EQ(folders[2].count, 0);
  EXPECT_EQ(foldersOf(obj(R"({"folders":[{"name":"a"}],"data":[{"name":"b"},{"name":"c"}]})")).size(), 1);
  EXPECT_TRUE(foldersOf(obj(R"({"data":{"folders":"x"}})")).isEmpty());
  const QList<DiaryRow> rows{DiaryRow{u("1"), {}, {}, {}, {}, u("f1")}, DiaryRow{u("2"), {}, {}, {}, {}, {}}};
  EXPECT_EQ(looseCount(rows), 1);
  EXPECT_EQ(badgeLetter(u("读书")), u("读"));
  EXPECT_EQ(badgeLetter(QString()), u("·"));
}

}  // namespace
