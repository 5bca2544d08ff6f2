// The Windows half of window_cover.h: plain Win32, so it builds and is checked without Qt.
#ifdef _WIN32
#include "desktop/widgets/ball/window_cover_win.h"

#include <windows.h>

namespace halvo::desktop {

namespace {

using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// Loaded by hand: the module links no DWM library, and the function may be missing.
DwmGetWindowAttributeFn dwmGetWindowAttribute() {
  static const DwmGetWindowAttributeFn fn = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    return dwm ? reinterpret_cast<DwmGetWindowAttributeFn>(
                     reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
               : nullptr;
  }();
  return fn;
}

constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr DWORD kCloaked = 14;             // DWMWA_CLOAKED

ScreenRect toScreenRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window's rectangle as drawn: without the invisible resize borders where DWM tells them.
bool visibleRect(HWND window, RECT* out) {
  if (const auto get = dwmGetWindowAttribute()) {
    if (SUCCEEDED(get(window, kExtendedFrameBounds, out, sizeof(RECT)))) return true;
  }
  return GetWindowRect(window, out) != FALSE;
}

bool cloaked(HWND window) {
  const auto get = dwmGetWindowAttribute();
  DWORD value = 0;
  return get && SUCCEEDED(get(window, kCloaked, &value, sizeof value)) && value != 0;
}

}  // namespace

bool windowsAboveOf(void* window, ScreenRect* own, std::vector<ScreenRect>* above) {
  HWND root = GetAncestor(static_cast<HWND>(window), GA_ROOT);
  if (!root || !IsWindowVisible(root) || IsIconic(root)) return false;
  RECT r;
  if (!GetWindowRect(root, &r)) return false;
  *own = toScreenRect(r);
  above->clear();
  for (HWND w = GetWindow(root, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
    if (!IsWindowVisible(w) || IsIconic(w)) continue;
    const LONG_PTR exStyle = GetWindowLongPtrW(w, GWL_EXSTYLE);
    if (exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) continue;
    if (cloaked(w)) continue;
    RECT a;
    if (visibleRect(w, &a)) above->push_back(toScreenRect(a));
  }
  return true;
}

}  // namespace halvo::desktop
#endif
