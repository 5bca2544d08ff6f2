#include "desktop/services/desktop_screen_service.h"

#include "core/network/api_exception.h"

namespace halvo {

bool DesktopScreenService::refusedByService(const ApiException& error) {
  return error.code() && *error.code() >= 200 && *error.code() <= 299;
}

}  // namespace halvo
