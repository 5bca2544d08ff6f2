// The vocabulary the letter pages share: a letter of a list, one list call's result, a group of
// letters under one header, the request in flight, a clarifying question, the category labels,
// and the readers of the ask, ask_status, detail and list replies.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace halvo::tipcase {

// One letter of a list reply.
struct TipcasePageBag {
  QString recordId;
  QString requestId;
  QString title;
  QString message;
  QString createdAt;
  QString groupLabel;
  QString sealLetter;
  bool completed = false;
  bool followupActionable = false;
  // False when the item carried neither "record_id" nor "id": its record id is only its list
  // position, which names no letter on the service.
  bool hasOwnId = true;

  // The id to open the letter by: its request id, else its own record id; "" when it has none.
  QString openId() const;
  friend bool operator==(const TipcasePageBag&, const TipcasePageBag&) = default;
};

// The result of one list call.
struct Fetch {
  QList<TipcasePageBag> bags;
  QStringList groupNames;
  QHash<QString, QString> recordToGroup;
};

// Letters under one header: the letters themselves stay in the lists they came in, and a group
// names them by position (LetterGroups::letter), so grouping or showing a list copies no letter.
struct Group {
  QString name;
  QString sealLetter;
  // Positions of the group's letters, in the order of the lists.
  QList<int> members;
  qsizetype size() const { return members.size(); }
};

// Letters grouped under their headers, in display order, with the two lists they were made from
// (shared with the state's, never changed here): a position below `first.size()` is a letter of
// `first`, the rest count on in `then`. A copy costs its groups, not its letters.
struct LetterGroups {
  QList<TipcasePageBag> first;
  QList<TipcasePageBag> then;
  QList<Group> groups;
  // What the groups were made with: the service's record-to-group map, and each letter's group
  // (made by groupItems; empty in the groups of one view).
  QHash<QString, QString> recordToGroup;
  std::vector<int> groupOf;

  const TipcasePageBag& letter(int position) const {
    return position < first.size() ? first.at(position) : then.at(position - first.size());
  }
  // The letters in the groups.
  qsizetype letterCount() const;
  bool isEmpty() const { return groups.isEmpty(); }
};

// The request in flight.
struct Pending {
  QString requestId;
  QString status;
  QString question;
  friend bool operator==(const Pending&, const Pending&) = default;
};

// One clarifying question.
struct AskQ {
  QString question;
  QString purpose;
  friend bool operator==(const AskQ&, const AskQ&) = default;
};

// Request state words.
namespace status {
inline const QString asking = QStringLiteral("asking");
inline const QString ready = QStringLiteral("ready");
inline const QString generating = QStringLiteral("generating");
inline const QString generated = QStringLiteral("generated");
}  // namespace status

// Category code (trimmed, lower-cased) to label; 11 rows.
const QHash<QString, QString>& topicCategoryLabels();

// A list item's status is one of the collected words ("completed", "done", "已开启", "read").
bool isCollectedStatus(const QString& status);
// The reading page's ready words ("generated", "ready", "done", "completed", "success").
bool isReadyStatus(const QString& status);

// The "data" member when it is a map, else an empty map.
QJsonObject payloadOf(const QJsonObject& reply);

// Item `index` of "records" as a letter.
TipcasePageBag bagOf(const QJsonObject& item, int index);
// The letters and groups of one list reply.
Fetch fetchOf(const QJsonObject& reply);
// The clarifying questions of a "questions" value.
QList<AskQ> parseQuestions(const QJsonValue& value);
// The pending request of an ask_status reply; none when the reply names none.
std::optional<Pending> pendingOf(const QJsonObject& reply);
// The request state of a detail reply as the letter page's poll reads it.
QString detailStatusOf(const QJsonObject& reply);

// The two lists' groups merged: the order of the names (active list first, each once) and the
// record-to-group map (the completed list's entry wins).
struct MergedGroups {
  QStringList order;
  QHash<QString, QString> recordToGroup;
};
MergedGroups mergeServerGroups(const Fetch& active, const Fetch& completed);

// Letters grouped under their group names, in display order.
LetterGroups groupItems(const QList<TipcasePageBag>& letters, const QHash<QString, QString>& recordToGroup,
                        const QStringList& serverGroupOrder);
// The same for the letters of `first` followed by those of `then`, without joining the lists.
// `before`: the groups made last time, whose letters mostly come again in the same places (a
// reload): a letter whose label (and record id, while the service's map is the same) is that of
// the letter at its place before goes to that letter's group without a look-up of its name.
LetterGroups groupItems(const QList<TipcasePageBag>& first, const QList<TipcasePageBag>& then,
                        const QHash<QString, QString>& recordToGroup, const QStringList& serverGroupOrder,
                        const LetterGroups* before = nullptr);
// The groups of `all`'s letters of its first list only (`ofFirst`) or of its second: what
// groupItems makes of that list alone, made from `all` in a step per group (a group's letters of
// the first list come before those of the second).
LetterGroups groupsOfOneList(const LetterGroups& all, bool ofFirst, const QStringList& serverGroupOrder);

// What a reload shows, made in one step from the two list replies (on a worker thread: the
// window's thread takes it whole, whatever the lists' length): the letters of each list, the
// service's groups merged, and all the letters grouped. `before`: the groups shown until now.
struct Listing {
  QList<TipcasePageBag> active;
  QList<TipcasePageBag> completed;
  MergedGroups merged;
  std::shared_ptr<const LetterGroups> all;
};
Listing listingOf(const QJsonObject& activeReply, const QJsonObject& completedReply, const LetterGroups* before);

// The letters the calling thread has read so far: made from a reply's items (bagOf), and placed
// in groups (groupItems). Counted per thread, so a test can tell the window's thread's share.
struct LetterReads {
  qint64 made = 0;
  qint64 grouped = 0;
};
const LetterReads& letterReadsOfThisThread();

// "MM.dd" of a "yyyy-MM-dd..." text; "" for anything else.
QString stampDate(const QString& createdAt);

}  // namespace halvo::tipcase
