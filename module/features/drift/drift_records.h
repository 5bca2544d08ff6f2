// The drift bottles as the pages read them from the service's replies: the bottle with its
// voting options, one opinion, one category, and the reading rules the square, the bottle page
// and the publish form share. Plain immutable values, built once per reply.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <stdexcept>

namespace halvo::drift {

// A reply whose shape the pages cannot read ("options" or a list that is not a list); the page
// that asked handles it like a failed request.
class MalformedReply : public std::runtime_error {
public:
  explicit MalformedReply(const QString& what);
};

// A reply value as a real number: 0 for absent or null, a number as it is, anything else read
// from its text form as a decimal (blanks around it and an exponent allowed), 0 when it does not
// read or reads as no finite number.
double numOf(const QJsonValue& value);
// The nearest whole number, halves away from zero; 0 for what is not finite, the ends of the
// range for what lies beyond them.
int roundedCount(double value);

// The status word shown beside a bottle: "进行中", "已结束", "审核中", "未通过", any other
// status as it is.
QString statusLabel(const QString& status);

struct DriftOption {
  QString optionId;
  QString text;
  int voteCount = 0;
  double percent = 0;

  // percent with one decimal and "%": 33.3%, 0.0%, 100.0%.
  QString percentText() const;
  // The filled share of the result bar, 0..1.
  double barFraction() const;
};

struct DriftBottle {
  QString bottleId;
  QString title;
  QString description;
  QString categoryName = QStringLiteral("其他");
  QString status = QStringLiteral("open");
  QString source;
  QString authorAlias;
  QList<QJsonObject> rawOptions;
  int totalVotes = 0;
  int opinionCount = 0;
  QString expireAt;
  QString closedAt;
  QJsonObject data;

  // Throws MalformedReply when "options" is present and not a list.
  static DriftBottle fromJson(const QJsonObject& map);

  // Computed at every read; a zero percent is worked out from the votes when there are any.
  QList<DriftOption> options() const;
  bool isAi() const;
  QString authorText() const;
  // The state or the time left, as of `now`; empty when there is nothing to say.
  QString timeText(const QDateTime& now) const;
  // The user number of the bottle's author ("author_moru_id", else "moru_id"), "" when unknown.
  QString ownerId() const;
  bool isOpen() const { return status == QLatin1String("open"); }
};

struct DriftOpinion {
  QString voteId;
  QString opinion;
  QString optionText;
  QString authorAlias;
  int likeCount = 0;
  bool isLiked = false;
  QString createdAt;

  static DriftOpinion fromJson(const QJsonObject& map);
  QString authorText() const;
  // The same opinion after one like request: liked turns unliked and back, the count follows.
  DriftOpinion toggledLike() const;
};

struct DriftCategory {
  QString key;
  QString name;

  static DriftCategory fromJson(const QJsonObject& map);
  bool operator==(const DriftCategory&) const = default;
};

// The list a reply carries: "data" itself when it is a list, else its `key`, else its
// `elseKey` (when `key` is absent or null); absent gives an empty list, any other kind throws
// MalformedReply. Only map items remain, in order.
QList<QJsonObject> listOf(const QJsonObject& reply, const QString& key, const QString& elseKey);
// Categories of a reply ("categories" then "list"), those without a key left out.
QList<DriftCategory> categoriesOf(const QJsonObject& reply);
QList<DriftBottle> bottlesOf(const QJsonObject& reply);
QList<DriftOpinion> opinionsOf(const QJsonObject& reply);
// The option texts the AI suggested ("options" then "list" of "data", or "data" itself when it
// is a list): a map gives its "text", else "option_text", else the whole map as text; any other
// item its text form; empty texts dropped.
QStringList aiOptionsOf(const QJsonObject& reply);

}  // namespace halvo::drift
