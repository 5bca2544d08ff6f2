// The note window's quick capture: one short text becomes a diary entry, a to-do or a ledger
// line on the service. Every save ends in an outcome with one line for the status bar; nothing
// raises, nothing is retried, and nothing is sent while nobody is signed in.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/task.h"

namespace halvo {

class Api;
class AuthService;
class Clock;

struct CaptureOutcome {
  bool ok = false;
  QString message;

  static CaptureOutcome saved(QString message) { return {true, std::move(message)}; }
  static CaptureOutcome refused(QString message) { return {false, std::move(message)}; }
};

class DesktopCaptureService : public QObject {
  Q_OBJECT

public:
  static constexpr const char* kEmpty = "内容为空";
  static constexpr const char* kSignedOut = "请先登录";
  static constexpr const char* kNoAmount = "金额要大于 0";
  // A trillion yuan: amounts stay within the 15 digits a double holds exactly.
  static constexpr qint64 kMaxCents = 100'000'000'000'000LL;

  DesktopCaptureService(Api* api, AuthService* auth, Clock* clock = nullptr, QObject* parent = nullptr);

  bool canWrite() const;
  Task<CaptureOutcome> saveDiary(QString text, QString mood);
  Task<CaptureOutcome> saveTodo(QString text);
  // `direction` is "expense" or "income"; `amount` in yuan.
  Task<CaptureOutcome> saveLedger(QString direction, QString note, double amount);

  // Characters of a text without any white space.
  static int count(const QString& text);
  // The list of category groups in a categories reply (see the rules in the .cpp).
  static QJsonArray listAt(const QJsonObject& reply);
  // The first non-empty category name of the groups for `direction`; empty when none.
  static QString firstNameIn(const QJsonArray& groups, const QString& direction);
  // Whole cents of an amount in yuan (rounded half away from zero); none when not finite or
  // not above 0 or above kMaxCents.
  static std::optional<qint64> centsOf(double amount);
  // "¥12.50" for 1250 cents (the ledger's one money text).
  static QString amountText(qint64 cents);

private:
  QString moruId() const;
  QString now() const;
  Task<QString> firstCategory(QString direction);

  Api* api_;
  AuthService* auth_;
  Clock* clock_;
};

}  // namespace halvo
