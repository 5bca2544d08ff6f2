// Window-manager attributes of the title bar. The numbers are the documented DWMWINDOWATTRIBUTE
// values; older SDK headers (and mingw's) lack some of them.
#pragma once

#include <windows.h>

#include <cstdint>

namespace halvo::host {

enum DwmAttribute : DWORD {
  kDwmUseImmersiveDarkMode = 20,
  kDwmWindowCornerPreference = 33,
  kDwmBorderColor = 34,
  kDwmCaptionColor = 35,
  kDwmTextColor = 36,
};
inline constexpr DWORD kDwmCornerDoNotRound = 1;
inline constexpr DWORD kDwmCornerRound = 2;
inline constexpr DWORD kDwmColorNone = 0xFFFFFFFE;

// Results are not checked: Windows versions without an attribute just keep their look.
void SetDwmAttribute(HWND window, DwmAttribute attribute, DWORD value);
void SetDwmDarkMode(HWND window, bool dark);
// 0xRRGGBB to a COLORREF.
inline COLORREF ColorRefFromRgb(uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace halvo::host
