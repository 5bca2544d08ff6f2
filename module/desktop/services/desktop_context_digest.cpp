#include "desktop/services/desktop_context_digest.h"

#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/context_trace.h"
#include "services/auth_service.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace halvo {

namespace {

const QString kInSeat = QStringLiteral("desktop_in_seat_minutes");
const QString kFocus = QStringLiteral("desktop_focus_minutes");
const QString kSwitches = QStringLiteral("desktop_switch_count");
const QString kRests = QStringLiteral("desktop_rest_count");
const QString kLate = QStringLiteral("desktop_late_night_minutes");
const QString kTop = QStringLiteral("desktop_top_category_minutes");
const QString kKinds = QStringLiteral("desktop_category_kinds");
const QString kRatio = QStringLiteral("desktop_active_ratio");
const QString kFirstHour = QStringLiteral("desktop_first_active_hour");
const QString kLastHour = QStringLiteral("desktop_last_active_hour");

ContextMetric number(const QString& key, const char* name, const char* unit, qint64 value) {
  return ContextMetric{key, QString::fromUtf8(name), value, QString::fromUtf8(unit),
                       QStringLiteral("number")};
}

}  // namespace

DesktopContextDigest::DesktopContextDigest(Api* api, AuthService* auth, ContextSamplingService* context,
                                           DesktopSettings* settings, Clock* clock, QObject* parent)
    : QObject(parent),
      api_(api),
      auth_(auth),
      context_(context),
      settings_(settings),
      clock_(clock ? clock : Clock::system()) {}

DesktopContextDigest::~DesktopContextDigest() = default;

void DesktopContextDigest::attach() {
  if (timer_) return;
  timer_ = clock_->startPeriodic(std::chrono::milliseconds(kIntervalMs), [this] { flush(); });
}

QString DesktopContextDigest::directionOf(const QString& key) {
  static const QSet<QString> up{kInSeat, kFocus, kSwitches, kRests, kTop, kKinds, kRatio};
  return up.contains(key) ? QStringLiteral("up") : QStringLiteral("neutral");
}

QString DesktopContextDigest::dayKey(const QDateTime& time) {
  return time.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QList<ContextMetric> DesktopContextDigest::metricsOf(const QList<ContextBucket>& buckets,
                                                     const PaceSummary& pace, int appSwitches) {
  if (buckets.isEmpty()) return {};
  qint64 inSeat = 0;
  QSet<QString> kinds;
  for (const ContextBucket& b : buckets) {
    inSeat += b.minutes;
    kinds.insert(b.category);
  }
  if (inSeat <= 0) return {};
  const qint64 focus = pace.activeTicks < 1 ? inSeat : pace.activeTicks;
  // Idle readings come every minute while the buckets cap each gap at ten minutes, so focus can
  // outgrow in-seat time; a share of time never reads above 100 %.
  const qint64 ratio = std::min<qint64>(100, (focus * 200 + inSeat) / (2 * inSeat));

  QList<ContextMetric> metrics{
      number(kInSeat, "桌面在座时长", "分钟", inSeat),
      number(kFocus, "桌面专注时长", "分钟", focus),
      number(kSwitches, "软件切换次数", "次", std::max(0, appSwitches)),
      number(kRests, "中途休息次数", "次", pace.rests),
      number(kLate, "深夜用机时长", "分钟", pace.lateTicks),
      number(kTop, "主力事务时长", "分钟", buckets.first().minutes),
      number(kKinds, "触及事务类别数", "类", kinds.size()),
      ContextMetric{kRatio, QStringLiteral("活跃占比"), ratio, QStringLiteral("%"),
                    QStringLiteral("percent")},
  };
  // The hours the trace noted as the readings came (a local time asks the time zone again).
  auto hourOf = [](int hour, const std::optional<QDateTime>& at) {
    return hour >= 0 ? hour : at->time().hour();
  };
  if (pace.firstAt) metrics << number(kFirstHour, "开始时段", "点", hourOf(pace.firstHour, pace.firstAt));
  if (pace.lastAt) metrics << number(kLastHour, "收工时段", "点", hourOf(pace.lastHour, pace.lastAt));
  return metrics;
}

QList<ContextMetric> DesktopContextDigest::todayMetrics() const {
  return metricsOf(context_->todayBuckets(1000), context_->todayPace(), context_->todayAppSwitches());
}

QString DesktopContextDigest::detailLineOf(const QList<ContextMetric>& metrics) {
  if (metrics.isEmpty()) return {};
  auto valueOf = [&](const QString& key) -> qint64 {
    for (const ContextMetric& m : metrics) {
      if (m.key == key) return m.value;
    }
    return 0;
  };
  const qint64 switches = valueOf(kSwitches);
  const qint64 rests = valueOf(kRests);
  const qint64 late = valueOf(kLate);
  const qint64 kinds = valueOf(kKinds);
  QString line = QStringLiteral("专注 ") + ContextTrace::humanMinutes(static_cast<int>(valueOf(kFocus)));
  if (switches > 0) line += QStringLiteral(" · 切换 %1 次").arg(switches);
  if (rests > 0) line += QStringLiteral(" · 休息 %1 次").arg(rests);
  if (late > 0) line += QStringLiteral(" · 深夜 ") + ContextTrace::humanMinutes(static_cast<int>(late));
  if (kinds > 0) line += QStringLiteral(" · 涉及 %1 类事").arg(kinds);
  return line;
}

QString DesktopContextDigest::detailLine() const { return detailLineOf(todayMetrics()); }

Task<> DesktopContextDigest::flush(bool force) {
  if (busy_ || !settings_->contextWatch()) co_return;
  const QString moruId = auth_->moruId();
  if (moruId.isEmpty() || !auth_->loggedIn()) co_return;
  const QString key = dayKey(clock_->now());
  // What was sent is remembered per day and per user: the next account starts with nothing sent.
  if (key != day_ || moruId != sentFor_) {
    sent_.clear();
    day_ = key;
    sentFor_ = moruId;
  }
  const QList<ContextMetric> metrics = todayMetrics();
  if (metrics.isEmpty()) co_return;

  busy_ = true;
  QPointer<DesktopContextDigest> self(this);
  try {
    for (const ContextMetric& m : metrics) {
      if (!force) {
        auto found = sent_.constFind(m.key);
        if (found != sent_.constEnd() && *found == m.value) continue;
      }
      // Signed out (or another user signed in) meanwhile: the rest is not sent under that session.
      if (auth_->moruId() != moruId || !auth_->loggedIn()) break;
      try {
        co_await api_->contextHubMetricAdd(moruId, directionOf(m.key), m.key, m.name, m.unit, m.value,
                                           m.valueType);
        if (!self) co_return;
        if (sentFor_ == moruId) sent_.insert(m.key, m.value);
      } catch (const ApiException&) {
        if (!self) co_return;
        // Left unsent: tried again at the next flush.
      }
    }
  } catch (...) {
    if (self) busy_ = false;
    throw;
  }
  busy_ = false;
}

}  // namespace halvo
