#include "host/win32/dwm_attributes.h"

#include <dwmapi.h>

namespace halvo::host {

void SetDwmAttribute(HWND window, DwmAttribute attribute, DWORD value) {
  DwmSetWindowAttribute(window, attribute, &value, sizeof(value));
}

void SetDwmDarkMode(HWND window, bool dark) {
  BOOL on = dark ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &on, sizeof(on));
}

}  // namespace halvo::host
