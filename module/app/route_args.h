// What the named routes read from their argument maps, one reader per page that takes
// arguments. The rules are the same everywhere:
// - a text read gives the value in its text form (numbers as written: 12 -> "12"); an absent key
//   or a null value gives "";
// - "key A, else key B" takes A when it is present and not null, else B. The order differs
//   between routes and is part of each route's contract (the letter page prefers "requestId",
//   the letter detail and card pages prefer "request_id");
// - nothing here fails on a missing or odd value.
// toJson() gives what was read under the keys the reader takes first, so reading it back gives the
// same arguments: pages push routes with it, and the placeholder pages show it.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace halvo::routes {

// The text of `key`, else of `elseKey` (when given); "" when neither holds a non-null value.
QString textOf(const QJsonObject& args, const QString& key, const QString& elseKey = QString());

// "/pages/home/home" always opens the main shell on its first tab.
inline constexpr int kMainShellInitialTab = 0;

// "/pages/diary/diary": "mode" when it is text; absent, null or any other kind: no mode.
struct DiaryArgs {
  std::optional<QString> mode;
  static DiaryArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pages/diary-detail/diary-detail": "diary_id", else "id".
struct DiaryDetailArgs {
  QString diaryId;
  static DiaryDetailArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pages/tipcase/tipcase": the letter to open ("requestId", else "request_id") and the question
// to ask ("ask").
struct TipcaseArgs {
  QString requestId;
  QString ask;
  static TipcaseArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/community/detail/detail": "post_id".
struct CommunityDetailArgs {
  QString postId;
  static CommunityDetailArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// The ledger's entry and detail pages: "record_id", else "recordId" ("" on the entry page means
// a new entry).
struct LedgerRecordArgs {
  QString recordId;
  static LedgerRecordArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/ledger/ledger-stats": the month, "year_month".
struct LedgerStatsArgs {
  QString yearMonth;
  static LedgerStatsArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/drift/drift-detail": "bottle_id", else "bottleId".
struct DriftDetailArgs {
  QString bottleId;
  static DriftDetailArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/context/context-detail": "context_id", else "contextId".
struct ContextDetailArgs {
  QString contextId;
  static ContextDetailArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/tipcase-detail/tipcase-detail": "request_id", else "requestId";
// "record_id", else "recordId"; "title".
struct TipcaseDetailArgs {
  QString requestId;
  QString recordId;
  QString title;
  static TipcaseDetailArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/tipcase-card/tipcase-card": as the detail page, plus "summary".
struct TipcaseCardArgs {
  QString requestId;
  QString recordId;
  QString title;
  QString summary;
  static TipcaseCardArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/screen-diary/screen-diary": "image_path", else "imagePath". The path is only
// carried here: the page must check that it lies in the captures folder before reading it.
struct ScreenDiaryArgs {
  QString imagePath;
  static ScreenDiaryArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgFeature/pages/timer/timer": "todo_id", "todo_title" and the minutes: "preset" truncated to
// a whole number when it is a number; absent, null or any other kind: 25.
struct TimerArgs {
  static constexpr int kDefaultMinutes = 25;
  QString todoId;
  QString todoTitle;
  int minutes = kDefaultMinutes;
  static TimerArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

// "/pkgAccount/pages/reset-pwd/reset-pwd": "email".
struct ResetPasswordArgs {
  QString email;
  static ResetPasswordArgs read(const QJsonObject& args);
  QJsonObject toJson() const;
};

}  // namespace halvo::routes
