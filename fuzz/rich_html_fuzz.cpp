// The post-body HTML reader on any text: parsing and stripping end, within their length cap.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "widgets/rich_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)halvo::design::RichHtml::parse(html);
  (void)halvo::design::RichHtml::stripTags(html);
  return 0;
}
