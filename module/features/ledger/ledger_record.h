// One ledger record as the service sent it: a read-only map whose properties are read with
// the service's fallbacks at each use; and the record lists of list replies.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace halvo::ledger {

class LedgerRecord {
public:
  LedgerRecord() = default;
  explicit LedgerRecord(QJsonObject map) : map_(std::move(map)) {}

  const QJsonObject& map() const { return map_; }

  // "record_id", else "id"; "" when neither.
  QString recordId() const;
  // "direction"; "expense" when absent. Only "income" counts as income.
  QString direction() const;
  bool isIncome() const;
  // "amount" in fen (0 when absent or unreadable).
  qint64 amount() const;
  // "category"; "其他" when absent or null (an empty text stays empty).
  QString category() const;
  // "note", else "remark".
  QString note() const;
  // "merchant", else "description".
  QString merchant() const;
  // "trans_time": the service's local "YYYY-MM-DD HH:MM:SS".
  QString transTime() const;
  QString amountText() const;
  QString icon() const;

private:
  QJsonObject map_;
};

// The records of a list reply: its "data", or inside a "data" map its "records", else its
// "list"; the map items of that list in order. Absent or null gives no records; any other
// kind (a text, a number, a map without either list) is none.
std::optional<QList<LedgerRecord>> recordsOf(const QJsonObject& reply);

}  // namespace halvo::ledger
