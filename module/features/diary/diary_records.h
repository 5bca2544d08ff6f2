// The diary's records and the rules that read them from the service's replies: timeline rows
// and their day groups, mood chips and tints, the values of one entry, and the diary vault's
// rows, life categories and folders. Plain values and functions; the pages hold the state.
#pragma once

#include <QColor>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace halvo::diary {

// The diary's tone and the vault's other two.
inline const QColor kDiaryTone{0x45, 0xB5, 0xA3};
inline const QColor kCategoryTone{0x8B, 0x7B, 0xC4};
inline const QColor kFolderTone{0x7C, 0x93, 0xA8};
inline const QColor kDeleteRed{0xE0, 0x5D, 0x4A};

// ---- Timeline

struct DiaryItem {
  QString id;
  QString title;
  QString text;
  QString createdAt;
  QString time;
  QString mood;
  int wordCount = 0;
};

struct DiaryGroup {
  QString key;
  QString label;
  QList<DiaryItem> items;
  // "今天 · 2 篇"
  QString headerTitle() const;
};

struct MoodOption {
  QString key;
  QString label;
  bool operator==(const MoodOption& o) const { return key == o.key && label == o.label; }
};

DiaryItem toItem(const QJsonObject& map);
// "2025-06-01 09:30:15" -> "09:30"; without a blank the whole text, cut after its minutes.
QString timeOnly(const QString& createdAt);
// The entry list of a list reply: "data" as a list, or its "diaries"/"list"/"records"; when
// that is empty, the reply's own "diaries"/"list"/"records".
QJsonArray diaryEntriesOf(const QJsonObject& reply);
// How many entries the service holds in all: the list reply's "total" (in "data" or the reply
// itself) when it is a whole number, never fewer than `loaded`; else `loaded`.
int diaryTotalOf(const QJsonObject& reply, int loaded);
// Map entries as items, later duplicates of a non-empty id dropped, newest first (stable).
QList<DiaryItem> itemsOf(const QJsonArray& entries);
QString two(int n);
QString todayStr(const QDate& day);
// Day groups, newest first; "今天" and "昨天" by the calendar days before `today`.
QList<DiaryGroup> groupItems(const QList<DiaryItem>& items, const QDate& today);
// "2025-06-01" -> "6月1日"; a key without three parts stays as it is.
QString dateLabel(const QString& key);
int todayCountOf(const QList<DiaryItem>& items, const QDate& today);
QColor moodTint(const QString& mood);
QList<MoodOption> defaultMoods();
// The options of a mood reply; empty when it yields none.
QList<MoodOption> moodsOf(const QJsonObject& reply);

// ---- One entry (the detail page keeps the map and reads these each time)

namespace entry {
QString title(const QJsonObject& d);
QString content(const QJsonObject& d);
QString createdAt(const QJsonObject& d);
QString mood(const QJsonObject& d);
QString imageUrl(const QJsonObject& d);
QString aiSummary(const QJsonObject& d);
QString insight(const QJsonObject& d);
QString category(const QJsonObject& d);
// "2025-06-01 09:30" -> "06.01"; "" unless the fifth character is "-".
QString stampDate(const QString& createdAt);
// A list's texts, or a text split at runs of commas and blanks; empty parts dropped.
QStringList listOf(const QJsonObject& d, const QString& key);
// The tags as the service takes them back: the list joined by ",".
QString tagsText(const QJsonObject& d);
}  // namespace entry

// ---- The diary vault

struct DiaryRow {
  QString id;
  QString title;
  QString date;
  QString aiCategory;
  QString aiCategoryKey;
  QString folderId;
};

struct CatPreset {
  QString key;
  QString name;
};

struct CatGroup {
  QString key;
  QString name;
  QList<DiaryRow> rows;
};

struct Folder {
  QString id;
  QString name;
  int count = 0;
};

DiaryRow diaryRowOf(const QJsonObject& map);
QList<CatPreset> defaultPresets();
// The presets of a diaries-by-category reply; empty when it gives none.
QList<CatPreset> presetsOf(const QJsonObject& reply);
QList<CatGroup> buildCats(const QList<DiaryRow>& rows, const QList<CatPreset>& presets);
// The first of `keys` holding a list in `body`, then in its "data" map, then "data" itself.
QJsonArray listOf(const QJsonObject& body, const QStringList& keys);
// The folders of a folder-list reply; blank names dropped.
QList<Folder> foldersOf(const QJsonObject& reply);
int looseCount(const QList<DiaryRow>& rows);
// The first UTF-16 unit of a name for a badge, "·" for an empty name.
QString badgeLetter(const QString& name);

}  // namespace halvo::diary
