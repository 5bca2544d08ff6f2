// The post body view on any text, as a post from the service: the body is parsed and built into
// widgets, and the only pictures asked for are absolute http(s) addresses, at most
// RichHtmlView::kMaxImages of them; nothing is fetched here (the loader is told not to).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QApplication>
#include <QUrl>

#include "widgets/network_image.h"
#include "widgets/rich_html.h"

namespace {
int asked = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  halvo::NetworkImageLoader::setRequestObserver([](const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
      std::abort();
    ++asked;
    return false;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  asked = 0;
  {
    halvo::design::RichHtmlView view(html);
    // A long body is read on a worker and built when it is.
    while (view.reading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.resize(320, 240);
    if (view.findChildren<QWidget*>().size() > 2 * halvo::design::RichHtmlView::kMaxBlockWidgets + 2)
      std::abort();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (asked > halvo::design::RichHtmlView::kMaxImages) std::abort();
  return 0;
}
