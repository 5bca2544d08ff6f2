#include "features/drift/drift_records.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/utf8.h"
#include "models/json_read.h"

namespace halvo::drift {

namespace {

bool present(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }

// The first of the keys that is present and not null, in text form; `fallback` when none is.
QString textAt(const QJsonObject& map, const QStringList& keys, const QString& fallback = QString()) {
  for (const QString& k : keys) {
    const QJsonValue v = map.value(k);
    if (present(v)) return json::text(v);
  }
  return fallback;
}

QList<QJsonObject> mapsOf(const QJsonArray& list) {
  QList<QJsonObject> out;
  for (const QJsonValue& v : list)
    if (v.isObject()) out.append(v.toObject());
  return out;
}

// The value the list-reading rule takes from a reply: "data" when a list, else its key or
// else-key when it is a map; absent when neither gives one.
QJsonValue listValueOf(const QJsonObject& reply, const QString& key, const QString& elseKey) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (data.isObject()) {
    const QJsonObject map = data.toObject();
    const QJsonValue first = map.value(key);
    return present(first) ? first : map.value(elseKey);
  }
  return data;
}

}  // namespace

MalformedReply::MalformedReply(const QString& what) : std::runtime_error(what.toStdString()) {}

double numOf(const QJsonValue& value) {
  if (!present(value)) return 0;
  if (value.isDouble()) return value.toDouble();
  bool ok = false;
  const double read = json::text(value).trimmed().toDouble(&ok);
  return ok && std::isfinite(read) ? read : 0;
}

