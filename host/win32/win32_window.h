// The base top-level window of the host: class registration, DPI-aware creation, the child
// content (the engine's view) and the system theme of the title bar.
#pragma once

#include <windows.h>

#include <string>

#include "host/core/window_geometry.h"

namespace halvo::host {

inline constexpr const wchar_t* kWindowClassName = L"DESK_RUNNER_WIN32_WINDOW";
inline constexpr int kAppIconId = 101;  // IDI_APP_ICON

class Win32Window {
public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Origin and size in logical pixels, scaled by the DPI of the monitor at the origin.
  bool Create(const std::wstring& title, Point origin, Size size);
  void Destroy();
  void Show();
  void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }
  HWND WindowHandle() const { return windowHandle_; }
  RECT ClientArea() const;
  void EmbedChild(HWND content);
  // Whether the system's apps are set to dark ("AppsUseLightTheme" 0).
  static bool SystemPrefersDark();
  static void ApplySystemTheme(HWND window);
  // The window class's background brush: the page colour from creation, then the caption
  // colour the app sends.
  static void SetClassBackground(HWND window, COLORREF colour);
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool AfterCreate() { return true; }
  virtual void BeforeDestroy() {}
  // The DPI at a physical point; the engine's answer when the program has one.
  virtual int DpiAtPoint(int x, int y) const;
  HWND ChildContent() const { return childContent_; }

private:
  bool quitOnDestroy_ = false;
  HWND windowHandle_ = nullptr;
  HWND childContent_ = nullptr;
};

}  // namespace halvo::host
