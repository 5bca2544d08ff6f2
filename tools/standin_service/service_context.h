// What every endpoint area shares: the data file, the log, the clock, the address the service
// answers on, and the account helpers that several areas need.
#pragma once

#include "database.h"
#include "request_log.h"
#include "router.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>

namespace halvo::standin {

struct ServiceContext {
  Database& db;
  RequestLog& log;
  // "http://127.0.0.1:<port>", known once the port is bound; addresses handed out start with it.
  QString baseUrl;
  // Seconds since the epoch; tests of code and QR expiry may replace it.
  std::function<qint64()> now;
  // A line for the person running the stand-in (standard output).
  std::function<void(const QString&)> say;
  // The seeded demo account, signed in by a QR confirmation that names no account.
  qint64 demoMoruId = 0;
  // Users whose session the service has ended (POST /_standin/sessions/expire): their requests
  // answer HTTP 401 until they sign in again.
  std::set<qint64> expiredSessions;
  // The folder of the data file: files an admin request names must lie in it.
  QString dataFolder;

  // "Sends" an e-mail code: the code goes to the request log as a mail event and to the console.
  void sendMail(const QString& to, const QString& purpose, const QString& code) const;
  // The service's local date "yyyy-MM-dd" and time "yyyy-MM-dd HH:mm:ss".
  QString today() const;
  QString nowText() const;
};

// Accounts, shared by sign-in, profile and the other areas.
namespace users {

// An e-mail address (any letter case) or a user number.
std::optional<qint64> byAccount(Database& db, const QString& account);
bool exists(Database& db, qint64 moruId);
// The user named by the request's "moru_id", when that user exists.
std::optional<qint64> ofRequest(Database& db, const Request& request);
qint64 create(Database& db, const QString& email, const QString& password, const QString& nickname,
              const QString& flowerName, const QString& createTime);
// The profile as the app reads it (UserInfo's keys), user number as text.
QJsonObject profile(Database& db, qint64 moruId);
// The reply of a successful sign-in: the user number at the top level and the profile as data.
Reply signedIn(Database& db, qint64 moruId);

}  // namespace users

// The refusal for a request whose user number names nobody.
Reply unknownUser();

}  // namespace halvo::standin
