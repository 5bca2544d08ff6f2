#include "features/diary/diary_records.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "models/json_read.h"

namespace halvo::diary {

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

QString textOf(const QJsonObject& m, const char* key) { return json::text(m.value(s(key))); }
QString firstOf(const QJsonObject& m, const char* a, const char* b) {
  return json::firstText(m, {s(a), s(b)});
}
QJsonArray firstList(const QJsonObject& m, const QStringList& keys) {
  for (const QString& k : keys)
    if (m.value(k).isArray()) return m.value(k).toArray();
  return {};
}

}  // namespace

// ---- Timeline

QString DiaryGroup::headerTitle() const {
  return label + u(" · ") + QString::number(items.size()) + u(" 篇");
}

DiaryItem toItem(const QJsonObject& map) {
  DiaryItem item;
  item.id = firstOf(map, "diary_id", "id");
  item.title = textOf(map, "ai_title").trimmed();
  QString text = textOf(map, "content").trimmed();
  if (text.isEmpty() && map.value(s("ai_analysis")).isObject())
    text = textOf(map.value(s("ai_analysis")).toObject(), "summary").trimmed();
  if (text.isEmpty()) text = firstOf(map, "ai_summary", "diary_content").trimmed();
  item.text = text;
  item.createdAt = firstOf(map, "created_at", "create_time");
  item.time = timeOnly(item.createdAt);
  item.mood = textOf(map, "mood");
  const QJsonValue wc = map.value(s("word_count"));
  bool ok = false;
  const int n = (wc.isUndefined() || wc.isNull() ? s("0") : json::text(wc)).toInt(&ok, 10);
  item.wordCount = ok ? n : 0;
  return item;
}

QString timeOnly(const QString& createdAt) {
  if (createdAt.isEmpty()) return QString();
  const QStringList parts = createdAt.split(u' ');
  const QString rest = parts.size() >= 2 ? parts[1] : createdAt;
  const QStringList hm = rest.split(u':');
  return hm.size() >= 2 ? hm[0] + u':' + hm[1] : rest;
}

QJsonArray diaryEntriesOf(const QJsonObject& reply) {
  const QStringList keys{s("diaries"), s("list"), s("records")};
  const QJsonValue d = reply.value(s("data"));
  QJsonArray list;
  if (d.isArray())
    list = d.toArray();
  else if (d.isObject())
    list = firstList(d.toObject(), keys);
  if (list.isEmpty()) list = firstList(reply, keys);
  return list;
}

int diaryTotalOf(const QJsonObject& reply, int loaded) {
  const QJsonValue data = reply.value(s("data"));
  QJsonValue total = data.isObject() ? data.toObject().value(s("total")) : QJsonValue();
  if (total.isUndefined()) total = reply.value(s("total"));
  double n = -1;
  if (total.isDouble())
    n = total.toDouble();
  else if (total.isString()) {
    bool ok = false;
    n = total.toString().trimmed().toDouble(&ok);
    if (!ok) n = -1;
  }
  if (!(n >= 0 && n <= 1e9) || n != std::floor(n)) return loaded;
  return std::max(loaded, static_cast<int>(n));
}

QList<DiaryItem> itemsOf(const QJsonArray& entries) {
  QList<DiaryItem> items;
  QSet<QString> seen;
  for (const QJsonValue& v : entries) {
    if (!v.isObject()) continue;
    DiaryItem item = toItem(v.toObject());
    if (!item.id.isEmpty()) {
      if (seen.contains(item.id)) continue;
      seen.insert(item.id);
    }
    items.append(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const DiaryItem& a, const DiaryItem& b) { return a.createdAt > b.createdAt; });
  return items;
}

QString two(int n) { return n < 10 ? u("0") + QString::number(n) : QString::number(n); }

QString todayStr(const QDate& day) {
  return QString::number(day.year()) + QLatin1Char('-') + two(day.month()) + QLatin1Char('-') +
         two(day.day());
}

QList<DiaryGroup> groupItems(const QList<DiaryItem>& items, const QDate& today) {
  const QString todayKey = todayStr(today);
  // The calendar day before, whatever its length in hours.
  const QString yesterdayKey = todayStr(today.addDays(-1));
  QList<DiaryGroup> groups;
  for (const DiaryItem& item : items) {
    const QString key = item.createdAt.left(10);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const DiaryGroup& g) { return g.key == key; });
    if (it != groups.end()) {
      it->items.append(item);
      continue;
    }
    DiaryGroup g;
    g.key = key;
    g.label = key == todayKey ? u("今天") : key == yesterdayKey ? u("昨天") : dateLabel(key);
    g.items.append(item);
    groups.append(std::move(g));
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const DiaryGroup& a, const DiaryGroup& b) { return a.key > b.key; });
  return groups;
}

