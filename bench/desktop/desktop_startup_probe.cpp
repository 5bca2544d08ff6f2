// What the desktop start-up benchmark runs. By default halvo_desk itself (the real engine and app
// module, with the environment the benchmark prepared): it reports the first painted frame of the
// sign-in gate ("gate-frame"), of the shell ("shell-frame") and of the shell with the home
// module's page in it ("content-frame"); after the content it asks the app for the ball window
// as the tray's "ball" choice does, then reports "idle" once the window is the ball (and, with
// HALVO_PROBE_RETURN_MS, goes back to the full window that long after: "back-frame"). Each line is
// said as soon as the frame that holds the page has been painted and sent to the window system
// (the event the paint came in has returned), ahead of whatever else waits in the event loop.
// Each line is followed by the main thread's processor time so far (startup_frame.h). The
// baseline it is compared with is a program of its own (desktop_startup_plain.cpp).
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/desktop_host.h"
#include "host/linux/linux_host_program.h"
#include "host/register_platform_plugins.h"

#include "bench/desktop/startup_frame.h"
#include "bench/desktop/startup_texts.h"
#include "tests/support/painted_texts.h"

namespace {

using halvo::bench::FirstPaintOf;
using halvo::bench::Timeline;
using halvo::bench::say;
using halvo::bench::sinceStart;
using halvo::bench::threadMs;
using halvo::bench::timeline;
using halvo::bench::waitedMs;

// With HALVO_PROBE_TEXTS naming a file, the texts the window shows once the frame was said, in
// the form of startup_texts.h's lists (how those lists are made).
void writeTexts() {
  const char* path = std::getenv("HALVO_PROBE_TEXTS");
  if (!path) return;
  FILE* out = std::fopen(path, "w");
  if (!out) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    for (const halvo::test::PaintedText& t : halvo::test::paintedTexts(w)) {
      QString text = t.text;
      text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
      std::fprintf(out, "      {\"%s\", \"%s\", %g, %d, %s},\n", text.toUtf8().constData(),
                   t.families.toUtf8().constData(), t.pixelSize, t.weight, t.italic ? "true" : "false");
    }
  }
  std::fclose(out);
}

// With HALVO_PROBE_SHOT naming a file, the screen as the window system holds it once the frame
// was said (a PNG): the first frame itself, to compare two builds' first frames pixel for pixel.
void writeShot(const char* page) {
  const char* path = std::getenv("HALVO_PROBE_SHOT");
  if (!path) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  screen->grabWindow(0).save(QString::fromUtf8(path) + QLatin1Char('-') + QLatin1String(page) +
                             QLatin1String(".png"));
}

}  // namespace

int main(int argc, char** argv) {
  halvo::host::EngineHooks hooks;
  hooks.projectFor = [](const std::filesystem::path& data) {
    return halvo::engine::projectFromDataFolder(data);
  };
  hooks.createViewController = halvo::engine::createViewController;
  hooks.registerPlugins = halvo::host::RegisterPlatformPlugins;
  std::unique_ptr<FirstPaintOf> gate, shell, content, back;
  std::unique_ptr<QTimer> poll;
  Timeline lines;
  if (timeline()) say("main");
  hooks.started = [&](halvo::host::DesktopHost& host) {
    if (timeline()) {
      say("started");
      qApp->installEventFilter(&lines);
    }
    // On the timeline, whether the host's hotkeys were still to be taken when the frame went
    // out (they wait for the first page).
    auto sayHotkeys = [&host] {
      if (timeline()) say(host.hotkeysWaiting() ? "hotkeys-waiting" : "hotkeys-taken");
    };
    gate = std::make_unique<FirstPaintOf>("halvo::desktop::DesktopAuthGate", [sayHotkeys] {
      sayHotkeys();
      say("gate-frame");
      writeTexts();
      writeShot("gate");
    });
    // The shell's first frame may still show an empty content area: the frame that counts for
    // a signed-in start is the first with the home module's page in it.
    shell = std::make_unique<FirstPaintOf>("halvo::DesktopShell", [] { say("shell-frame"); });
    content = std::make_unique<FirstPaintOf>("halvo::desktop::JianxiaHomePage", [&host, &poll, &back, sayHotkeys] {
      sayHotkeys();
      say("content-frame");
      writeTexts();
      writeShot("home");
      host.SendEventWithArgs("onTray", halvo::channel::Map{{"action", "ball"}});
      poll = std::make_unique<QTimer>();
      QObject::connect(poll.get(), &QTimer::timeout, [&host, &poll, &back] {
        if (host.mode() != halvo::host::WindowMode::Ball) return;
        poll->stop();
        say("idle");
        // With HALVO_PROBE_RETURN_MS, that long after: back to the full window as the tray's
        // "open" does, and "back-frame" once the home's page is painted again, with the wall
        // clock and the main thread's processor time from the choice to that frame.
        const char* returnMs = std::getenv("HALVO_PROBE_RETURN_MS");
        if (!returnMs) return;
        QTimer::singleShot(std::atoi(returnMs), [&host, &back] {
          const double cpuFrom = threadMs();
          QElapsedTimer wall;
          wall.start();
          back = std::make_unique<FirstPaintOf>("halvo::desktop::JianxiaHomePage", [cpuFrom, wall] {
            std::printf("back-frame %.3f %.3f\n", static_cast<double>(wall.nsecsElapsed()) / 1e6,
                        threadMs() - cpuFrom);
            std::fflush(stdout);
          });
          qApp->installEventFilter(back.get());
          host.SendEventWithArgs("onTray", halvo::channel::Map{{"action", "open"}});
        });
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
