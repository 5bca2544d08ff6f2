// A desktop host over the fake platform, with what the tray and the watches read from the OS
// set by the test: clipboard contents, the foreground window, the input clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "tests/host/core/fake_platform.h"

namespace halvo::host::test {

class WatchPlatform : public FakePlatform {
public:
  bool trayAddWorks = true;
  std::vector<std::string> trayCalls;
  bool addTrayIcon(const std::string& tip) override {
    trayCalls.push_back("add " + tip);
    return trayAddWorks;
  }
  void removeTrayIcon() override { trayCalls.push_back("remove"); }
  void setTrayTip(const std::string& tip) override { trayCalls.push_back("tip " + tip); }
  void showBalloon(const std::string& title, const std::string& body) override {
    trayCalls.push_back("balloon " + title + "|" + body);
  }
  void showNotice(const std::string& title, const std::string& body) override {
    trayCalls.push_back("notice " + title + "|" + body);
  }

  ClipboardText clipboard;
  std::vector<std::string> imagePaths;  // handed out one per save
  int imageSaves = 0;
  // A save started away from the UI thread reports at once, or when the test lets it finish.
  bool holdImageSaves = false;
  std::vector<std::string> heldImageSaves;
  ClipboardText readClipboardText() override { return clipboard; }
  std::string saveClipboardImage() override {
    ++imageSaves;
    if (imagePaths.empty()) return {};
    std::string path = imagePaths.front();
    imagePaths.erase(imagePaths.begin());
    return path;
  }
  bool startClipboardImageSave() override {
    std::string path = saveClipboardImage();
    if (holdImageSaves) {
      heldImageSaves.push_back(path);
    } else {
      host->OnClipboardImageSaved(path);
    }
    return true;
  }

  std::optional<ForegroundWindow> foreground;
  bool hookWorks = true;
  int hooks = 0;
  bool startContextWatch() override {
    ++hooks;
    return hookWorks;
  }
  void stopContextWatch() override { --hooks; }
  std::optional<ForegroundWindow> foregroundApp() override { return foreground; }

  std::optional<InputTicks> ticks;
  std::optional<InputTicks> inputTicks() override { return ticks; }
};

struct SentEvent {
  std::string name;
  channel::Value args;
};

class WatchFixture : public ::testing::Test {
protected:
  WatchFixture() {
    platform.host = &host;
    app.setMethodCallHandler([this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult>) {
      events.push_back({call.method, call.arguments});
    });
  }
  void attach() { host.Attach(platform, pair.first()); }
  channel::Value value(const std::string& method, channel::Value args = {}) {
    channel::Value result;
    app.invokeMethod(method, std::move(args), [&](const channel::MethodReply& r) {
      EXPECT_TRUE(r.isSuccess()) << method;
      result = r.value;
    });
    return result;
  }
  // The events sent since the last look, then forgotten.
  std::vector<SentEvent> takeEvents() {
    std::vector<SentEvent> taken;
    taken.swap(events);
    return taken;
  }

  channel::MessengerPair pair;
  channel::MethodChannel app{pair.second(), "halvo/desktop"};
  WatchPlatform platform;
  DesktopHost host;
  std::vector<SentEvent> events;
};

}  // namespace halvo::host::test
