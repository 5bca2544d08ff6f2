#include "app/route_args.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

#include "models/json_read.h"

namespace halvo::routes {

namespace {

QString s(const char* text) { return QString::fromLatin1(text); }

}  // namespace

QString textOf(const QJsonObject& args, const QString& key, const QString& elseKey) {
  if (elseKey.isEmpty()) return json::firstText(args, {key});
  return json::firstText(args, {key, elseKey});
}

DiaryArgs DiaryArgs::read(const QJsonObject& args) {
  DiaryArgs a;
  const QJsonValue mode = args.value(s("mode"));
  if (mode.isString()) a.mode = mode.toString();
  return a;
}

QJsonObject DiaryArgs::toJson() const {
  return QJsonObject{{s("mode"), mode ? QJsonValue(*mode) : QJsonValue(QJsonValue::Null)}};
}

DiaryDetailArgs DiaryDetailArgs::read(const QJsonObject& args) {
  return DiaryDetailArgs{textOf(args, s("diary_id"), s("id"))};
}

QJsonObject DiaryDetailArgs::toJson() const { return QJsonObject{{s("diary_id"), diaryId}}; }

TipcaseArgs TipcaseArgs::read(const QJsonObject& args) {
  return TipcaseArgs{textOf(args, s("requestId"), s("request_id")), textOf(args, s("ask"))};
}

QJsonObject TipcaseArgs::toJson() const { return QJsonObject{{s("requestId"), requestId}, {s("ask"), ask}}; }

CommunityDetailArgs CommunityDetailArgs::read(const QJsonObject& args) {
  return CommunityDetailArgs{textOf(args, s("post_id"))};
}

QJsonObject CommunityDetailArgs::toJson() const { return QJsonObject{{s("post_id"), postId}}; }

LedgerRecordArgs LedgerRecordArgs::read(const QJsonObject& args) {
  return LedgerRecordArgs{textOf(args, s("record_id"), s("recordId"))};
}

QJsonObject LedgerRecordArgs::toJson() const { return QJsonObject{{s("recordId"), recordId}}; }

LedgerStatsArgs LedgerStatsArgs::read(const QJsonObject& args) {
  return LedgerStatsArgs{textOf(args, s("year_month"))};
}

QJsonObject LedgerStatsArgs::toJson() const { return QJsonObject{{s("year_month"), yearMonth}}; }

DriftDetailArgs DriftDetailArgs::read(const QJsonObject& args) {
  return DriftDetailArgs{textOf(args, s("bottle_id"), s("bottleId"))};
}

QJsonObject DriftDetailArgs::toJson() const { return QJsonObject{{s("bottleId"), bottleId}}; }

ContextDetailArgs ContextDetailArgs::read(const QJsonObject& args) {
  return ContextDetailArgs{textOf(args, s("context_id"), s("contextId"))};
}

QJsonObject ContextDetailArgs::toJson() const { return QJsonObject{{s("contextId"), contextId}}; }

TipcaseDetailArgs TipcaseDetailArgs::read(const QJsonObject& args) {
  return TipcaseDetailArgs{textOf(args, s("request_id"), s("requestId")),
                           textOf(args, s("record_id"), s("recordId")), textOf(args, s("title"))};
}

QJsonObject TipcaseDetailArgs::toJson() const {
  return QJsonObject{{s("requestId"), requestId}, {s("recordId"), recordId}, {s("title"), title}};
}

TipcaseCardArgs TipcaseCardArgs::read(const QJsonObject& args) {
  const TipcaseDetailArgs d = TipcaseDetailArgs::read(args);
  return TipcaseCardArgs{d.requestId, d.recordId, d.title, textOf(args, s("summary"))};
}

QJsonObject TipcaseCardArgs::toJson() const {
  QJsonObject o = TipcaseDetailArgs{requestId, recordId, title}.toJson();
  o.insert(s("summary"), summary);
  return o;
}

ScreenDiaryArgs ScreenDiaryArgs::read(const QJsonObject& args) {
  return ScreenDiaryArgs{textOf(args, s("image_path"), s("imagePath"))};
}

QJsonObject ScreenDiaryArgs::toJson() const { return QJsonObject{{s("imagePath"), imagePath}}; }

TimerArgs TimerArgs::read(const QJsonObject& args) {
  TimerArgs a;
  a.todoId = textOf(args, s("todo_id"));
  a.todoTitle = textOf(args, s("todo_title"));
  const QJsonValue preset = args.value(s("preset"));
  if (preset.isDouble()) {
    const double minutes = std::trunc(preset.toDouble());
    // A value no int can hold is no preset at all.
    if (std::isfinite(minutes) && minutes >= std::numeric_limits<int>::min() &&
        minutes <= std::numeric_limits<int>::max()) {
      a.minutes = static_cast<int>(minutes);
    }
  }
  return a;
}

QJsonObject TimerArgs::toJson() const {
  return QJsonObject{{s("todo_id"), todoId}, {s("todo_title"), todoTitle}, {s("preset"), minutes}};
}

ResetPasswordArgs ResetPasswordArgs::read(const QJsonObject& args) {
  return ResetPasswordArgs{textOf(args, s("email"))};
}

QJsonObject ResetPasswordArgs::toJson() const { return QJsonObject{{s("email"), email}}; }

}  // namespace halvo::routes
