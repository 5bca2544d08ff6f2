#include "toolkit_warm_up.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>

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
  thread_ = std::thread([] {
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
  });
#endif
}

ToolkitWarmUp::~ToolkitWarmUp() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace halvo::engine
