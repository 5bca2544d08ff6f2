// What the desktop start-up benchmark runs. By default halvo_desk itself (the real engine and app
// module, with the environment the benchmark prepared): it reports the first painted frame of the
// sign-in gate ("gate-frame"), of the shell ("shell-frame") and of the shell with the home
// module's page in it ("content-frame"); after the content it asks the app for the ball window
// as the tray's "ball" choice does, then reports "idle" once the window is the ball. With --bare, a plain Qt program showing one empty window reports "first-frame" and "idle".
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <functional>
#include <memory>

#include "host/core/desktop_host.h"
#include "host/linux/linux_host_program.h"
#include "host/register_platform_plugins.h"

namespace {

// With HALVO_PROBE_T0 (the CLOCK_MONOTONIC time of the start, in nanoseconds) set, a timeline
// on stderr: milliseconds since the start of each line said, each window's show and expose,
// and each paint, with the class and name of what got it.
bool timeline() {
  static const bool on = std::getenv("HALVO_PROBE_T0") != nullptr;
  return on;
}

double sinceStart() {
  static const long long t0 = timeline() ? std::atoll(std::getenv("HALVO_PROBE_T0")) : 0;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec * 1000000000LL + ts.tv_nsec - t0) / 1e6;
}

void say(const char* line) {
  if (timeline()) std::fprintf(stderr, "%8.1f %s\n", sinceStart(), line);
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Calls `then` once, after the first paint of a widget that inherits `className`, or lies inside
// one, has been done (a view covered by its children gets no paint of its own).
class FirstPaintOf : public QObject {
public:
  FirstPaintOf(const char* className, std::function<void()> then)
      : className_(className), then_(std::move(then)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && inside(watched)) {
      seen_ = true;
      QTimer::singleShot(0, qApp, then_);
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool inside(const QObject* o) const {
    for (; o; o = o->parent())
      if (o->inherits(className_)) return true;
    return false;
  }

  const char* className_;
  std::function<void()> then_;
  bool seen_ = false;
};

class Timeline : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool window = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    if (type == QEvent::Paint || (window && (type == QEvent::Show || type == QEvent::UpdateRequest))) {
      const char* what = type == QEvent::Paint ? "paint" : type == QEvent::Show ? "show" : "update";
      std::fprintf(stderr, "%8.1f %s %s %s\n", sinceStart(), what, watched->metaObject()->className(),
                   qPrintable(watched->objectName()));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
    QApplication app(argc, argv);
    Timeline lines;
    if (timeline()) app.installEventFilter(&lines);
    FirstPaintOf probe("QWidget", [] {
      say("first-frame");
      say("idle");
    });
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
  std::unique_ptr<FirstPaintOf> gate, shell, content;
  std::unique_ptr<QTimer> poll;
  Timeline lines;
  if (timeline()) say("main");
  hooks.started = [&](halvo::host::DesktopHost& host) {
    if (timeline()) {
      say("started");
      qApp->installEventFilter(&lines);
    }
    gate = std::make_unique<FirstPaintOf>("halvo::desktop::DesktopAuthGate", [] { say("gate-frame"); });
    // The shell's first frame may still show an empty content area: the frame that counts for
    // a signed-in start is the first with the home module's page in it.
    shell = std::make_unique<FirstPaintOf>("halvo::DesktopShell", [] { say("shell-frame"); });
    content = std::make_unique<FirstPaintOf>("halvo::desktop::JianxiaHomePage", [&host, &poll] {
      say("content-frame");
      host.SendEventWithArgs("onTray", halvo::channel::Map{{"action", "ball"}});
      poll = std::make_unique<QTimer>();
      QObject::connect(poll.get(), &QTimer::timeout, [&host, &poll] {
        if (host.mode() != halvo::host::WindowMode::Ball) return;
        poll->stop();
        say("idle");
      });
      poll->start(20);
    });
    qApp->installEventFilter(gate.get());
    qApp->installEventFilter(shell.get());
    qApp->installEventFilter(content.get());
  };
  // The data folder lies beside halvo_desk, which this probe is started in place of.
  return halvo::host::runHostProgram(argc, argv, hooks);
}
