#include "desktop/services/context_trace.h"

#include "desktop/desktop_constants.h"

#include <QHash>

#include <algorithm>

namespace halvo {

namespace {

constexpr int kAllTitlesLimit = 160;
constexpr int kAllowedTitleLimit = 240;
constexpr int kDraftTitles = 5;

constexpr qint64 kHourMs = 3600 * 1000;

}  // namespace

QString ContextBucket::pretty() const { return ContextApp::prettyName(app); }

const PaceSummary& PaceSummary::empty() {
  static const PaceSummary summary;
  return summary;
}

void ContextTrace::addSample(const QString& app, const QString& maskedTitle, qint64 atMs) {
  rolloverIfNeeded(atMs);
  if (!samples_.isEmpty() && samples_.last().app != app) ++appChanges_;
  samples_.append(ContextSample{app, maskedTitle, atMs});
  ++sampleVersion_;
  if (samples_.size() > kMaxSamples) samples_.remove(0, samples_.size() - kMaxSamples);
}

void ContextTrace::addTick(qint64 atMs, int idleSeconds) {
  rolloverIfNeeded(atMs);
  ticks_.append(PaceTick{std::max(0, idleSeconds), atMs, localHourOf(atMs)});
  if (ticks_.size() > kMaxTicks) ticks_.remove(0, ticks_.size() - kMaxTicks);
}

void ContextTrace::seeDayOf(qint64 ms) {
  if (ms >= dayStartMs_ && ms < dayEndMs_) return;
  // Local calendar day boundaries (startOfDay copes with a midnight that a clock change skips).
  const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
  dayStartMs_ = day.startOfDay().toMSecsSinceEpoch();
  dayEndMs_ = day.addDays(1).startOfDay().toMSecsSinceEpoch();
}

bool ContextTrace::isToday(qint64 ms, qint64 nowMs) {
  seeDayOf(nowMs);
  return ms >= dayStartMs_ && ms < dayEndMs_;
}

int ContextTrace::localHourOf(qint64 ms) {
  seeDayOf(ms);
  // A day of 24 hours starts at midnight and has no clock change in it: its hours are whole
  // hours from its start. A day a clock change made longer or shorter asks the time zone.
  if (dayEndMs_ - dayStartMs_ == 24 * kHourMs) return static_cast<int>((ms - dayStartMs_) / kHourMs);
  return QDateTime::fromMSecsSinceEpoch(ms).time().hour();
}

void ContextTrace::rolloverIfNeeded(qint64 nowMs) {
  qint64 reference;
  if (!samples_.isEmpty()) {
    reference = samples_.last().atMs;
  } else if (!ticks_.isEmpty()) {
    reference = ticks_.last().atMs;
  } else {
    return;
  }
  if (isToday(reference, nowMs)) return;
  samples_.clear();
  ticks_.clear();
  appChanges_ = 0;
}

void ContextTrace::clear() {
  samples_.clear();
  ticks_.clear();
  appChanges_ = 0;
  ++sampleVersion_;
}

bool ContextTrace::clearPace() {
  if (ticks_.isEmpty()) return false;
  ticks_.clear();
  return true;
}

QList<ContextBucket> ContextTrace::buckets(qint64 nowMs, int top) {
  rolloverIfNeeded(nowMs);
  if (samples_.isEmpty()) return {};
  if (bucketCacheVersion_ != sampleVersion_) {
    // Seconds per process in order of first appearance.
    QList<QPair<QString, qint64>> seconds;
    QHash<QString, qsizetype> indexOf;
    for (qsizetype i = 0; i < samples_.size(); ++i) {
      const ContextSample& s = samples_.at(i);
      const qint64 endMs = i + 1 < samples_.size() ? samples_.at(i + 1).atMs : nowMs;
      const qint64 span = std::clamp<qint64>((endMs - s.atMs) / 1000, 0, kSpanCapSeconds);
      auto found = indexOf.constFind(s.app);
      if (found == indexOf.constEnd()) {
        indexOf.insert(s.app, seconds.size());
        seconds.append({s.app, span});
      } else {
        seconds[*found].second += span;
      }
    }
    QList<ContextBucket> list;
    for (const auto& [app, secs] : seconds) {
      const int minutes = static_cast<int>((secs + 30) / 60);  // a half minute goes up
      if (minutes > 0) list.append(ContextBucket{app, ContextApp::categoryOf(app), minutes});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ContextBucket& a, const ContextBucket& b) { return a.minutes > b.minutes; });
    bucketCache_ = list;
    bucketCacheVersion_ = sampleVersion_;
  }
  return top >= bucketCache_.size() ? bucketCache_ : bucketCache_.first(std::max(0, top));
}

