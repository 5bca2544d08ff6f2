// The safe Markdown view on any text, as a diary entry or a letter from the service: the text is
// read, laid out, measured and painted, and no resource is ever asked for (no file, no share, no
// address of any kind), no image is left in what is shown, and the view ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QApplication>
#include <QImage>
#include <QTextBlock>

#include "widgets/safe_markdown_view.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  halvo::SafeMarkdownView view;
  view.resize(320, 240);
  view.setFitToContent(true);
  view.setMarkdownText(text);
  (void)view.heightForWidth(300);
  QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
  view.render(&shot);
  if (view.safeDocument()->refusedLoads() != 0) std::abort();
  for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().isImageFormat()) std::abort();
    }
  }
  return 0;
}
