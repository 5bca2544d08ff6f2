#include "service_context.h"

#include "passwords.h"

#include <QDateTime>

namespace halvo::standin {

void ServiceContext::sendMail(const QString& to, const QString& purpose, const QString& code) const {
  log.event(QStringLiteral("mail"), QJsonObject{{QStringLiteral("to"), to},
                                                {QStringLiteral("purpose"), purpose},
                                                {QStringLiteral("code"), code}});
  if (say) say(QStringLiteral("mail to %1: %2 code %3").arg(to, purpose, code));
}

QString ServiceContext::today() const {
  return QDateTime::fromSecsSinceEpoch(now()).toString(QStringLiteral("yyyy-MM-dd"));
}

QString ServiceContext::nowText() const {
  return QDateTime::fromSecsSinceEpoch(now()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Reply unknownUser() { return refuse(QStringLiteral("用户不存在，请重新登录")); }

namespace users {

std::optional<qint64> byAccount(Database& db, const QString& account) {
  const QString text = account.trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (auto row = db.one("SELECT moru_id FROM users WHERE email = ?", {text})) return row->integer(0);
  bool number = false;
  const qint64 id = text.toLongLong(&number);
  if (number && exists(db, id)) return id;
  return std::nullopt;
}

bool exists(Database& db, qint64 moruId) {
  return db.one("SELECT 1 FROM users WHERE moru_id = ?", {moruId}).has_value();
}

std::optional<qint64> ofRequest(Database& db, const Request& request) {
  const auto id = request.integer("moru_id");
  if (!id || !exists(db, *id)) return std::nullopt;
  return id;
}

qint64 create(Database& db, const QString& email, const QString& password, const QString& nickname,
              const QString& flowerName, const QString& createTime) {
  // User numbers count up from 10001, as the service's do.
  db.exec(
      "INSERT INTO users (moru_id, email, password, nickname, flower_name, create_time) "
      "VALUES ((SELECT COALESCE(MAX(moru_id), 10000) + 1 FROM users), ?, ?, ?, ?, ?)",
      {email, hashPassword(password), nickname, flowerName, createTime});
  return db.lastInsertId();
}

QJsonObject profile(Database& db, qint64 moruId) {
  const auto row = db.one(
      "SELECT moru_id, nickname, flower_name, avatar, avatar_emoji, avatar_url, avatar_id, animal, email, "
      "phone, "
      "city, status, create_time, know_like, know_skill FROM users WHERE moru_id = ?",
      {moruId});
  if (!row) return QJsonObject();
  return QJsonObject{
      {QStringLiteral("moru_id"), QString::number(row->integer(0))},
      {QStringLiteral("nickname"), row->text(1)},
      {QStringLiteral("flower_name"), row->text(2)},
      {QStringLiteral("avatar"), row->text(3)},
      {QStringLiteral("avatar_emoji"), row->text(4)},
      {QStringLiteral("avatar_url"), row->text(5)},
      {QStringLiteral("avatar_id"), row->integer(6)},
      {QStringLiteral("animal"), row->text(7)},
      {QStringLiteral("email"), row->text(8)},
      {QStringLiteral("phone"), row->text(9)},
      {QStringLiteral("city"), row->text(10)},
      {QStringLiteral("status"), row->text(11)},
      {QStringLiteral("create_time"), row->text(12)},
      {QStringLiteral("know_like"), row->text(13)},
      {QStringLiteral("know_skill"), row->text(14)},
  };
}

Reply signedIn(Database& db, qint64 moruId) {
  return okTop(QJsonObject{{QStringLiteral("moru_id"), QString::number(moruId)},
                           {QStringLiteral("data"), profile(db, moruId)}},
               QStringLiteral("登录成功"));
}

}  // namespace users

}  // namespace halvo::standin