PaceSummary ContextTrace::pace(qint64 nowMs) {
  rolloverIfNeeded(nowMs);
  if (ticks_.isEmpty()) return PaceSummary::empty();
  PaceSummary summary;
  bool previousActive = false;
  for (const PaceTick& tick : std::as_const(ticks_)) {
    const bool active = tick.idleSeconds >= 0 && tick.idleSeconds < kActiveBelowSeconds;
    if (active) {
      ++summary.activeTicks;
      const int hour = tick.hour;
      if (hour == 23 || hour < 5) ++summary.lateTicks;
    } else if (previousActive && tick.idleSeconds >= kRestFromSeconds) {
      ++summary.rests;
    }
    previousActive = active;
  }
  summary.firstAt = QDateTime::fromMSecsSinceEpoch(ticks_.first().atMs);
  summary.lastAt = QDateTime::fromMSecsSinceEpoch(ticks_.last().atMs);
  summary.firstHour = ticks_.first().hour;
  summary.lastHour = ticks_.last().hour;
  return summary;
}

QString ContextTrace::humanMinutes(int minutes) {
  if (minutes < 1) return QStringLiteral("0 分钟");
  if (minutes < 60) return QStringLiteral("%1 分钟").arg(minutes);
  const int hours = minutes / 60;
  const int rest = minutes % 60;
  if (rest == 0) return QStringLiteral("%1 小时").arg(hours);
  return QStringLiteral("%1 小时 %2 分").arg(hours).arg(rest);
}

bool ContextTrace::containsAny(const QString& lowerName, const QStringList& fragments) {
  return std::any_of(fragments.begin(), fragments.end(),
                     [&](const QString& f) { return lowerName.contains(f); });
}

QString ContextTrace::maskTitle(const QString& title, const QString& app, bool allTitles,
                                const QStringList& titleAllow, const QStringList& blocklist) {
  return maskTitleLower(title, app.toLower(), allTitles, titleAllow, blocklist);
}

QString ContextTrace::maskTitleLower(const QString& title, const QString& lower, bool allTitles,
                                     const QStringList& titleAllow, const QStringList& blocklist) {
  return cutTitle(title, titleRoom(lower, allTitles, titleAllow, blocklist));
}

int ContextTrace::titleRoom(const QString& lower, bool allTitles, const QStringList& titleAllow,
                            const QStringList& blocklist) {
  if (!allTitles && !containsAny(lower, titleAllow)) return 0;
  if (containsAny(lower, blocklist)) return 0;
  return allTitles ? kAllTitlesLimit : kAllowedTitleLimit;
}

QString ContextTrace::cutTitle(const QString& title, int room) {
  if (room <= 0) return {};
  const QString trimmed = title.trimmed();
  if (trimmed.size() > room) return trimmed.left(room) + QChar(0x2026);
  return trimmed;
}

QString ContextTrace::draftText(const QDateTime& now, bool allTitles, const QStringList& titleAllow,
                                const QStringList& blocklist) {
  const QList<ContextBucket> top = buckets(now);
  if (top.isEmpty()) return {};
  int active = 0;
  for (const ContextBucket& b : buckets(now, 1000)) active += b.minutes;

  QString text = QStringLiteral("今天在电脑前大约 ") + humanMinutes(active) + QStringLiteral("，主要在：\n");
  for (const ContextBucket& b : top) {
    text += QStringLiteral("· ") + b.category + QStringLiteral("（") + b.pretty() + QStringLiteral("）") +
            humanMinutes(b.minutes) + QLatin1Char('\n');
  }

  QStringList allowed;
  QStringList others;
  QStringList allowLower;
  for (const QString& a : titleAllow) allowLower << a.toLower();
  for (const ContextSample& s : std::as_const(samples_)) {
    if (s.title.trimmed().isEmpty()) continue;
    // Each title was masked when it was recorded; the lists may have changed since (a program
    // blocked later): what goes into the draft follows the mask as it is now.
    const QString lowerApp = s.app.toLower();
    const QString t = maskTitleLower(s.title, lowerApp, allTitles, allowLower, blocklist);
    if (t.isEmpty()) continue;
    const QString entry = t + QStringLiteral("（") + ContextApp::prettyName(s.app) + QStringLiteral("）");
    QStringList& into = containsAny(lowerApp, allowLower) ? allowed : others;
    if (!into.contains(entry)) into << entry;
  }
  const QStringList windows = (allowed + others).mid(0, kDraftTitles);
  if (!windows.isEmpty()) {
    text += QStringLiteral("\n当时开的窗口：\n");
    for (const QString& w : windows) text += QStringLiteral("· ") + w + QLatin1Char('\n');
  }
  text += QStringLiteral("\n（由禾沃笺匣在电脑端自动记录）\n");
  return text.trimmed();
}

}  // namespace halvo
