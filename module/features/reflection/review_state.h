// The review page's state: the counts, the current period's report, the stage advice and the
// earlier reviews, and asking the service for a new review.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

#include "widgets/reflection_common.h"

namespace halvo::reflection {

struct Report {
  QString period;
  QString letter;
  QStringList highlights;
  QStringList patterns;
  QStringList insights;
  QStringList suggestions;
  QString nextFocus;
  QString outlook;
  int diaryCount = 0;

  // Read from the summary payload; WrongKind when `diary_count` is there but not a number.
  static Report fromJson(const QJsonObject& map);
  // Anything to read besides the period and the count.
  bool hasAny() const;
};

// One earlier review as the history row shows it.
struct HistoryRow {
  QString title;
  QString date;  // at most the first 10 characters
  QString summary;
  static HistoryRow of(const QJsonObject& entry);
};

class ReviewState : public QObject {
  Q_OBJECT
public:
  explicit ReviewState(PageHooks hooks, QObject* parent = nullptr);

  bool loading = true;
  QList<QPair<QString, QString>> stats;  // (label, value)
  Report report;
  bool reportLoaded = false;
  bool generating = false;
  QList<QJsonObject> history;
  QString advice;

  static QStringList toList(const QJsonValue& value);
  // The counts worth showing: each label with its value, unless the value is "" or "0".
  static QList<QPair<QString, QString>> statsOf(const QJsonObject& data);
  static Report reportOf(const QJsonObject& reply);
  static QList<QJsonObject> historyOf(const QJsonObject& reply);
  static QString adviceOf(const QJsonObject& reply);

  Task<> load();
  Task<> generate();

signals:
  void changed();

private:
  // `keepOnFailure`: a reload after a generation keeps what is shown when a request fails.
  Task<> loadWith(bool keepOnFailure);
  PageHooks hooks_;
};

}  // namespace halvo::reflection
