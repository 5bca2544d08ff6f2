// The one error that service calls raise. Pages show `message()`; the rest is for logs and
// for callers that look at the status or the reply.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

namespace halvo {

class ApiException : public std::exception {
public:
  explicit ApiException(QString message, std::optional<int> code = std::nullopt, QString detail = QString(),
                        std::optional<QJsonObject> data = std::nullopt);

  const QString& message() const { return message_; }
  // HTTP status for status and envelope failures (an envelope refused inside a 200 reply carries
  // 200), 401 for an expired session, none for transport errors and session checks.
  std::optional<int> code() const { return code_; }
  const QString& detail() const { return detail_; }  // trimmed `error` of a refused envelope
  const std::optional<QJsonObject>& data() const { return data_; }

  QString toString() const { return message_; }
  const char* what() const noexcept override { return what_.constData(); }

private:
  QString message_;
  std::optional<int> code_;
  QString detail_;
  std::optional<QJsonObject> data_;
  QByteArray what_;
};

}  // namespace halvo
