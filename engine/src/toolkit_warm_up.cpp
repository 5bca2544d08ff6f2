#include "toolkit_warm_up.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

#if defined(HALVO_WARM_UP_SESSION_BUS)
#include <QDBusConnection>
#include <QGuiApplication>
#endif

#if !defined(_WIN32)
#include <latch>
#include <memory>
#endif

namespace halvo::engine {

#if !defined(_WIN32)
namespace {

// A PNG of one transparent pixel.
constexpr unsigned char kPixel[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
    0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05,
    0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
    0x60, 0x82};

}  // namespace
#endif

ToolkitWarmUp::ToolkitWarmUp() {
#if !defined(_WIN32)
#if defined(HALVO_WARM_UP_SESSION_BUS)
  // The session bus: on X11 and Wayland the toolkit's accessibility bridge connects to it on the
  // GUI thread with the first shown widget, and waits there for the bus thread to connect. With
  // no bus to connect to, the bus library forks the process to look for one, and a fork holds
  // the whole address space still while it copies it: the earlier it comes, the less there is to
  // copy and the fewer threads it stops. Connected here, that first widget finds the connection
  // made. (Other platforms have no such bridge.)
  const QString platform = QGuiApplication::platformName();
  const bool sessionBus = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
#endif
  thread_ = std::thread([=] {
#if defined(HALVO_WARM_UP_SESSION_BUS)
    // First: a fork made now copies the least.
    if (sessionBus) (void)QDBusConnection::sessionBus();
#endif
    // The font list: fontconfig's configuration and caches, then the toolkit's database.
    (void)QFontDatabase::families();
    // The image codecs: the first picture read scans the plug-ins' descriptions (which formats
    // each offers) and the PNG reader is made. Read as a named PNG, which is built in, so no
    // plug-in is loaded; a writer, or a reader left to detect the format, asks every plug-in
    // whether it takes the picture and loads them all (GIF, ICO, JPEG and libjpeg), which no
    // first page needs.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(kPixel), sizeof kPixel);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, "png");
    reader.setAutoDetectImageFormat(false);
    (void)reader.read();
    // The global pool's threads: the raster engine hands the parts of every large fill to it
    // and waits for them, and the first frame's fills made the pool's threads on the GUI thread
    // as they went (a stack mapped and a thread started in the middle of a paint). Each job here
    // holds its thread until all are made, so that every start makes a thread of its own; only
    // threads that can start at once are asked for, and all are let go right after.
    QThreadPool* pool = QThreadPool::globalInstance();
    auto release = std::make_shared<std::latch>(1);
    for (int i = 0; i < pool->maxThreadCount(); ++i)
      if (!pool->tryStart([release] { release->wait(); })) break;
    release->count_down();
  });
#endif
}

ToolkitWarmUp::~ToolkitWarmUp() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace halvo::engine
