#include "desktop/services/desktop_context_service.h"

#include "desktop/desktop_constants.h"

namespace halvo {

QString DesktopContextService::currentCategory() const {
  const QString app = currentApp();
  return app.isEmpty() ? QString() : ContextApp::categoryOf(app);
}

}  // namespace halvo
