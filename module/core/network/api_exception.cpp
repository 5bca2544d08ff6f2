#include "core/network/api_exception.h"

namespace halvo {

ApiException::ApiException(QString message, std::optional<int> code, QString detail,
                           std::optional<QJsonObject> data)
    : message_(std::move(message)),
      code_(code),
      detail_(std::move(detail)),
      data_(std::move(data)),
      what_(message_.toUtf8()) {}

}  // namespace halvo
