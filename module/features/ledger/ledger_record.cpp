#include "features/ledger/ledger_record.h"

#include <QJsonArray>

#include "features/ledger/ledger_common.h"
#include "models/json_read.h"

namespace halvo::ledger {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }
}  // namespace

QString LedgerRecord::recordId() const { return json::firstText(map_, {s("record_id"), s("id")}); }

QString LedgerRecord::direction() const {
  const auto v = json::first(map_, {s("direction")});
  return v ? json::text(*v) : s("expense");
}

bool LedgerRecord::isIncome() const { return LedgerCommon::isIncome(direction()); }

qint64 LedgerRecord::amount() const { return LedgerCommon::numOf(map_.value(s("amount"))); }

QString LedgerRecord::category() const {
  const auto v = json::first(map_, {s("category")});
  return v ? json::text(*v) : QString::fromUtf8("其他");
}

QString LedgerRecord::note() const { return json::firstText(map_, {s("note"), s("remark")}); }

QString LedgerRecord::merchant() const { return json::firstText(map_, {s("merchant"), s("description")}); }

QString LedgerRecord::transTime() const { return json::firstText(map_, {s("trans_time")}); }

QString LedgerRecord::amountText() const { return LedgerCommon::signedMoney(direction(), amount()); }

QString LedgerRecord::icon() const { return LedgerCommon::categoryIcon(category(), direction()); }

std::optional<QList<LedgerRecord>> recordsOf(const QJsonObject& reply) {
  QJsonValue value = reply.value(s("data"));
  if (value.isObject()) {
    const QJsonObject data = value.toObject();
    const auto list = json::first(data, {s("records"), s("list")});
    value = list ? *list : QJsonValue();
  }
  QList<LedgerRecord> out;
  if (value.isUndefined() || value.isNull()) return out;
  if (!value.isArray()) return std::nullopt;
  for (const QJsonValue& item : value.toArray())
    if (item.isObject()) out.append(LedgerRecord(item.toObject()));
  return out;
}

}  // namespace halvo::ledger
