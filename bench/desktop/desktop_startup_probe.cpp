// What the desktop start-up benchmark runs. By default halvo_desk itself (the real engine and app
// module, with the environment the benchmark prepared): it reports the first painted frame of the
// sign-in gate ("gate-frame"), of the shell ("shell-frame") and of the shell with the home
// module's page in it ("content-frame"); after the content it asks the app for the ball window
// as the tray's "ball" choice does, then reports "idle" once the window is the ball. Each line is
// said as soon as the frame that holds the page has been painted and sent to the window system
// (the event the paint came in has returned), ahead of whatever else waits in the event loop.
//
// With --bare, a plain Qt program showing one window reports "first-frame" and "idle": empty,
// or with `--bare gate` / `--bare home` drawing the texts of that page's first frame in the same
// fonts, sizes and weights (startup_texts.h), the fair baseline of a page that shows text: the
// fonts' loading and the texts' shaping and drawing are the platform's cost for any program.
#include <QApplication>
#include <QPainter>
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

#include "bench/desktop/startup_texts.h"
#include "tests/support/painted_texts.h"

namespace {

// With HALVO_PROBE_T0 (the CLOCK_MONOTONIC time of the start, in nanoseconds) set, a timeline
// on stderr: at each line said, each window's show and expose, and each paint (with the class and
// name of what got it), the milliseconds since the start, the main thread's processor time and
// its wait for a processor so far.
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

// The calling thread's processor time in milliseconds (the timeline's lines come from the main
// thread): where it grows slower than the clock, the thread waited.
double threadMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec * 1000000000LL + ts.tv_nsec) / 1e6;
}

// How long the calling thread has waited for a processor so far, in milliseconds (Linux).
double waitedMs() {
  FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0;
  unsigned long long ran = 0, waited = 0;
  const int got = std::fscanf(f, "%llu %llu", &ran, &waited);
  std::fclose(f);
  return got == 2 ? static_cast<double>(waited) / 1e6 : 0;
}

void say(const char* line) {
  if (timeline()) std::fprintf(stderr, "%8.1f %7.1f %6.1f %s\n", sinceStart(), threadMs(), waitedMs(), line);
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Calls `then` once, after the first paint of a widget that inherits `className`, or lies inside
// one, has been done (a view covered by its children gets no paint of its own): right after the
// event that painted it returns, which has then sent the frame to the window system. A posted
// event of the highest priority comes before any other event or timer waiting in the loop (a
// zero-time timer came after them, 16 to 39 ms after the frame on a signed-in start).
class FirstPaintOf : public QObject {
public:
  FirstPaintOf(const char* className, std::function<void()> then)
      : className_(className), then_(std::move(then)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint && inside(watched)) {
      seen_ = true;
      QCoreApplication::postEvent(this, new QEvent(kFramed), Qt::HighEventPriority + 100);
    }
    return QObject::eventFilter(watched, event);
  }
  bool event(QEvent* event) override {
    if (event->type() != kFramed) return QObject::event(event);
    then_();
    return true;
  }

private:
  bool inside(const QObject* o) const {
    for (; o; o = o->parent())
      if (o->inherits(className_)) return true;
    return false;
  }

  static constexpr QEvent::Type kFramed = static_cast<QEvent::Type>(QEvent::User + 53);
  const char* className_;
  std::function<void()> then_;
  bool seen_ = false;
};

// The bare baseline's window: the listed texts, each in its font, in rows down the window.
class TextsWindow : public QWidget {
public:
  explicit TextsWindow(const std::vector<halvo::bench::StartupText>* texts) : texts_(texts) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFA, 0xF9, 0xF4));
    if (!texts_) return;
    p.setPen(QColor(0x2B, 0x2A, 0x26));
    double x = 16, y = 16, column = 0;
    for (const halvo::bench::StartupText& t : *texts_) {
      const QFont font = t.font();
      p.setFont(font);
      const QFontMetricsF fm(font);
      const QString text = QString::fromUtf8(t.text);
      if (y + fm.height() > height()) {
        x += column + 16;
        y = 16;
        column = 0;
      }
      p.drawText(QPointF(x, y + fm.ascent()), text);
      column = std::max(column, fm.horizontalAdvance(text));
      y += fm.height() + 4;
    }
  }

private:
  const std::vector<halvo::bench::StartupText>* texts_;
};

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

class Timeline : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool window = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    if (type == QEvent::Paint || (window && (type == QEvent::Show || type == QEvent::UpdateRequest))) {
      const char* what = type == QEvent::Paint ? "paint" : type == QEvent::Show ? "show" : "update";
      std::fprintf(stderr, "%8.1f %7.1f %6.1f %s %s %s\n", sinceStart(), threadMs(), waitedMs(), what,
                   watched->metaObject()->className(),
                   qPrintable(watched->objectName()));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
    const std::string page = argc > 2 ? argv[2] : "";
    const std::vector<halvo::bench::StartupText>* texts = page == "gate"   ? &halvo::bench::gateTexts()
                                                          : page == "home" ? &halvo::bench::homeTexts()
                                                                           : nullptr;
    QApplication app(argc, argv);
    Timeline lines;
    if (timeline()) app.installEventFilter(&lines);
    FirstPaintOf probe("QWidget", [] {
      say("first-frame");
      say("idle");
    });
    app.installEventFilter(&probe);
    TextsWindow window(texts);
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
    // On the timeline, whether the host's hotkeys were still to be taken when the frame went
    // out (they wait for the first page).
    auto sayHotkeys = [&host] {
      if (timeline()) say(host.hotkeysWaiting() ? "hotkeys-waiting" : "hotkeys-taken");
    };
    gate = std::make_unique<FirstPaintOf>("halvo::desktop::DesktopAuthGate", [sayHotkeys] {
      sayHotkeys();
      say("gate-frame");
      writeTexts();
    });
    // The shell's first frame may still show an empty content area: the frame that counts for
    // a signed-in start is the first with the home module's page in it.
    shell = std::make_unique<FirstPaintOf>("halvo::DesktopShell", [] { say("shell-frame"); });
    content = std::make_unique<FirstPaintOf>("halvo::desktop::JianxiaHomePage", [&host, &poll, sayHotkeys] {
      sayHotkeys();
      say("content-frame");
      writeTexts();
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
