#include "features/ledger/ledger_stats_state.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "core/network/api.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "features/ledger/ledger_common.h"
#include "models/json_read.h"

namespace halvo::ledger {

namespace {
QString s(const char* t) { return QString::fromLatin1(t); }

QString keyOf(const QDate& d) {
  return QString::number(d.year()) + u'-' + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
}

// The first present, not null value of the places, else an absent value.
QJsonValue firstOf(std::initializer_list<std::pair<const QJsonObject*, const char*>> places) {
  for (const auto& [map, key] : places) {
    const QJsonValue v = map->value(s(key));
    if (!v.isUndefined() && !v.isNull()) return v;
  }
  return QJsonValue();
}
}  // namespace

LedgerStatsPageState::LedgerStatsPageState(QString yearMonth, LedgerHooks hooks, Clock* clock,
                                           QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), clock_(clock ? clock : Clock::system()) {
  const QDate now = clock_->now().date();
  if (yearMonth.contains(u'-')) {
    months = buildMonths(now, yearMonth);
    const QStringList parts = yearMonth.split(u'-');
    selected =
        parts.at(0) + u'-' +
        (parts.size() > 1 ? parts.at(1) : QStringLiteral("%1").arg(now.month(), 2, 10, QLatin1Char('0')));
  } else {
    selected = keyOf(now);
    months = buildMonths(now, selected);
  }
}

QList<Month> LedgerStatsPageState::buildMonths(const QDate& now, const QString& selected) {
  QList<Month> out;
  const QDate first(now.year(), now.month(), 1);
  for (int i = 0; i < 12; ++i) out.append(Month{keyOf(first.addMonths(-i))});
  const bool listed = std::any_of(out.begin(), out.end(), [&](const Month& m) { return m.key == selected; });
  if (!listed && selected.contains(u'-')) out.prepend(Month{selected});
  return out;
}

double LedgerStatsPageState::fillPercent(double ratio) {
  if (std::isnan(ratio)) return 2;
  return std::clamp(ratio * 100, 2.0, 100.0);
}

std::chrono::milliseconds LedgerStatsPageState::stagger(int index) {
  return std::chrono::milliseconds(std::min(std::max(index, 0) * 40, 300));
}

double LedgerStatsPageState::easeOutCubic(double t) {
  // The curve's x(s) and y(s) for the control points (0.215, 0.61) and (0.355, 1.0); x is
  // solved for s by bisection (monotone on 0..1).
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const auto bez = [](double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    (bez(0.215, 0.355, mid) < t ? lo : hi) = mid;
  }
  return bez(0.61, 1.0, (lo + hi) / 2);
}

QString LedgerStatsPageState::subtitle() const { return selected + u(" · 这个月钱去哪了"); }

void LedgerStatsPageState::apply(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  const QJsonObject month = data.value(s("month")).isObject() ? data.value(s("month")).toObject() : data;
  income = LedgerCommon::numOf(firstOf({{&month, "income"}, {&data, "total_income"}, {&data, "income"}}));
  expense = LedgerCommon::numOf(firstOf({{&month, "expense"}, {&data, "total_expense"}, {&data, "expense"}}));
  const QJsonValue b = data.value(s("balance"));
  balance = (b.isUndefined() || b.isNull()) ? income - expense : LedgerCommon::numOf(b);
  const QJsonValue list = firstOf({{&data, "categories"}, {&data, "expense_categories"}});
  QList<Cat> cats;
  qint64 largest = 0;
  for (const QJsonValue& item : list.toArray()) {
    if (!item.isObject()) continue;
    const QJsonObject c = item.toObject();
    const auto name = json::first(c, {s("name"), s("category")});
    Cat cat{name ? json::text(*name) : u("未分类"),
            LedgerCommon::numOf(firstOf({{&c, "amount"}, {&c, "total"}})), 0};
    largest = std::max(largest, cat.amount);
    cats.append(cat);
  }
  for (Cat& c : cats) c.ratio = largest > 0 ? double(c.amount) / double(largest) : 0;
  categories = cats;
  ++revision;
}

Task<> LedgerStatsPageState::load() {
  QPointer<LedgerStatsPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  loading = true;
  emit changed();
  const int generation = ++generation_;
  const QString year = selected.section(u'-', 0, 0);
  const QString month = selected.contains(u'-') ? selected.section(u'-', 1, 1) : u("01");
  QJsonObject reply;
  bool ok = true;
  try {
    reply = co_await api->ledgerStats(moruId, month, year);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  // A reply for a month that is no longer selected would put its figures under another chip.
  if (generation != generation_) co_return;
  if (ok) apply(reply);
  loading = false;
  emit changed();
  if (!ok) hooks_.say(u("统计加载失败"));
}

void LedgerStatsPageState::selectMonth(const QString& key) {
  selected = key;
  emit changed();
  load();
}

}  // namespace halvo::ledger
