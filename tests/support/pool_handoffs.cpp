#include "support/pool_handoffs.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>

namespace {

std::atomic<int> g_fills{0};
std::atomic<int> g_global{0};
std::atomic<int> g_other{0};
std::atomic<int> g_fillsOffGui{0};

bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool calledFromQtGui(void* returnAddress) {
  Dl_info info{};
  return dladdr(returnAddress, &info) && info.dli_fname && std::strstr(info.dli_fname, "libQt6Gui");
}

}  // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
  using Start = void (*)(QThreadPool*, std::function<void()>, int);
  static const auto qtStart =
      reinterpret_cast<Start>(dlvsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi", "Qt_6"));
  if (!qtStart) qFatal("pool_handoffs: QThreadPool::start of Qt 6 not found");
  if (onGuiThread()) {
    if (this != QThreadPool::globalInstance())
      ++g_other;
    else if (calledFromQtGui(__builtin_return_address(0)))
      ++g_fills;
    else
      ++g_global;
  } else if (this == QThreadPool::globalInstance() && calledFromQtGui(__builtin_return_address(0))) {
    ++g_fillsOffGui;
  }
  qtStart(this, std::move(functionToRun), priority);
}

namespace halvo::test {

PoolHandoffs poolHandoffs() {
  return {g_fills.load(), g_fillsOffGui.load(), g_global.load(), g_other.load()};
}

bool poolHandoffsCounted() {
  // A translucent fill of a few hundred rows is one the raster engine splits over the pool: if
  // the count does not move, the toolkit does not call the definition above.
  static const bool counted = [] {
    const int before = g_fills.load();
    QImage image(64, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0, 0, 0, 100));
    p.end();
    return g_fills.load() > before;
  }();
  return counted;
}

}  // namespace halvo::test
