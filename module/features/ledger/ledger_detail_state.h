// The state of the ledger record page: one record fetched by the page's number, its reload
// after an edit, and its delete after a confirmation. Plain logic; the page draws it and
// redraws on changed().
#pragma once

#include <QObject>

#include <optional>

#include "core/async/task.h"
#include "features/ledger/ledger_record.h"
#include "features/ledger/ledger_support.h"

namespace halvo::ledger {

class LedgerDetailPageState : public QObject {
  Q_OBJECT
public:
  LedgerDetailPageState(QString recordId, LedgerHooks hooks, QObject* parent = nullptr);

  std::optional<LedgerRecord> record;
  bool loading = true;

  QString recordId() const { return recordId_; }
  // "这一笔是收入" / "这一笔是支出"; empty while loading or without a record.
  QString subtitle() const;
  // The first 10 characters of the time (all of it when shorter).
  QString dateText() const;

  // A reload keeps the record on screen until the new one arrives.
  Task<> load();
  // After the shake: confirm, delete, close with true.
  Task<> remove();

  // The delete button's offset for the shake's value v in 0..1.
  static double shakeX(double v);

signals:
  void changed();

private:
  QString recordId_;
  LedgerHooks hooks_;
};

}  // namespace halvo::ledger
