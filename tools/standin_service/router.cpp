#include "router.h"

#include <algorithm>
#include <cmath>

#include <QJsonValue>

#include <set>

namespace halvo::standin {

QString Request::text(const char* key) const {
  const QJsonValue v = fields.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
    return QString::number(d);
  }
  if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return QString();
}

std::optional<qint64> Request::integer(const char* key) const {
  const QJsonValue v = fields.value(QLatin1String(key));
  if (v.isDouble()) {
    // Only a whole number inside the 64-bit range converts; 2^63 is the first double past it.
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    if (d == static_cast<double>(static_cast<qint64>(d))) return static_cast<qint64>(d);
    return std::nullopt;
  }
  if (v.isString()) {
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

qint64 Request::page() const { return std::clamp<qint64>(integer("page").value_or(1), 1, kMaxPage); }

std::optional<int> Reply::code() const {
  if (!contentType.empty()) return std::nullopt;
  const QJsonValue c = json.value(QStringLiteral("code"));
  if (!c.isDouble()) return std::nullopt;
  return c.toInt();
}

Reply ok(const QJsonValue& data, const QString& message) {
  Reply r;
  r.json = QJsonObject{
      {QStringLiteral("code"), 0}, {QStringLiteral("message"), message}, {QStringLiteral("data"), data}};
  return r;
}

Reply okTop(const QJsonObject& fields, const QString& message) {
  Reply r;
  r.json = QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("message"), message}};
  for (auto it = fields.begin(); it != fields.end(); ++it) r.json.insert(it.key(), it.value());
  return r;
}

Reply refuse(const QString& message, int code) {
  Reply r;
  r.json = QJsonObject{{QStringLiteral("code"), code},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("data"), QJsonValue()}};
  return r;
}

Reply fileReply(std::string contentType, std::string bytes) {
  Reply r;
  r.contentType = std::move(contentType);
  r.bytes = std::move(bytes);
  return r;
}

void Router::post(const std::string& path, Handler handler) { exact_[{"POST", path}] = std::move(handler); }

void Router::get(const std::string& path, Handler handler) { exact_[{"GET", path}] = std::move(handler); }

void Router::getUnder(const std::string& prefix, Handler handler) {
  getPrefixes_.emplace_back(prefix, std::move(handler));
}

Reply Router::dispatch(const Request& request) const {
  const auto it = exact_.find({request.method, request.path});
  if (it != exact_.end()) return it->second(request);
  if (request.method == "GET") {
    for (const auto& [prefix, handler] : getPrefixes_) {
      if (request.path.size() > prefix.size() && request.path.compare(0, prefix.size(), prefix) == 0) {
        return handler(request);
      }
    }
  }
  const QString path = QString::fromStdString(request.path);
  std::set<std::string> methods;
  for (const auto& [key, handler] : exact_) {
    if (key.second == request.path) methods.insert(key.first);
  }
  Reply r;
  if (!methods.empty()) {
    QString allowed;
    for (const auto& m : methods)
      allowed += (allowed.isEmpty() ? QString() : QStringLiteral("/")) + QString::fromStdString(m);
    r = refuse(QStringLiteral("接口 %1 只接受 %2").arg(path, allowed), 405);
    r.json.insert(QStringLiteral("error"), QStringLiteral("%1 %2: method not served, use %3")
                                               .arg(QString::fromStdString(request.method), path, allowed));
  } else {
    r = refuse(
        QStringLiteral("本地替身服务还没有这个接口：%1 %2").arg(QString::fromStdString(request.method), path),
        404);
    r.json.insert(QStringLiteral("error"), QStringLiteral("not served by the stand-in: %1 %2")
                                               .arg(QString::fromStdString(request.method), path));
  }
  return r;
}

}  // namespace halvo::standin