QString dateLabel(const QString& key) {
  const QStringList parts = key.split(u'-');
  if (parts.size() < 3) return key;
  return QString::number(parts[1].toInt()) + u("月") + QString::number(parts[2].toInt()) + u("日");
}

int todayCountOf(const QList<DiaryItem>& items, const QDate& today) {
  const QString key = todayStr(today);
  return int(std::count_if(items.begin(), items.end(), [&](const DiaryItem& i) {
    return i.createdAt.size() >= 10 && i.createdAt.left(10) == key;
  }));
}

QColor moodTint(const QString& mood) {
  struct Rule {
    const char* a;
    const char* b;
    QColor tint;
  };
  static const Rule rules[] = {
      {"开心", "愉快", QColor(0xC9, 0xA0, 0x63)},
      {"平静", "放松", kDiaryTone},
      {"疲惫", "累", QColor(0x7C, 0x93, 0xA8)},
      {"焦虑", "烦", QColor(0xC4, 0x6B, 0x84)},
  };
  for (const Rule& r : rules)
    if (mood.contains(u(r.a)) || mood.contains(u(r.b))) return r.tint;
  return kDiaryTone;
}

QList<MoodOption> defaultMoods() {
  QList<MoodOption> out;
  for (const char* m : {"开心", "平静", "疲惫", "焦虑", "低落"}) out.append({u(m), u(m)});
  return out;
}

QList<MoodOption> moodsOf(const QJsonObject& reply) {
  const QJsonValue d = reply.value(s("data"));
  QJsonValue list;
  if (d.isArray())
    list = d;
  else if (d.isObject())
    list = d.toObject().value(s("moods"));
  QList<MoodOption> out;
  if (!list.isArray()) return out;
  for (const QJsonValue& v : list.toArray()) {
    if (v.isString()) {
      if (!v.toString().isEmpty()) out.append({v.toString(), v.toString()});
      continue;
    }
    if (!v.isObject()) continue;
    const QJsonObject m = v.toObject();
    const QString key = firstOf(m, "key", "name");
    if (key.isEmpty()) continue;
    QString label = json::first(m, {s("label")}) ? textOf(m, "label").trimmed() : key.trimmed();
    if (label.isEmpty()) label = key;
    out.append({key, label});
  }
  return out;
}

// ---- One entry

namespace entry {

QString title(const QJsonObject& d) { return textOf(d, "title"); }
QString content(const QJsonObject& d) { return firstOf(d, "content", "ai_summary"); }
QString createdAt(const QJsonObject& d) { return textOf(d, "created_at"); }
QString mood(const QJsonObject& d) { return textOf(d, "mood"); }
QString imageUrl(const QJsonObject& d) { return textOf(d, "image_url"); }
QString aiSummary(const QJsonObject& d) { return textOf(d, "ai_summary"); }
QString insight(const QJsonObject& d) { return firstOf(d, "insight", "ai_insight"); }
QString category(const QJsonObject& d) { return firstOf(d, "category", "dimension_name"); }

QString stampDate(const QString& createdAt) {
  if (createdAt.size() < 10 || createdAt[4] != u'-') return QString();
  return createdAt.mid(5, 2) + QLatin1Char('.') + createdAt.mid(8, 2);
}

QStringList listOf(const QJsonObject& d, const QString& key) {
  const QJsonValue v = d.value(key);
  QStringList out;
  if (v.isArray()) {
    for (const QJsonValue& e : v.toArray()) {
      const QString t = json::text(e).trimmed();
      if (!t.isEmpty()) out.append(t);
    }
    return out;
  }
  if (v.isString() && !v.toString().trimmed().isEmpty()) {
    static const QRegularExpression separators(QStringLiteral("[,，\\s]+"));
    for (const QString& part : v.toString().split(separators)) {
      const QString t = part.trimmed();
      if (!t.isEmpty()) out.append(t);
    }
  }
  return out;
}

QString tagsText(const QJsonObject& d) { return listOf(d, s("tags")).join(u','); }

}  // namespace entry

// ---- The diary vault

