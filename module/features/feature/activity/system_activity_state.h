// The system activity: the activity the platform runs now (title, description, status), whether
// the user has signed up, and signing up once with a name and an optional contact.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "core/async/task.h"
#include "widgets/reflection_common.h"

namespace halvo::design {
class TextController;
}

namespace halvo::feature {

// The activity as the status reply describes it.
struct SystemActivity {
  QString title;
  QString description;
  QString status;
  bool applied = false;

  // `activity` is the activity map; `data` the status reply's "data" (a map or anything else).
  static SystemActivity fromJson(const QJsonObject& activity, const QJsonValue& data);
  // The activity map of a status reply: data "activity", else data itself when data is a map;
  // the reply's "activity" otherwise. Any value; the caller keeps only a map.
  static QJsonValue activityOf(const QJsonObject& reply);
};

class SystemActivityPageState : public QObject {
  Q_OBJECT
public:
  explicit SystemActivityPageState(reflection::PageHooks hooks, QObject* parent = nullptr);

  bool loading = true;
  QString title = QStringLiteral("系统活动");
  QString description;
  QString status;
  bool applied = false;
  bool busy = false;
  design::TextController* nameInput;
  design::TextController* contactInput;

  // Never raises.
  Task<> load();
  // Never raises; ignored while a sign-up runs.
  Task<> apply();

signals:
  void changed();

private:
  reflection::PageHooks hooks_;
};

}  // namespace halvo::feature
