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

#include <optional>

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

struct Group {
  QString name;
  QString sealLetter;
  QList<TipcasePageBag> bags;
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
QList<Group> groupItems(const QList<TipcasePageBag>& letters, const QHash<QString, QString>& recordToGroup,
                        const QStringList& serverGroupOrder);
// The same for the letters of `first` followed by those of `then`, without joining the lists.
QList<Group> groupItems(const QList<TipcasePageBag>& first, const QList<TipcasePageBag>& then,
                        const QHash<QString, QString>& recordToGroup, const QStringList& serverGroupOrder);

// "MM.dd" of a "yyyy-MM-dd..." text; "" for anything else.
QString stampDate(const QString& createdAt);

}  // namespace halvo::tipcase
