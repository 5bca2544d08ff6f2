#include "desktop/widgets/letters_home/jianxia_home_records.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

#include "core/utf8.h"
#include "desktop/desktop_constants.h"
#include "models/json_read.h"

namespace halvo::desktop {

namespace {


QString firstOr(const QJsonObject& map, const QStringList& keys, const QString& fallback = {}) {
  const auto v = json::first(map, keys);
  return v ? json::text(*v) : fallback;
}

QJsonObject fieldsOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  return data.isObject() ? data.toObject() : reply;
}

bool present(const QJsonValue& v) { return !v.isUndefined() && !v.isNull(); }

void collect(const QJsonValue& value, QList<JianxiaHomeBag>& out, int depth) {
  // Nesting deeper than any reply carries is not followed (a hostile reply cannot recurse us away).
  if (depth > 32) return;
  if (value.isArray()) {
    for (const QJsonValue& item : value.toArray())
      if (item.isObject()) out.append(JianxiaHomeBag::fromJson(item.toObject()));
  } else if (value.isObject()) {
    const QJsonObject map = value.toObject();
    const QJsonValue records = map.value(QStringLiteral("records"));
    collect(present(records) ? records : map.value(QStringLiteral("list")), out, depth + 1);
  }
}

// A progress value: a number as it is, a numeric text as its number, anything else 0.
double numberOf(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
  }
  return 0;
}

}  // namespace

JianxiaHomeBag JianxiaHomeBag::fromJson(const QJsonObject& map) {
  JianxiaHomeBag b;
  b.id = firstOr(map, {QStringLiteral("request_id"), QStringLiteral("record_id")});
  b.title = firstOr(map, {QStringLiteral("title")}, u("笺匣"));
  b.message = firstOr(map, {QStringLiteral("message"), QStringLiteral("answer")});
  b.question = firstOr(map, {QStringLiteral("reflection_question"), QStringLiteral("req_question")});
  b.createdAt = firstOr(map, {QStringLiteral("created_at")});
  b.status = firstOr(map, {QStringLiteral("status")});
  b.dimension = firstOr(map, {QStringLiteral("dimension")});
  return b;
}

WardrobeItem JianxiaHomeBag::toWardrobe() const {
  return WardrobeItem{id,
                      title,
                      message.isEmpty() ? question : message,
                      shortTime(createdAt),
                      dimension,
                      status == QLatin1String("completed")};
}

QString JianxiaHomeBag::shortTime(const QString& text) {
  const QString t = text.trimmed();
  return t.size() < 10 ? t : t.mid(5, 5);
}

QList<JianxiaHomeBag> collectHomeBags(const QJsonObject& listReply) {
  QList<JianxiaHomeBag> out;
  const QJsonValue records = listReply.value(QStringLiteral("records"));
  collect(present(records) ? records : listReply.value(QStringLiteral("data")), out, 0);
  return out;
}

HomePending homePendingOf(const QJsonObject& checkReply) {
  const QJsonValue data = checkReply.value(QStringLiteral("data"));
  if (!data.isObject()) return {};
  const QJsonValue pending = data.toObject().value(QStringLiteral("pending"));
  if (!pending.isObject()) return {};
  const QJsonObject p = pending.toObject();
  return {json::text(p.value(QStringLiteral("request_id"))), json::text(p.value(QStringLiteral("question")))};
}

AskReply askReplyOf(const QJsonObject& reply) {
  const QJsonObject f = fieldsOf(reply);
  AskReply r;
  r.answer = firstOr(f, {QStringLiteral("message"), QStringLiteral("answer"), QStringLiteral("content")});
  if (const auto title = json::first(f, {QStringLiteral("title")})) r.title = json::text(*title);
  r.dimension = json::text(f.value(QStringLiteral("dimension")));
  r.requestId = json::text(f.value(QStringLiteral("request_id")));
  r.auspiciousTime = json::text(f.value(QStringLiteral("auspicious_time")));
  return r;
}

TriggerReply triggerReplyOf(const QJsonObject& reply) {
  const QJsonObject f = fieldsOf(reply);
  TriggerReply t;
  const QJsonValue records = f.value(QStringLiteral("records"));
  if (records.isArray() && !records.toArray().isEmpty() && records.toArray().first().isObject()) {
    const QJsonObject r = records.toArray().first().toObject();
    t.record = HomeResult{firstOr(r, {QStringLiteral("title")}, u("江湖笺匣")),
                          json::text(r.value(QStringLiteral("message"))),
                          json::text(r.value(QStringLiteral("dimension"))),
                          firstOr(r, {QStringLiteral("record_id"), QStringLiteral("request_id")}),
                          json::text(r.value(QStringLiteral("auspicious_time")))};
  }
  t.requestId = json::text(f.value(QStringLiteral("request_id")));
  t.mode = json::text(f.value(QStringLiteral("mode")));
  t.signal = json::text(f.value(QStringLiteral("signal")));
  return t;
}

