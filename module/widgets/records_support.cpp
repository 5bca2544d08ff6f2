#include "widgets/records_support.h"

#include "core/network/api_exception.h"

namespace halvo::records {

QString failureText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  QString text = QString::fromUtf8(e.what());
  if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
  return text;
}

}  // namespace halvo::records
