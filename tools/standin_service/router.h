// The stand-in's request routing: one handler per method and path, the reply envelope helpers,
// and the one answer for a path it does not serve. Areas register their endpoints on a Router
// (see endpoints.h); nothing here knows HTTP.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvo::standin {

struct Request {
  std::string method;  // upper case
  std::string path;    // without the query
  // The JSON body of a POST, or the query parameters of a GET (as texts).
  QJsonObject fields;
  // Request headers the endpoints may read, lower-cased names.
  std::map<std::string, std::string> headers;

  // The field as text (a number gives its digits), "" when absent; not trimmed.
  QString text(const char* key) const;
  // The field as a whole number: a JSON integer or a text of digits; none otherwise.
  std::optional<qint64> integer(const char* key) const;
  // The 1-based page asked for, within 1 .. kMaxPage: a page's offset (page - 1) * size, and
  // page * size, stay far inside 64 bits for any page size we allow, and a page past the end
  // answers an empty list with nothing more.
  static constexpr qint64 kMaxPage = 1'000'000'000;
  qint64 page() const;
};

struct Reply {
  int status = 200;
  QJsonObject json;
  // A file instead of JSON when contentType is set.
  std::string contentType;
  std::string bytes;

  // The envelope's `code`, when the reply is JSON and carries one.
  std::optional<int> code() const;
};

// {"code": 0, "message": message, "data": data}
Reply ok(const QJsonValue& data = QJsonObject(), const QString& message = QStringLiteral("ok"));
// {"code": 0, "message": message} with `fields` laid over it (payload keys at the top level).
Reply okTop(const QJsonObject& fields, const QString& message = QStringLiteral("ok"));
// A refusal inside a 200 reply: {"code": code, "message": message, "data": null}.
Reply refuse(const QString& message, int code = 1);
Reply fileReply(std::string contentType, std::string bytes);

class Router {
public:
  using Handler = std::function<Reply(const Request&)>;

  void post(const std::string& path, Handler handler);
  void get(const std::string& path, Handler handler);
  // Every GET whose path begins with `prefix` (files served under a folder-like path).
  void getUnder(const std::string& prefix, Handler handler);

  // The endpoint's reply; a path nobody serves, or a method it does not take, gets an envelope
  // error that names them.
  Reply dispatch(const Request& request) const;

private:
  std::map<std::pair<std::string, std::string>, Handler> exact_;
  std::vector<std::pair<std::string, Handler>> getPrefixes_;
};

}  // namespace halvo::standin