StatusVerdict statusVerdictOf(const QJsonObject& reply, const QString& question, int poll) {
  const QJsonObject f = fieldsOf(reply);
  const QJsonValue latest = f.value(QStringLiteral("latest_generated"));
  if (latest.isObject()) {
    const QJsonObject g = latest.toObject();
    const QString asked = json::text(g.value(QStringLiteral("question"))).trimmed();
    const bool other = !asked.isEmpty() && !question.isEmpty() && asked != question.trimmed();
    if (!other) {
      const QString id = firstOr(g, {QStringLiteral("request_id"), QStringLiteral("record_id")});
      if (!id.isEmpty()) return {StatusVerdict::Found, id};
    }
  } else if (latest.isString() && !latest.toString().isEmpty()) {
    return {StatusVerdict::Found, latest.toString()};
  }
  const QJsonValue pending = f.value(QStringLiteral("pending"));
  if (pending.isObject()) {
    const QJsonObject p = pending.toObject();
    const QString id = json::text(p.value(QStringLiteral("request_id")));
    const QString asked = json::text(p.value(QStringLiteral("question"))).trimmed();
    const bool other = !asked.isEmpty() && !question.isEmpty() && asked != question.trimmed();
    if (!id.isEmpty() && !other && json::text(p.value(QStringLiteral("status"))) == QLatin1String("asking"))
      return {StatusVerdict::Asking, id};
  }
  if (!present(pending) && poll >= 3) return {StatusVerdict::GiveUp, {}};
  return {};
}

bool useWideHomeLayout(const QSizeF& body) { return body.width() >= 980 && body.height() >= 560; }

int bagColumns(double innerWidth) { return innerWidth >= 620 ? 2 : 1; }

double bagCardWidth(double innerWidth, int columns) { return (innerWidth - (columns - 1) * 10.0) / columns; }

QString auspiciousPillText(const QString& time) {
  QString t = time;
  return u("吉时 ") + t.replace(QLatin1Char(':'), u("："));
}

QString awareSummary(bool watch, bool titles, bool pace, int held) {
  QStringList parts;
  if (watch) parts << (titles ? u("软件 + 标题") : u("软件"));
  if (pace) parts << u("节奏");
  if (parts.isEmpty()) return u("感知已关闭，笺匣不会知道你在做什么。");
  QString text = u("正在感知 ") + parts.join(u("·"));
  if (held >= 1) text += u("·") + QString::number(held) + u(" 条");
  return text;
}

double traceBarValue(int minutes, int largestMinutes) {
  if (largestMinutes <= 0) return 1.0;
  return std::clamp(double(minutes) / double(largestMinutes), 0.06, 1.0);
}

QString digestTitle(const QDate& day) {
  return u("电脑端轨迹 · ") + QString::number(day.month()) + u(" 月 ") + QString::number(day.day()) +
         u(" 日");
}

QString digestEditorText(const QString& draft) { return draft + u("\n\n今天最想记一笔的是："); }

GrowthProgress growthProgressOf(const QJsonObject& reply) {
  const QJsonValue dv = reply.value(QStringLiteral("data"));
  const QJsonObject d = dv.isObject() ? dv.toObject() : QJsonObject();
  QHash<QString, double> progress;
  const QJsonValue dims = d.value(QStringLiteral("dimensions"));
  if (dims.isArray()) {
    for (const QJsonValue& item : dims.toArray()) {
      if (!item.isObject()) continue;
      const QJsonObject m = item.toObject();
      const QString key = json::text(m.value(QStringLiteral("key")));
      if (key.isEmpty()) continue;
      const QJsonValue p = m.value(QStringLiteral("progress"));
      const QJsonValue pp = m.value(QStringLiteral("progress_percent"));
      progress.insert(key, present(p) ? numberOf(p) : present(pp) ? numberOf(pp) / 100.0 : 0.0);
    }
  }
  GrowthProgress g;
  for (const JianxiaWardrobe& w : jianxiaWardrobes()) {
    const auto it = progress.constFind(QString::fromLatin1(w.key));
    if (it != progress.constEnd()) g.slices.append(RingSlice{w.color, *it, w.label});
  }
  QJsonValue overall = d.value(QStringLiteral("overall"));
  if (!present(overall)) overall = d.value(QStringLiteral("dimension_overall_percent"));
  g.overall = numberOf(overall);
  if (!std::isfinite(g.overall)) g.overall = 0;
  g.roundLabel = u("第 1 圈");
  const QJsonValue hub = d.value(QStringLiteral("hub_progress"));
  if (hub.isObject()) {
    const QString label = json::text(hub.toObject().value(QStringLiteral("round_label")));
    if (!label.isEmpty()) g.roundLabel = label;
  }
  return g;
}

int roundPercent(double percent) {
  if (!std::isfinite(percent)) return 0;
  const double r = std::round(percent);
  if (r > 2.0e9) return 2000000000;
  if (r < -2.0e9) return -2000000000;
  return int(r);
}

QString legendPercentText(double value) {
  const int p = roundPercent(value * 100.0);
  return p == 0 ? u("—") : QString::number(p) + QLatin1Char('%');
}

RingGeometry ringGeometry(const QSizeF& size, double strokeWidth, double gap, int slices) {
  RingGeometry g;
  if (slices <= 0) return g;
  const double r0 = std::min(size.width(), size.height()) / 2 - strokeWidth / 2 - 1;
  for (int i = 0; i < slices; ++i) {
    const double r = r0 - i * (strokeWidth + gap);
    if (r <= strokeWidth / 2) break;
    g.radii.append(r);
  }
  const double k = std::clamp(r0 - (slices - 1) * (strokeWidth + gap) - strokeWidth, 0.0, 40.0);
  g.core = k > 1.5 ? k : 0;
  return g;
}

EmblemSize emblemSizeOf(int index, bool large) {
  const double x = large ? 48 : 42;
  const double figure = large ? 32 : 28;
  switch (index) {
    case 0:
      return {QSizeF(x, x + 4), figure};
    case 2:
      return {QSizeF(large ? 36 : 32, x + 8), figure};
    default:
      return {QSizeF(x, x), figure};
  }
}

}  // namespace halvo::desktop
