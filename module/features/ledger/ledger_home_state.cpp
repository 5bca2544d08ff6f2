#include "features/ledger/ledger_home_state.h"

#include <QPointer>

#include <cmath>

#include "core/network/api.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "features/ledger/ledger_common.h"
#include "models/json_read.h"

namespace halvo::ledger {

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// The first of the (map, key) places whose value is present and not null, in fen.
qint64 firstFen(std::initializer_list<std::pair<const QJsonObject*, const char*>> places) {
  for (const auto& [map, key] : places) {
    const QJsonValue v = map->value(s(key));
    if (!v.isUndefined() && !v.isNull()) return LedgerCommon::numOf(v);
  }
  return 0;
}

}  // namespace

LedgerHomePageState::LedgerHomePageState(LedgerHooks hooks, Clock* clock, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), clock_(clock ? clock : Clock::system()) {}

LedgerHomePageState::~LedgerHomePageState() = default;

void LedgerHomePageState::setClock(Clock* clock) { clock_ = clock ? clock : Clock::system(); }

Task<> LedgerHomePageState::loadAll() {
  QPointer<LedgerHomePageState> self(this);
  const QString moruId = hooks_.user();
  if (moruId.isEmpty() || !hooks_.service()) co_return;  // stays in its loading state
  if (load_.showsLoading()) {
    loading = true;
    emit changed();
  }
  const std::pair<QString, QString> ym = yearMonthNow();
  monthLabel = ym.first + u(" 年 ") + ym.second + u(" 月");
  const int listGeneration = ++listGeneration_;
  const int overviewGeneration = ++overviewGeneration_;
  Task<> overview = fetchOverview(moruId, ym.first, ym.second, overviewGeneration);
  Task<> list = fetchList(moruId, listGeneration);
  co_await overview;
  co_await list;
  if (!self || listGeneration != listGeneration_) co_return;
  loading = false;
  emit changed();
}

Task<> LedgerHomePageState::fetchList(QString moruId, int generation) {
  QPointer<LedgerHomePageState> self(this);
  Api* api = hooks_.service();
  try {
    const QJsonObject reply = co_await api->ledgerList(moruId, 1, kListSize);
    if (!self || generation != listGeneration_) co_return;
    records = recordsOf(reply).value_or(QList<LedgerRecord>());
    failed = false;
    load_.answered();
    applyFilter();
  } catch (const std::exception&) {
    if (!self || generation != listGeneration_) co_return;
    // A failed reload keeps the records shown and the reader's place; only a page with nothing
    // to show yet shows the failure view.
    failed = load_.showsFailure();
    emit changed();
    hooks_.say(u("流水加载失败"));
  }
}

Task<> LedgerHomePageState::fetchOverview(QString moruId, QString year, QString month, int generation) {
  QPointer<LedgerHomePageState> self(this);
  Api* api = hooks_.service();
  QJsonObject reply;
  try {
    reply = co_await api->ledgerOverview(moruId, month, year);
  } catch (const std::exception&) {
    co_return;  // the totals keep what they had; the client has said why
  }
  if (!self || generation != overviewGeneration_) co_return;
  if (applyOverview(reply)) startCountUp();
}

bool LedgerHomePageState::applyOverview(const QJsonObject& reply) {
  const QJsonValue dataValue = reply.value(s("data"));
  if (!dataValue.isObject()) return false;
  const QJsonObject data = dataValue.toObject();
  const QJsonObject today = data.value(s("today")).toObject();
  const QJsonObject monthMap = data.value(s("month")).isObject() ? data.value(s("month")).toObject() : data;
  todayIncome = LedgerCommon::numOf(today.value(s("income")));
  todayExpense = LedgerCommon::numOf(today.value(s("expense")));
  monthIncome = firstFen({{&monthMap, "income"}, {&data, "total_income"}, {&data, "income"}});
  monthExpense = firstFen({{&monthMap, "expense"}, {&data, "total_expense"}, {&data, "expense"}});
  monthCount = LedgerCommon::countOf(data.value(s("month_record_count")));
  const QJsonValue b = data.value(s("balance"));
  balance = (b.isUndefined() || b.isNull()) ? monthIncome - monthExpense : LedgerCommon::numOf(b);
  return true;
}

