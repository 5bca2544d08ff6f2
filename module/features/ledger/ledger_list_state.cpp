#include "features/ledger/ledger_list_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/paged_list.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "widgets/records_support.h"

namespace halvo::ledger {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }
}  // namespace

LedgerListPageState::LedgerListPageState(LedgerHooks hooks, Clock* clock, QObject* parent)
    : QObject(parent),
      searchInput(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()) {}

QString LedgerListPageState::keyword() const { return searchInput->text().trimmed(); }

Task<> LedgerListPageState::load(bool loadMore) {
  QPointer<LedgerListPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) co_return;  // a fresh page stays in its loading state
  if (loadMore) {
    if (loadingMore || loading) co_return;
    loadingMore = true;
  } else {
    loading = true;
    loadingMore = false;
    page = 1;
    // A batch delete removes only what the user sees.
    selected.clear();
  }
  emit changed();
  const int generation = ++generation_;
  const int wanted = loadMore ? page + 1 : 1;
  std::optional<QList<LedgerRecord>> batch;
  try {
    const QJsonObject reply =
        co_await api->ledgerList(moruId, wanted, kPageSize, directionFilter, keyword(), monthFilter);
    batch = recordsOf(reply);
  } catch (const std::exception&) {
  }
  if (!self || generation != generation_) co_return;
  if (batch) {
    if (loadMore) {
      appendUnseen(records, *batch, [](const LedgerRecord& r) { return r.recordId(); });
    } else {
      records = *batch;
    }
    page = wanted;
    hasMore = batch->size() >= kPageSize;
  }
  loading = false;
  loadingMore = false;
  emit changed();
}

void LedgerListPageState::setDirectionFilter(const QString& direction) {
  directionFilter = direction;
  emit changed();
  load();
}

void LedgerListPageState::setMonthFilter(const QString& month) {
  monthFilter = month;
  emit changed();
  load();
}

void LedgerListPageState::clearSearch() {
  searchInput->setText(QString());
  load();
}

void LedgerListPageState::enterSelection() {
  selecting = true;
  emit changed();
}

void LedgerListPageState::toggleSelected(const QString& recordId) {
  if (!selected.removeOne(recordId)) selected.append(recordId);
  emit changed();
}

void LedgerListPageState::selectAllOrNone() {
  const bool all = selected.size() == records.size();
  selected.clear();
  if (!all)
    for (const LedgerRecord& r : records)
      if (!selected.contains(r.recordId())) selected.append(r.recordId());
  emit changed();
}

Task<> LedgerListPageState::deleteSelected() {
  QPointer<LedgerListPageState> self(this);
  if (selected.isEmpty() || !hooks_.confirm) co_return;
  const QStringList ids = selected;
  const QString n = QString::number(ids.size());
  const bool confirmed = co_await hooks_.confirm(
      u("批量删除"), u("确定删除选中的 ") + n + u(" 条记录？删除后不可恢复。"), QString());
  if (!self || !confirmed) co_return;
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    hooks_.say(u(records::kSignedOut));
    co_return;
  }
  const auto toast = hooks_.toast;
  QString failure;
  try {
    co_await api->ledgerBatchDelete(moruId, ids);
  } catch (const ApiException& e) {
    failure = e.message();
  } catch (const std::exception&) {
    failure = u("删除失败，请重试");
  }
  if (!failure.isEmpty()) {
    if (toast) toast(failure);
    co_return;
  }
  if (!self) co_return;
  if (hooks_.success) hooks_.success(u("已删除 ") + n + u(" 条"));
  selected.clear();
  selecting = false;
  emit changed();
  load();
}

Task<> LedgerListPageState::exportRecords() {
  QPointer<LedgerListPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    hooks_.say(u(records::kSignedOut));
    co_return;
  }
  const auto toast = hooks_.toast;
  QString said;
  try {
    const QJsonObject reply = co_await api->ledgerExport(moruId, directionFilter, keyword(), monthFilter);
    const QJsonValue data = reply.value(s("data"));
    const QJsonObject d = data.toObject();
    const bool hasLink =
        data.isObject() && ((d.contains(s("url")) && !d.value(s("url")).isNull()) ||
                            (d.contains(s("download_url")) && !d.value(s("download_url")).isNull()));
    said = hasLink ? u("导出成功") : u("导出任务已提交");
  } catch (const ApiException& e) {
    said = e.message();
  } catch (const std::exception&) {
    said = u("导出失败");
  }
  if (toast) toast(said);
}

int LedgerListPageState::sheetYear() const {
  if (!monthFilter.isEmpty()) {
    bool ok = false;
    const int year = monthFilter.section(u'-', 0, 0).toInt(&ok);
    if (ok) return year;
  }
  return clock_->now().date().year();
}

QString LedgerListPageState::monthValue(int year, int month) {
  return QString::number(year) + u'-' + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

}  // namespace halvo::ledger
