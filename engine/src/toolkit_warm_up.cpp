#include "toolkit_warm_up.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QImageWriter>

namespace halvo::engine {

ToolkitWarmUp::ToolkitWarmUp() {
#if !defined(_WIN32)
  thread_ = std::thread([] {
    // The font list: fontconfig's configuration and caches, then the toolkit's database.
    (void)QFontDatabase::families();
    // The image codecs: the first picture read or written scans the plug-ins' descriptions.
    // PNG is built in, so no plug-in is loaded for it.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QImageWriter(&sink, "png").write(QImage(1, 1, QImage::Format_ARGB32_Premultiplied));
  });
#endif
}

ToolkitWarmUp::~ToolkitWarmUp() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace halvo::engine