int roundedCount(double value) {
  if (!std::isfinite(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(r);
}

QString statusLabel(const QString& status) {
  if (status == QLatin1String("open")) return u("进行中");
  if (status == QLatin1String("closed")) return u("已结束");
  if (status == QLatin1String("reviewing")) return u("审核中");
  if (status == QLatin1String("rejected")) return u("未通过");
  return status;
}

QString DriftOption::percentText() const { return QString::number(percent, 'f', 1) + QLatin1Char('%'); }

double DriftOption::barFraction() const {
  const double f = percent / 100.0;
  if (!std::isfinite(f) || f < 0) return 0;
  return f > 1 ? 1 : f;
}

DriftBottle DriftBottle::fromJson(const QJsonObject& map) {
  DriftBottle b;
  b.bottleId = textAt(map, {QStringLiteral("bottle_id"), QStringLiteral("id")});
  b.title = textAt(map, {QStringLiteral("title")});
  b.description = textAt(map, {QStringLiteral("description")});
  b.categoryName = textAt(map, {QStringLiteral("category_name"), QStringLiteral("category")}, u("其他"));
  b.status = textAt(map, {QStringLiteral("status")}, QStringLiteral("open"));
  b.source = textAt(map, {QStringLiteral("source")});
  b.authorAlias = textAt(map, {QStringLiteral("author_alias")});
  const QJsonValue options = map.value(QStringLiteral("options"));
  if (present(options)) {
    if (!options.isArray()) throw MalformedReply(QStringLiteral("bottle options are not a list"));
    b.rawOptions = mapsOf(options.toArray());
  }
  b.totalVotes = roundedCount(numOf(map.value(QStringLiteral("total_votes"))));
  b.opinionCount = roundedCount(numOf(map.value(QStringLiteral("opinion_count"))));
  b.expireAt = textAt(map, {QStringLiteral("expire_at")});
  b.closedAt = textAt(map, {QStringLiteral("closed_at")});
  b.data = map;
  return b;
}

QList<DriftOption> DriftBottle::options() const {
  QList<DriftOption> out;
  out.reserve(rawOptions.size());
  for (const QJsonObject& m : rawOptions) {
    DriftOption o;
    o.optionId = textAt(m, {QStringLiteral("option_id"), QStringLiteral("id")});
    o.text = textAt(m, {QStringLiteral("text"), QStringLiteral("option_text")});
    o.voteCount = roundedCount(numOf(m.value(QStringLiteral("vote_count"))));
    o.percent = numOf(m.value(QStringLiteral("percent")));
    if (o.percent == 0 && totalVotes > 0) o.percent = double(o.voteCount) / double(totalVotes) * 100.0;
    out.append(o);
  }
  return out;
}

bool DriftBottle::isAi() const {
  if (source == QLatin1String("ai")) return true;
  const QJsonValue flag = data.value(QStringLiteral("is_ai"));
  return flag.isBool() && flag.toBool();
}

QString DriftBottle::authorText() const {
  if (!authorAlias.isEmpty()) return authorAlias;
  return isAi() ? u("沃先知") : u("匿名沐如");
}

QString DriftBottle::timeText(const QDateTime& now) const {
  if (status == QLatin1String("reviewing")) return u("AI 审核中");
  if (status == QLatin1String("rejected")) return u("审核未通过");
  if (status == QLatin1String("closed"))
    return closedAt.size() >= 10 ? closedAt.left(10) + u(" 截止") : u("投票已截止");
  if (expireAt.isEmpty()) return QString();
  QString iso = expireAt;
  iso.replace(QLatin1Char(' '), QLatin1Char('T'));
  const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!at.isValid()) return QString();
  const qint64 left = at.toMSecsSinceEpoch() - now.toMSecsSinceEpoch();
  if (left <= 0) return u("即将截止");
  const qint64 hours = left / 3600000;
  if (hours < 24) return u("剩 ") + QString::number(hours) + u(" 小时");
  return u("剩 ") + QString::number(hours / 24) + u(" 天 ") + QString::number(hours % 24) + u(" 小时");
}

QString DriftBottle::ownerId() const {
  return textAt(data, {QStringLiteral("author_moru_id"), QStringLiteral("moru_id")});
}

DriftOpinion DriftOpinion::fromJson(const QJsonObject& map) {
  DriftOpinion o;
  o.voteId = textAt(map, {QStringLiteral("vote_id"), QStringLiteral("id")});
  o.opinion = textAt(map, {QStringLiteral("opinion"), QStringLiteral("content")});
  o.optionText = textAt(map, {QStringLiteral("option_text")});
  o.authorAlias = textAt(map, {QStringLiteral("author_alias")});
  o.likeCount = roundedCount(numOf(map.value(QStringLiteral("like_count"))));
  const QJsonValue isLiked = map.value(QStringLiteral("is_liked"));
  const QJsonValue liked = map.value(QStringLiteral("liked"));
  o.isLiked = (isLiked.isBool() && isLiked.toBool()) || (liked.isBool() && liked.toBool());
  o.createdAt = textAt(map, {QStringLiteral("created_at")});
  return o;
}

QString DriftOpinion::authorText() const { return authorAlias.isEmpty() ? u("匿名沐如") : authorAlias; }

DriftOpinion DriftOpinion::toggledLike() const {
  DriftOpinion o = *this;
  // The count comes from the service and may sit at either end of int.
  const qint64 next = qint64(likeCount) + (isLiked ? -1 : 1);
  o.likeCount =
      int(std::clamp<qint64>(next, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  o.isLiked = !isLiked;
  return o;
}

DriftCategory DriftCategory::fromJson(const QJsonObject& map) {
  return DriftCategory{
      textAt(map, {QStringLiteral("key"), QStringLiteral("code")}),
      textAt(map, {QStringLiteral("name"), QStringLiteral("label"), QStringLiteral("key")}),
  };
}

QList<QJsonObject> listOf(const QJsonObject& reply, const QString& key, const QString& elseKey) {
  const QJsonValue list = listValueOf(reply, key, elseKey);
  if (list.isUndefined() || list.isNull()) return {};
  if (!list.isArray()) throw MalformedReply(QStringLiteral("reply list is not a list: ") + key);
  return mapsOf(list.toArray());
}

QList<DriftCategory> categoriesOf(const QJsonObject& reply) {
  QList<DriftCategory> out;
  for (const QJsonObject& m : listOf(reply, QStringLiteral("categories"), QStringLiteral("list"))) {
    DriftCategory c = DriftCategory::fromJson(m);
    if (!c.key.isEmpty()) out.append(c);
  }
  return out;
}

QList<DriftBottle> bottlesOf(const QJsonObject& reply) {
  QList<DriftBottle> out;
  for (const QJsonObject& m : listOf(reply, QStringLiteral("list"), QStringLiteral("bottles")))
    out.append(DriftBottle::fromJson(m));
  return out;
}

QList<DriftOpinion> opinionsOf(const QJsonObject& reply) {
  QList<DriftOpinion> out;
  for (const QJsonObject& m : listOf(reply, QStringLiteral("list"), QStringLiteral("opinions")))
    out.append(DriftOpinion::fromJson(m));
  return out;
}

QStringList aiOptionsOf(const QJsonObject& reply) {
  const QJsonValue list = listValueOf(reply, QStringLiteral("options"), QStringLiteral("list"));
  if (list.isUndefined() || list.isNull()) return {};
  if (!list.isArray()) throw MalformedReply(QStringLiteral("suggested options are not a list"));
  QStringList out;
  for (const QJsonValue& item : list.toArray()) {
    QString text;
    if (item.isObject()) {
      const QJsonObject m = item.toObject();
      text = textAt(m, {QStringLiteral("text"), QStringLiteral("option_text")}, json::text(item));
    } else {
      text = json::text(item);
    }
    if (!text.isEmpty()) out.append(text);
  }
  return out;
}

}  // namespace halvo::drift
