// The points centre's records and state: the balance as shown, the history of point changes as
// the service keeps it, and the fixed table of how points are earned.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <array>

#include "core/async/task.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

// What the balance reads while it is not known.
inline const QString kNoBalance = QStringLiteral("—");

// One row of the points history, read once from one history entry.
struct PointRecord {
  QString title;
  QString amountText;  // "+5", "-3", "0", "+2.5"
  QString time;

  static PointRecord fromJson(const QJsonObject& entry);
  // Gains are shown in red, zero and losses in green.
  bool gain() const { return amountText.startsWith(QLatin1Char('+')); }
  // The time as shown: its first 16 code units ("2024-05-01 12:34").
  QString shownTime() const { return time.left(16); }
};

// A signed amount as shown: "+" before a gain, whole numbers without decimals.
QString amountTextOf(double amount);
// The balance of a /get_points reply as shown; kNoBalance when it names none.
QString balanceTextOf(const QJsonObject& reply);
// The history entries of a /get_point_records reply, in the service's order.
QList<PointRecord> pointRecordsOf(const QJsonObject& reply);

// One fixed row of the rules page.
struct Rule {
  const char* title;
  const char* description;
  const char* amountText;
};
const std::array<Rule, 5>& pointRules();

class PointsPageState : public QObject {
  Q_OBJECT
public:
  explicit PointsPageState(reflection::PageHooks hooks, QObject* parent = nullptr);

  bool loading = true;
  QString balance = kNoBalance;
  QList<PointRecord> records;

  // Balance, then history; each call fails alone. Never raises.
  Task<> load();

signals:
  void changed();

private:
  reflection::PageHooks hooks_;
};

}  // namespace halvo::feature
