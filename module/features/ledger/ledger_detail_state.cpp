#include "features/ledger/ledger_detail_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"
#include "widgets/records_support.h"

namespace halvo::ledger {

LedgerDetailPageState::LedgerDetailPageState(QString recordId, LedgerHooks hooks, QObject* parent)
    : QObject(parent), recordId_(std::move(recordId)), hooks_(std::move(hooks)) {}

QString LedgerDetailPageState::subtitle() const {
  if (loading || !record) return QString();
  return record->isIncome() ? u("这一笔是收入") : u("这一笔是支出");
}

QString LedgerDetailPageState::dateText() const { return record ? record->transTime().left(10) : QString(); }

Task<> LedgerDetailPageState::load() {
  QPointer<LedgerDetailPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  QJsonObject reply;
  bool ok = true;
  try {
    reply = co_await api->ledgerDetail(moruId, recordId_);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  if (ok) record = LedgerRecord(dataOf(reply));
  loading = false;
  emit changed();
  if (!ok) hooks_.say(u("详情加载失败"));
}

Task<> LedgerDetailPageState::remove() {
  QPointer<LedgerDetailPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool confirmed = co_await hooks_.confirm(u("删除记录"), u("删除后不可恢复，确定继续吗？"), u("删除"));
  if (!self || !confirmed) co_return;
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    hooks_.say(u(records::kSignedOut));
    co_return;
  }
  const auto toast = hooks_.toast;
  bool ok = true;
  try {
    co_await api->ledgerDelete(moruId, recordId_);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    if (toast) toast(u("删除失败"));
    co_return;
  }
  if (!self) co_return;
  hooks_.say(u("已删除"));
  if (hooks_.close) hooks_.close(true);
}

double LedgerDetailPageState::shakeX(double v) {
  if (v < 0.34) return -8 * v / 0.34;
  if (v < 0.67) return 16 * (v - 0.34) / 0.33 - 8;
  return 8 * (1 - (v - 0.67) / 0.33);
}

}  // namespace halvo::ledger
