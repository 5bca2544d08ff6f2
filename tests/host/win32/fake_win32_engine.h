// The Win32 view of the tests' fake engine: a plain child window. No Qt needed.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "channel/method_channel.h"
#include "halvo_engine/embedder.h"
#include "host/engine_hooks.h"
#include "tests/host/fake_engine.h"

namespace halvo::host::test {

class FakeView : public engine::View {
public:
  FakeView() {
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~FakeView() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  engine::NativeWindow nativeWindow() const override {
    return reinterpret_cast<engine::NativeWindow>(window_);
  }
  void resize(int width, int height) override {
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE);
  }
  void embedInto(engine::NativeWindow parent) override {
    SetWindowLongPtrW(window_, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetParent(window_, reinterpret_cast<HWND>(parent));
  }

private:
  HWND window_ = nullptr;
};

class FakeViewController : public engine::ViewController {
public:
  FakeEngine fakeEngine;
  FakeView fakeView;
  // The app module's end of the desktop channel; goes before the messenger it runs on.
  std::unique_ptr<channel::MethodChannel> app;
  FakeViewController() {
    app = std::make_unique<channel::MethodChannel>(fakeEngine.appMessenger(), "halvo/desktop");
  }
  engine::Engine* engine() override { return &fakeEngine; }
  engine::View* view() override { return &fakeView; }
};

// Hooks that hand out one fake controller and remember it for the test.
inline EngineHooks fakeHooks(FakeViewController** made) {
  EngineHooks hooks;
  hooks.projectFor = [](const std::filesystem::path&) { return engine::EngineProject{}; };
  hooks.createViewController = [made](int, int, const engine::EngineProject&) {
    auto controller = std::make_unique<FakeViewController>();
    if (made) *made = controller.get();
    return std::unique_ptr<engine::ViewController>(std::move(controller));
  };
  return hooks;
}

}  // namespace halvo::host::test
