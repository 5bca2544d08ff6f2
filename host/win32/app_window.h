// The main window: hosts the engine's view, owns the desktop host and hands it every message
// first.
#pragma once

#include <memory>

#include "host/core/desktop_host.h"
#include "host/engine_hooks.h"
#include "host/win32/win32_host_platform.h"
#include "host/win32/win32_window.h"

namespace halvo::host {

class AppWindow : public Win32Window {
public:
  AppWindow(const engine::EngineProject& project, EngineHooks hooks);
  ~AppWindow() override;

  DesktopHost* host() const { return host_.get(); }
  Win32HostPlatform* platform() const { return platform_.get(); }
  engine::ViewController* viewController() const { return controller_.get(); }

protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool AfterCreate() override;
  void BeforeDestroy() override;
  int DpiAtPoint(int x, int y) const override;

private:
  engine::EngineProject project_;
  EngineHooks hooks_;
  std::unique_ptr<engine::ViewController> controller_;
  std::unique_ptr<Win32HostPlatform> platform_;
  std::unique_ptr<DesktopHost> host_;
};

}  // namespace halvo::host
