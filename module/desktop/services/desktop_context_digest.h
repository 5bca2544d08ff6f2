// Condenses today's desktop trace into ten numbers and uploads them to the service's context hub,
// one request per metric, every five minutes while the user is signed in and the watch setting is
// on. Only numbers leave the machine: no process names, no window titles. A value is sent again
// only when it changed since its last successful upload of the same local day.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

#include "core/async/task.h"

namespace halvo {

class Api;
class AuthService;
class Clock;
class ContextSamplingService;
class DesktopSettings;
class PeriodicTimer;
struct ContextBucket;
struct PaceSummary;

struct ContextMetric {
  QString key;
  QString name;
  qint64 value = 0;
  QString unit;
  QString valueType;  // "number" or "percent"
};

class DesktopContextDigest : public QObject {
  Q_OBJECT

public:
  static constexpr int kIntervalMs = 300000;

  DesktopContextDigest(Api* api, AuthService* auth, ContextSamplingService* context,
                       DesktopSettings* settings, Clock* clock = nullptr, QObject* parent = nullptr);
  ~DesktopContextDigest() override;

  // Starts the five-minute upload timer unless it runs; the first upload comes one period later.
  void attach();
  Task<> flush(bool force = false);
  QList<ContextMetric> todayMetrics() const;
  QString detailLine() const;
  bool busy() const { return busy_; }

  // The metrics of a day's buckets, pace and count of application changes, in upload order.
  static QList<ContextMetric> metricsOf(const QList<ContextBucket>& buckets, const PaceSummary& pace,
                                        int appSwitches);
  static QString detailLineOf(const QList<ContextMetric>& metrics);
  static QString directionOf(const QString& key);
  static QString dayKey(const QDateTime& time);

private:
  Api* api_;
  AuthService* auth_;
  ContextSamplingService* context_;
  DesktopSettings* settings_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> timer_;
  bool busy_ = false;
  QHash<QString, qint64> sent_;
  QString day_;
  QString sentFor_;  // the user `sent_` was sent for
};

}  // namespace halvo
