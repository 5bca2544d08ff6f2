#include "host/win32/app_window.h"

namespace halvo::host {

AppWindow::AppWindow(const engine::EngineProject& project, EngineHooks hooks)
    : project_(project), hooks_(std::move(hooks)) {}

AppWindow::~AppWindow() {
  // Destroy while this is still an AppWindow, so BeforeDestroy runs as ours.
  Destroy();
  host_.reset();
  platform_.reset();
  controller_.reset();
}

int AppWindow::DpiAtPoint(int x, int y) const {
  if (hooks_.dpiAtPoint) {
    if (int dpi = hooks_.dpiAtPoint(x, y); dpi > 0) return dpi;
  }
  return Win32Window::DpiAtPoint(x, y);
}

bool AppWindow::AfterCreate() {
  if (!Win32Window::AfterCreate()) return false;
  RECT client = ClientArea();
  if (hooks_.createViewController) {
    controller_ =
        hooks_.createViewController(client.right - client.left, client.bottom - client.top, project_);
  }
  if (!controller_ || !controller_->view() || !controller_->engine()) {
    controller_.reset();
    return false;
  }
  engine::Engine& engine = *controller_->engine();
  if (hooks_.registerPlugins) hooks_.registerPlugins(engine);
  engine::View& view = *controller_->view();
  view.embedInto(reinterpret_cast<engine::NativeWindow>(WindowHandle()));
  EmbedChild(reinterpret_cast<HWND>(view.nativeWindow()));

  if (host_) host_->Detach();
  host_ = std::make_unique<DesktopHost>();
  platform_ = std::make_unique<Win32HostPlatform>(WindowHandle(), *host_);
  host_->Attach(*platform_, engine.messenger());
  if (hooks_.started) hooks_.started(*host_);

  // Shown by the first frame, unless the app's first mode switch came earlier or it asked
  // for the window to stay hidden.
  engine.setNextFrameCallback([this] {
    if (WindowHandle() && !IsWindowVisible(WindowHandle()) && host_ && !host_->hidden()) Show();
  });
  engine.forceRedraw();
  return true;
}

void AppWindow::BeforeDestroy() {
  // The host lets go of its watches, hotkeys and icon now. The objects themselves live until
  // this window object goes: `quit` destroys the window from inside a channel call, whose
  // reply still runs through the host and the engine's messenger.
  if (host_) host_->Detach();
  if (platform_) platform_->Forget();
}

LRESULT AppWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (host_ && host_->attached() && platform_) {
    LRESULT result = 0;
    if (platform_->HandleWindowMessage(message, wparam, lparam, &result)) return result;
  }
  if (controller_ && controller_->engine()) {
    intptr_t result = 0;
    if (controller_->engine()->handleTopLevelWindowMessage(reinterpret_cast<engine::NativeWindow>(window),
                                                           message, wparam, lparam, &result)) {
      return result;
    }
  }
  switch (message) {
    case WM_CLOSE:
      // The app decides what a close means; a second request within the debounce closes.
      if (host_ && host_->attached() && !host_->OnCloseRequest()) return 0;
      break;
    case WM_FONTCHANGE:
      if (controller_ && controller_->engine()) controller_->engine()->reloadSystemFonts();
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      Size minimum = host_ ? host_->MinimumTrackSize() : Size{1, 1};
      info->ptMinTrackSize.x = minimum.width;
      info->ptMinTrackSize.y = minimum.height;
      return 0;
    }
    default:
      break;
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace halvo::host