void LedgerHomePageState::startCountUp() {
  countUpTimer_.reset();
  struct Run {
    qint64 from[5];
    int n = 0;
  };
  auto run = std::make_shared<Run>(
      Run{{shownBalance, shownMonthIncome, shownMonthExpense, shownTodayIncome, shownTodayExpense}});
  QPointer<LedgerHomePageState> self(this);
  countUpTimer_ = clock_->startPeriodic(kCountUpTick, [self, run] {
    if (!self) return;
    run->n = std::min(run->n + 1, kCountUpTicks);
    const double t = 1.0 - double(run->n) / kCountUpTicks;
    const double e = 1.0 - t * t;
    const qint64 to[5] = {self->balance, self->monthIncome, self->monthExpense, self->todayIncome,
                          self->todayExpense};
    qint64* shown[5] = {&self->shownBalance, &self->shownMonthIncome, &self->shownMonthExpense,
                        &self->shownTodayIncome, &self->shownTodayExpense};
    for (int i = 0; i < 5; ++i)
      *shown[i] =
          run->n == kCountUpTicks ? to[i] : run->from[i] + std::llround(double(to[i] - run->from[i]) * e);
    // The last tick lands on the targets exactly; the timer ends with it.
    if (run->n == kCountUpTicks) self->countUpTimer_.reset();
    emit self->changed();
  });
}

void LedgerHomePageState::applyFilter() {
  filtered.clear();
  for (const LedgerRecord& r : records) {
    if (filter == 0 || (filter == 1 && r.direction() == QLatin1String("expense")) ||
        (filter != 0 && filter != 1 && r.direction() == QLatin1String("income")))
      filtered.append(r);
  }
  emit changed();
}

void LedgerHomePageState::setFilter(int index) {
  filter = index;
  applyFilter();
}

Task<> LedgerHomePageState::remove(LedgerRecord record) {
  QPointer<LedgerHomePageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool confirmed = co_await hooks_.confirm(u("删除记录"), u("确定删除这条账目吗？"), u("删除"));
  if (!self || !confirmed) co_return;
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    hooks_.say(u("请先登录"));
    co_return;
  }
  const QString id = record.recordId();
  try {
    co_await api->ledgerDelete(moruId, id);
  } catch (const std::exception&) {
    if (self) hooks_.say(u("删除失败"));
    co_return;
  }
  if (!self) co_return;
  QList<LedgerRecord> kept;
  for (const LedgerRecord& r : records)
    if (r.recordId() != id) kept.append(r);
  records = kept;
  applyFilter();
  hooks_.say(u("已删除"));
  // The month's totals changed with the record: count them to their new values.
  const std::pair<QString, QString> ym = yearMonthNow();
  Task<> overview = fetchOverview(moruId, ym.first, ym.second, ++overviewGeneration_);
  co_await overview;
  if (self) emit self->changed();
}

std::pair<QString, QString> LedgerHomePageState::yearMonthNow() const {
  const QDate today = clock_->now().date();
  return {QString::number(today.year()), QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'))};
}

QString LedgerHomePageState::subtitle() const {
  if (loading) return u("正在翻账本…");
  return monthLabel + u(" · 本月 ") + QString::number(monthCount) + u(" 笔");
}

std::pair<int, int> LedgerHomePageState::barWeights() const {
  const qint64 sum = monthIncome + monthExpense;
  const double share = sum > 0 ? double(monthIncome) / double(sum) : 0.5;
  const int income = std::clamp(int(std::lround(share * 1000)), 1, 1000);
  const int expense = std::clamp(int(std::lround((1 - share) * 1000)), 1, 1000);
  return {income, expense};
}

bool LedgerHomePageState::barEmpty() const { return monthIncome + monthExpense <= 0; }

std::pair<QString, QString> LedgerHomePageState::emptyTexts() const {
  if (!records.isEmpty()) return {u("这个筛选下没有账目"), u("换个筛选看看")};
  return {u("还没有账目"), u("点下面「记一笔」开始第一笔")};
}

}  // namespace halvo::ledger
