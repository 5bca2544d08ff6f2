// What the start-up benchmark runs: halvo_desk itself (the real engine and app module) with a
// probe that reports the first painted frame and then puts the window into ball mode; or, with
// --bare, a plain Qt program showing one empty window, reporting the same way.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "host/core/desktop_host.h"
#include "host/linux/linux_host_program.h"
#include "host/register_platform_plugins.h"

namespace {

// Reports once, after the first paint of any widget has been done.
class FirstPaint : public QObject {
public:
  explicit FirstPaint(std::function<void()> then) : then_(std::move(then)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [this] {
        std::printf("first-frame\n");
        std::fflush(stdout);
        if (then_) then_();
      });
    }
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<void()> then_;
  bool seen_ = false;
};

void announceIdle() {
  std::printf("idle\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
    QApplication app(argc, argv);
    FirstPaint probe(announceIdle);
    app.installEventFilter(&probe);
    QWidget window;
    window.resize(1280, 840);
    window.show();
    return QApplication::exec();
  }
  halvo::host::EngineHooks hooks;
  hooks.projectFor = [](const std::filesystem::path& data) {
    return halvo::engine::projectFromDataFolder(data);
  };
  hooks.createViewController = halvo::engine::createViewController;
  hooks.registerPlugins = halvo::host::RegisterPlatformPlugins;
  std::unique_ptr<FirstPaint> probe;
  hooks.started = [&probe](halvo::host::DesktopHost& host) {
    probe = std::make_unique<FirstPaint>([&host] {
      host.ApplyMode(halvo::host::WindowMode::Ball, true, 100, 100);
      announceIdle();
    });
    qApp->installEventFilter(probe.get());
  };
  return halvo::host::runHostProgram(argc, argv, hooks);
}
