// What the start-up benchmark's two programs share (the desktop program's probe and the plain Qt
// program it is compared with): the lines each says at its first frame, the optional timeline
// on stderr, and the plain program's window of texts. Qt alone: the plain program links nothing
// else.
#pragma once

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "bench/desktop/startup_texts.h"

namespace halvo::bench {

// With HALVO_PROBE_T0 (the CLOCK_MONOTONIC time of the start, in nanoseconds) set, a timeline
// on stderr: at each line said, each window's show and expose, and each paint (with the class and
// name of what got it), the milliseconds since the start, the main thread's processor time and
// its wait for a processor so far.
inline bool timeline() {
  static const bool on = std::getenv("HALVO_PROBE_T0") != nullptr;
  return on;
}

inline double sinceStart() {
  static const long long t0 = timeline() ? std::atoll(std::getenv("HALVO_PROBE_T0")) : 0;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec * 1000000000LL + ts.tv_nsec - t0) / 1e6;
}

// The calling thread's processor time in milliseconds (the timeline's lines come from the main
// thread): where it grows slower than the clock, the thread waited.
inline double threadMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec * 1000000000LL + ts.tv_nsec) / 1e6;
}

// How long the calling thread has waited for a processor so far, in milliseconds (Linux).
inline double waitedMs() {
  FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return 0;
  unsigned long long ran = 0, waited = 0;
  const int got = std::fscanf(f, "%llu %llu", &ran, &waited);
  std::fclose(f);
  return got == 2 ? static_cast<double>(waited) / 1e6 : 0;
}

// Says `line` on stdout, followed by the main thread's processor time so far in milliseconds
// (from the process's start, the dynamic loader's work included): "<line> <ms>".
inline void say(const char* line) {
  if (timeline()) std::fprintf(stderr, "%8.1f %7.1f %6.1f %s\n", sinceStart(), threadMs(), waitedMs(), line);
  std::printf("%s %.3f\n", line, threadMs());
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
  explicit TextsWindow(const std::vector<StartupText>* texts) : texts_(texts) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFA, 0xF9, 0xF4));
    if (!texts_) return;
    p.setPen(QColor(0x2B, 0x2A, 0x26));
    double x = 16, y = 16, column = 0;
    for (const StartupText& t : *texts_) {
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
  const std::vector<StartupText>* texts_;
};

// With the timeline on: each window's show and update, each paint and each cursor put on a
// window, on stderr.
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
    // A cursor put on a window (its Qt::CursorShape): what the pointer shows over it.
    if (type == QEvent::CursorChange && watched->isWindowType())
      std::fprintf(stderr, "%8.1f %7.1f %6.1f cursor %d\n", sinceStart(), threadMs(), waitedMs(),
                   static_cast<int>(static_cast<QWindow*>(watched)->cursor().shape()));
    return false;
  }
};

}  // namespace halvo::bench
