#include "request_log.h"

#include "router.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <set>
#include <stdexcept>

namespace halvo::standin {

namespace {

// Keys whose values are credentials: passwords, session tokens and the one-time codes that
// sign a user in or prove an e-mail address.
bool isSecretKey(const QString& key) {
  static const std::set<QString> keys = {
      QStringLiteral("password"), QStringLiteral("old_password"), QStringLiteral("new_password"),
      QStringLiteral("token"),    QStringLiteral("access_token"), QStringLiteral("refresh_token"),
      QStringLiteral("code"),     QStringLiteral("verify_code"),  QStringLiteral("authorization"),
  };
  return keys.count(key.toLower()) > 0;
}

// Pictures sent as text are logged by their size only.
bool isPictureKey(const QString& key) { return key == QLatin1String("image"); }
bool isPictureListKey(const QString& key) { return key == QLatin1String("images"); }

QString sizeOnly(const QString& picture) { return QStringLiteral("<%1 characters>").arg(picture.size()); }

QJsonValue maskedValue(const QJsonValue& value);

QJsonArray maskedArray(const QJsonArray& list) {
  QJsonArray out;
  for (const QJsonValue& v : list) out.append(maskedValue(v));
  return out;
}

QJsonValue maskedValue(const QJsonValue& value) {
  if (value.isObject()) return RequestLog::masked(value.toObject());
  if (value.isArray()) return maskedArray(value.toArray());
  return value;
}

}  // namespace

RequestLog::RequestLog(const QString& path) {
  file_ = std::fopen(path.toLocal8Bit().constData(), "ab");
  if (!file_) throw std::runtime_error("cannot open the request log " + path.toStdString());
}

RequestLog::~RequestLog() {
  if (file_) std::fclose(file_);
}

QJsonObject RequestLog::masked(const QJsonObject& fields) {
  QJsonObject out;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (isSecretKey(it.key())) {
      out.insert(it.key(), QString::fromLatin1(kMask));
    } else if (isPictureKey(it.key()) && it.value().isString()) {
      out.insert(it.key(), sizeOnly(it.value().toString()));
    } else if (isPictureListKey(it.key()) && it.value().isArray()) {
      QJsonArray sizes;
      for (const QJsonValue& v : it.value().toArray())
        sizes.append(v.isString() ? sizeOnly(v.toString()) : v);
      out.insert(it.key(), sizes);
    } else {
      out.insert(it.key(), maskedValue(it.value()));
    }
  }
  return out;
}

void RequestLog::request(const Request& request, const Reply& reply) {
  QJsonObject line{
      {QStringLiteral("method"), QString::fromStdString(request.method)},
      {QStringLiteral("path"), QString::fromStdString(request.path)},
      {QStringLiteral("fields"), masked(request.fields)},
      {QStringLiteral("status"), reply.status},
  };
  if (const auto source = request.headers.find("source"); source != request.headers.end()) {
    line.insert(QStringLiteral("source"), QString::fromStdString(source->second));
  }
  // The client's own name: the desktop program's downloads carry its version there.
  if (const auto agent = request.headers.find("user-agent"); agent != request.headers.end()) {
    line.insert(QStringLiteral("agent"), QString::fromStdString(agent->second));
  }
  // Only whether a bearer token came, never the token.
  line.insert(QStringLiteral("authorized"), request.headers.count("authorization") > 0);
  if (const auto code = reply.code()) {
    line.insert(QStringLiteral("code"), *code);
    line.insert(QStringLiteral("message"), reply.json.value(QStringLiteral("message")));
  }
  write(std::move(line));
}

void RequestLog::event(const QString& name, const QJsonObject& fields) {
  QJsonObject line = fields;
  line.insert(QStringLiteral("event"), name);
  write(std::move(line));
}

void RequestLog::write(QJsonObject line) {
  line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
  std::lock_guard lock(mutex_);
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), file_);
  std::fflush(file_);
}

}  // namespace halvo::standin
