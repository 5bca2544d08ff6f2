// The engine behind embedder.h: the messenger pair whose deliveries are queued on the Qt event
// loop, the plug-in registrars and the next-frame watch of the view.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "channel/messenger_pair.h"
#include "halvo_engine/embedder.h"
#include "toolkit_warm_up.h"

namespace halvo::engine {

class QtEngine;

class QtPluginRegistrar : public PluginRegistrar {
public:
  QtPluginRegistrar(channel::BinaryMessenger& messenger, QPointer<QWidget> view)
      : messenger_(messenger), view_(std::move(view)) {}
  channel::BinaryMessenger& messenger() override { return messenger_; }
  NativeWindow view() const override;
  // The view's widget itself, which has no native window of its own before a host asks for one.
  QWidget* viewWidget() const { return view_; }

private:
  channel::BinaryMessenger& messenger_;
  QPointer<QWidget> view_;
};

class QtEngine : public QObject, public Engine {
  Q_OBJECT
public:
  // How long the next-frame callback waits for a shown view that is not on screen.
  static constexpr std::chrono::milliseconds kUnexposedFrameWait{100};

  QtEngine();
  ~QtEngine() override;

  // The view whose frames the next-frame callback waits for.
  void setView(QWidget* view);
  // Kept until the engine goes, so its thread never outlives the toolkit.
  void keep(std::unique_ptr<ToolkitWarmUp> warmUp) { warmUp_ = std::move(warmUp); }

  channel::BinaryMessenger& messenger() override { return pair_.first(); }
  channel::BinaryMessenger& moduleMessenger() { return pair_.second(); }

  void reloadSystemFonts() override;
  void setNextFrameCallback(std::function<void()> callback) override;
  void forceRedraw() override;
  PluginRegistrar* pluginRegistrar(const std::string& name) override;
  bool handleTopLevelWindowMessage(NativeWindow window, unsigned message, uintptr_t wparam, intptr_t lparam,
                                   intptr_t* result) override;
  void resyncOutputStreams() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Runs `task` on a later turn of the event loop, unless this engine is gone by then.
  void later(std::function<void()> task);
  void watchFrames();
  void fireNextFrame(uint64_t request);

  std::unique_ptr<ToolkitWarmUp> warmUp_;
  channel::MessengerPair pair_;
  // Declared after the pair: plug-ins unhook their channels from it when they go.
  std::map<std::string, std::unique_ptr<QtPluginRegistrar>> registrars_;
  QPointer<QWidget> view_;
  QPointer<QWidget> watchedWindow_;
  QPointer<QWindow> watchedHandle_;
  std::function<void()> nextFrame_;
  uint64_t frameRequest_ = 0;
};

}  // namespace halvo::engine