DiaryRow diaryRowOf(const QJsonObject& map) {
  DiaryRow row;
  row.id = firstOf(map, "diary_id", "id");
  QString title = textOf(map, "ai_title").trimmed();
  if (title.isEmpty()) title = textOf(map, "ai_summary").trimmed();
  static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
  const qsizetype br = title.indexOf(lineBreak);
  if (br > 0) title = title.left(br);
  if (title.size() > 26) title = title.left(26) + u("…");
  row.title = title.isEmpty() ? u("（无标题）") : title;
  const QString created = textOf(map, "created_at");
  if (created.size() >= 10) {
    QString date = created.mid(5, 5);
    const qsizetype dash = date.indexOf(u'-');
    if (dash >= 0) date[dash] = u'.';
    row.date = date;
  }
  row.aiCategory = textOf(map, "ai_category").trimmed();
  row.aiCategoryKey = textOf(map, "ai_category_key").trimmed();
  row.folderId = textOf(map, "folder_id").trimmed();
  return row;
}

QList<CatPreset> defaultPresets() {
  return {{s("work"), u("工作学习")},    {s("emotion"), u("情绪心情")}, {s("relationship"), u("关系家庭")},
          {s("finance"), u("金钱理财")}, {s("growth"), u("成长思考")},  {s("life"), u("生活日常")},
          {s("other"), u("其他")}};
}

QList<CatPreset> presetsOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(s("data"));
  QList<CatPreset> out;
  if (!data.isObject()) return out;
  const QJsonValue list = data.toObject().value(s("presets"));
  if (!list.isArray()) return out;
  for (const QJsonValue& v : list.toArray()) {
    if (!v.isObject()) continue;
    const CatPreset p{textOf(v.toObject(), "key").trimmed(), textOf(v.toObject(), "name").trimmed()};
    if (!p.key.isEmpty() && !p.name.isEmpty()) out.append(p);
  }
  return out;
}

QList<CatGroup> buildCats(const QList<DiaryRow>& rows, const QList<CatPreset>& presets) {
  QList<CatGroup> groups;
  QSet<QString> placed;
  for (const CatPreset& p : presets) {
    CatGroup g{p.key, p.name, {}};
    for (const DiaryRow& r : rows) {
      const bool byKey = !r.aiCategoryKey.isEmpty() && r.aiCategoryKey == p.key;
      const bool byName = r.aiCategoryKey.isEmpty() && r.aiCategory == p.name;
      if (byKey || byName) {
        g.rows.append(r);
        placed.insert(r.id);
      }
    }
    if (!g.rows.isEmpty()) groups.append(std::move(g));
  }
  CatGroup legacy{s("legacy"), u("其他类目"), {}};
  CatGroup none{s("none"), u("未分类"), {}};
  for (const DiaryRow& r : rows) {
    if (placed.contains(r.id)) continue;
    (r.aiCategory.isEmpty() ? none : legacy).rows.append(r);
  }
  if (!legacy.rows.isEmpty()) groups.append(std::move(legacy));
  if (!none.rows.isEmpty()) groups.append(std::move(none));
  return groups;
}

QJsonArray listOf(const QJsonObject& body, const QStringList& keys) {
  for (const QString& k : keys)
    if (body.value(k).isArray()) return body.value(k).toArray();
  const QJsonValue data = body.value(s("data"));
  if (data.isObject()) {
    const QJsonObject d = data.toObject();
    for (const QString& k : keys)
      if (d.value(k).isArray()) return d.value(k).toArray();
  }
  return data.isArray() ? data.toArray() : QJsonArray();
}

QList<Folder> foldersOf(const QJsonObject& reply) {
  QJsonValue v = json::first(reply, {s("folders"), s("data")}).value_or(QJsonValue());
  if (v.isObject()) v = json::first(v.toObject(), {s("folders"), s("list")}).value_or(QJsonValue());
  QList<Folder> out;
  if (!v.isArray()) return out;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isObject()) continue;
    const QJsonObject m = e.toObject();
    Folder f;
    f.name = textOf(m, "name").trimmed();
    if (f.name.isEmpty()) continue;
    const QJsonValue count = json::first(m, {s("count"), s("diary_count")}).value_or(QJsonValue());
    f.count = count.isDouble() && std::isfinite(count.toDouble()) && std::abs(count.toDouble()) < 2e9
                  ? int(std::lround(count.toDouble()))
                  : 0;
    const QString id = firstOf(m, "folder_id", "id");
    f.id = json::first(m, {s("folder_id"), s("id")}) ? id : f.name;
    out.append(f);
  }
  return out;
}

int looseCount(const QList<DiaryRow>& rows) {
  return int(std::count_if(rows.begin(), rows.end(), [](const DiaryRow& r) { return r.folderId.isEmpty(); }));
}

QString badgeLetter(const QString& name) { return name.isEmpty() ? u("·") : name.left(1); }

}  // namespace halvo::diary
