#include "features/ledger/ledger_support.h"

namespace halvo::ledger {

QJsonObject dataOf(const QJsonObject& reply) {
  const QJsonValue d = reply.value(QStringLiteral("data"));
  return d.isObject() ? d.toObject() : QJsonObject();
}

}  // namespace halvo::ledger
