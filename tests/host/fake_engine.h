// The engine half of the tests' own fake engine, shared by both backends' tests: an in-memory
// messenger whose second end plays the app module, and frames the test draws by hand.
#pragma once

#include <functional>
#include <utility>

#include "channel/messenger_pair.h"
#include "halvo_engine/embedder.h"

namespace halvo::host::test {

class FakeEngine : public engine::Engine {
public:
  channel::MessengerPair pair;
  std::function<void()> nextFrame;
  // Programs over the fake draw their first frame at once; window tests draw it by hand.
  bool immediateFrames = false;

  channel::BinaryMessenger& messenger() override { return pair.first(); }
  channel::BinaryMessenger& appMessenger() { return pair.second(); }
  void reloadSystemFonts() override {}
  void setNextFrameCallback(std::function<void()> callback) override {
    if (immediateFrames) {
      callback();
    } else {
      nextFrame = std::move(callback);
    }
  }
  // The view has drawn a frame.
  void frame() {
    if (auto callback = std::exchange(nextFrame, nullptr)) callback();
  }
  // Redraws the host asked for, and what draws the view anew (the view's repaint, when the
  // test's view has one).
  int redraws = 0;
  std::function<void()> onRedraw;
  void forceRedraw() override {
    ++redraws;
    if (onRedraw) onRedraw();
  }
  engine::PluginRegistrar* pluginRegistrar(const std::string&) override { return nullptr; }
  bool handleTopLevelWindowMessage(engine::NativeWindow, unsigned, uintptr_t, intptr_t, intptr_t*) override {
    return false;
  }
  void resyncOutputStreams() override {}
};

}  // namespace halvo::host::test
