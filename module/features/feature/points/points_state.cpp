#include "features/feature/points/points_state.h"

#include <QJsonArray>
#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"
#include "models/json_read.h"

namespace halvo::feature {

using reflection::firstText;

QString amountTextOf(double amount) {
  const QString digits = json::numberText(amount == 0 ? 0.0 : amount);  // no "-0"
  return amount > 0 ? QStringLiteral("+") + digits : digits;
}

PointRecord PointRecord::fromJson(const QJsonObject& entry) {
  PointRecord r;
  const std::optional<QJsonValue> amount =
      json::first(entry, {QStringLiteral("change"), QStringLiteral("amount"), QStringLiteral("points")});
  bool ok = false;
  double value = amount ? json::text(*amount).trimmed().toDouble(&ok) : 0;
  if (!ok || !std::isfinite(value)) value = 0;
  r.amountText = amountTextOf(value);
  r.title =
      firstText(entry, {QStringLiteral("title"), QStringLiteral("reason"), QStringLiteral("change_type")},
                u("积分变动"));
  r.time = firstText(entry, {QStringLiteral("created_at"), QStringLiteral("create_time")});
  return r;
}

QString balanceTextOf(const QJsonObject& reply) {
  const QJsonObject data = reflection::dataOf(reply);
  for (const QJsonValue& v : {reply.value(QStringLiteral("points")), data.value(QStringLiteral("points")),
                              data.value(QStringLiteral("balance"))}) {
    if (!v.isUndefined() && !v.isNull()) return json::text(v);
  }
  return kNoBalance;
}

QList<PointRecord> pointRecordsOf(const QJsonObject& reply) {
  QJsonValue list = reply.value(QStringLiteral("records"));
  if (list.isUndefined() || list.isNull()) {
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isObject()) {
      const QJsonObject map = data.toObject();
      list = map.value(QStringLiteral("records"));
      if (list.isUndefined() || list.isNull()) list = map.value(QStringLiteral("list"));
    } else {
      list = data;
    }
  }
  QList<PointRecord> out;
  for (const QJsonValue& v : list.toArray())
    if (v.isObject()) out << PointRecord::fromJson(v.toObject());
  return out;
}

const std::array<Rule, 5>& pointRules() {
  static const std::array<Rule, 5> rules{{
      {"写下一条手记", "每天第一次记录手记", "+5"},
      {"完成一件待办", "勾选完成任意一条待办", "+2"},
      {"记一笔账", "每天第一次记账", "+2"},
      {"连续记录 7 天", "连续一周每天都有手记", "+30"},
      {"完善资料", "首次填写昵称", "+10"},
  }};
  return rules;
}

PointsPageState::PointsPageState(reflection::PageHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

Task<> PointsPageState::load() {
  QPointer<PointsPageState> self(this);
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  QString shown = kNoBalance;
  try {
    shown = balanceTextOf(co_await api->getPoints(id));
  } catch (const std::exception&) {
    shown = kNoBalance;
  }
  if (!self) co_return;
  balance = shown;
  QList<PointRecord> read;
  try {
    read = pointRecordsOf(co_await api->getPointRecords(id));
  } catch (const std::exception&) {
    read.clear();
  }
  if (!self) co_return;
  records = read;
  loading = false;
  emit changed();
}

}  // namespace halvo::feature
