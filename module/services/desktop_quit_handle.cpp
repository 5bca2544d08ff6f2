#include "services/desktop_quit_handle.h"

namespace halvo::desktop {

Task<> DesktopQuitHandle::quit() {
  if (quit_) co_await quit_();
}

}  // namespace halvo::desktop
