// The growth board's state: the stage, the overall progress, one line per growth dimension,
// four writing counters, the daily quote, the stage advice and the user's keywords.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include "widgets/reflection_common.h"

namespace halvo::reflection {

struct Dim {
  QString name;
  int percent = 0;  // 0..100000; 100 fills one tube
  int cycle = 0;
  int diaryCount = 0;

  // The first UTF-16 unit of the name, "·" when it has none.
  QString avatar() const;
  // "<percent>%", "第 <cycle + 1> 圈" when cycle > 0, "<diaryCount> 条记录", joined by " · ".
  QString meta() const;
  // One element of "dimensions"; WrongKind when a number there is of another kind.
  static Dim fromJson(const QJsonObject& map);
};

class GrowthState : public QObject {
  Q_OBJECT
public:
  static constexpr int kMaxKeywords = 12;
  static inline const QColor kViolet{0x8B, 0x7B, 0xC4};

  GrowthState(PageHooks hooks, QDate today, QObject* parent = nullptr);

  bool loading = true;
  bool failed = false;
  QString errorText;
  QString stageName;
  QString stageDesc;
  int points = 0;
  double overall = 0;
  int totalDiaries = 0;
  QList<Dim> dims;
  int totalDays = 0;
  int totalWords = 0;
  int monthCount = 0;
  QString quote;
  QString advice;
  QStringList keywords;

  // The line of the day when the service gives no quote: entry (day of month mod 7).
  static QString fallbackQuote(const QDate& date);
  // The overall progress of a dimensions-progress payload, in percent (no upper clamp).
  static double overallOf(const QJsonObject& progress);
  // Keywords of a profile reply: trimmed, without blanks and repeats, in order.
  static QStringList keywordsOf(const QJsonObject& profileReply);

  Task<> load();
  Task<> loadSecondary(QString moruId);

signals:
  void changed();

private:
  // Applies the three primary replies; false (and the failure view) when one cannot be read.
  bool apply(const QJsonObject& status, const QJsonObject& progress, const QJsonObject& review);
  void applySecondary(const QJsonObject& adviceReply, const QJsonObject& quoteReply);
  void applyKeywords(QStringList list);
  PageHooks hooks_;
};

}  // namespace halvo::reflection
