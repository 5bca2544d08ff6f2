#include "services/desktop_screen_service.h"

#include "core/network/api_client.h"
#include "core/network/api_exception.h"

namespace halvo {

bool DesktopScreenService::refusedByService(const ApiException& error) {
  return error.code() && *error.code() >= 200 && *error.code() <= 299;
}

bool DesktopScreenService::surelyNotSaved(const ApiException& error) {
  // A gateway's 5xx may come after the service itself took the entry.
  return ApiClient::neverSent(error) || refusedByService(error) ||
         (error.code() && *error.code() >= 400 && *error.code() <= 499);
}

}  // namespace halvo
