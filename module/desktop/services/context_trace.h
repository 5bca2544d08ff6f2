// The day's desktop trace: the foreground samples and idle readings of today, held in memory
// only, and what is derived from them (time per application, the day's pace, a plain-text account
// for a diary draft). ContextSamplingService feeds it from the host's events; the digest and the
// views read it through that service. No Qt signals here: the service notifies.
//
// Times are local date-times; every sample and tick also keeps its epoch milliseconds, so that
// the hot paths (a sample every second or so, buckets on every rebuild) compare integers and never
// convert a local time again. The local day is cached as an epoch range for the same reason.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace halvo {

struct ContextSample {
  QString app;      // the process file name as reported, trimmed
  QString title;    // the masked window title; empty when none may be kept
  qint64 atMs = 0;  // when it was reported, in epoch milliseconds
};

struct PaceTick {
  int idleSeconds = 0;  // never negative
  qint64 atMs = 0;      // when it was read, in epoch milliseconds
  int hour = 0;         // the local hour it was read in
};

struct ContextBucket {
  QString app;
  QString category;
  int minutes = 0;  // at least 1
  QString pretty() const;
  bool operator==(const ContextBucket&) const = default;
};

struct PaceSummary {
  int activeTicks = 0;  // idle 0..59 s
  int rests = 0;        // idle >= 300 s right after an active tick
  int lateTicks = 0;    // active ticks at local hour 23 or 0..4
  std::optional<QDateTime> firstAt;
  std::optional<QDateTime> lastAt;
  int firstHour = -1;  // the local hours of the first and last reading; -1 without readings
  int lastHour = -1;
  static const PaceSummary& empty();
};

class ContextTrace {
public:
  static constexpr int kMaxSamples = 500;
  static constexpr int kMaxTicks = 1440;  // a day of minute readings
  static constexpr qint64 kSpanCapSeconds = 600;
  static constexpr int kActiveBelowSeconds = 60;
  static constexpr int kRestFromSeconds = 300;

  const QList<ContextSample>& samples() const { return samples_; }
  const QList<PaceTick>& paceTicks() const { return ticks_; }
  int sampleVersion() const { return sampleVersion_; }
  // Changes of application between today's samples (title changes are not switches); counted
  // as they arrive, so the sample cap does not limit it.
  int appChanges(qint64 nowMs) {
    rolloverIfNeeded(nowMs);
    return appChanges_;
  }
  int appChanges(const QDateTime& now) { return appChanges(now.toMSecsSinceEpoch()); }

  // Samples take their time as epoch milliseconds: turning a local time into an instant is a
  // time-zone look-up, and the sampler runs once a second all day. The local day is looked up
  // only when a time falls outside the one last seen.
  void addSample(const QString& app, const QString& maskedTitle, qint64 atMs);
  void addSample(const QString& app, const QString& maskedTitle, const QDateTime& at) {
    addSample(app, maskedTitle, at.toMSecsSinceEpoch());
  }
  // An idle reading; its local hour is taken from the local day already looked up whenever that
  // day has 24 hours (no clock change in it), so a reading a minute reads no time zone.
  void addTick(qint64 atMs, int idleSeconds);
  void addTick(const QDateTime& at, int idleSeconds) { addTick(at.toMSecsSinceEpoch(), idleSeconds); }
  // Empties both lists when the newest entry is not of today's local date (`nowMs`'s).
  void rolloverIfNeeded(qint64 nowMs);
  void rolloverIfNeeded(const QDateTime& now) { rolloverIfNeeded(now.toMSecsSinceEpoch()); }
  // Empties both lists; the sample version moves on so cached buckets are dropped.
  void clear();
  // True when there were ticks to drop.
  bool clearPace();

  // Today's applications by time, most first, at most `top`. The list is cached per sample
  // version: the open span of the newest sample does not grow until the next sample arrives.
  QList<ContextBucket> buckets(qint64 nowMs, int top = 8);
  QList<ContextBucket> buckets(const QDateTime& now, int top = 8) {
    return buckets(now.toMSecsSinceEpoch(), top);
  }
  PaceSummary pace(qint64 nowMs);
  PaceSummary pace(const QDateTime& now) { return pace(now.toMSecsSinceEpoch()); }
  // The day's account for a diary draft; empty without buckets. The titles in it pass the title
  // mask with the switches and lists as they are now, not only as they were when recorded.
  QString draftText(const QDateTime& now, bool allTitles, const QStringList& titleAllow,
                    const QStringList& blocklist);

  // "0 分钟", "45 分钟", "2 小时", "2 小时 15 分".
  static QString humanMinutes(int minutes);
  // The title that may be kept for `app`: empty unless titles of all applications are on or the
  // application is allow-listed; empty for a block-listed application; cut to 160 (all titles)
  // or 240 (allow-listed) UTF-16 units plus "…".
  static QString maskTitle(const QString& title, const QString& app, bool allTitles,
                           const QStringList& titleAllow, const QStringList& blocklist);
  // The same with the application's name already lower-cased.
  static QString maskTitleLower(const QString& title, const QString& lowerApp, bool allTitles,
                                const QStringList& titleAllow, const QStringList& blocklist);
  // The two halves of the mask: how many UTF-16 units of a title the lists let `lowerApp` keep
  // (0: none), and a title cut to that room.
  static int titleRoom(const QString& lowerApp, bool allTitles, const QStringList& titleAllow,
                       const QStringList& blocklist);
  static QString cutTitle(const QString& title, int room);
  static bool containsAny(const QString& lowerName, const QStringList& fragments);

private:
  bool isToday(qint64 ms, qint64 nowMs);
  // Looks up the local day holding `ms` unless it is the one last seen.
  void seeDayOf(qint64 ms);
  int localHourOf(qint64 ms);

  QList<ContextSample> samples_;
  QList<PaceTick> ticks_;
  int sampleVersion_ = 0;
  int appChanges_ = 0;
  QList<ContextBucket> bucketCache_;
  int bucketCacheVersion_ = -1;
  // The local day last seen, as [start, end) in epoch milliseconds.
  qint64 dayStartMs_ = 0;
  qint64 dayEndMs_ = 0;
};

}  // namespace halvo
