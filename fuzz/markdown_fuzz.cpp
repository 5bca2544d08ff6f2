// The letters' light markdown reader on any text: runs, plain text and the one-line brief.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QString>

#include "design/wax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)halvo::design::mdRuns(text);
  (void)halvo::design::plainOf(text);
  (void)halvo::design::briefOf(text);
  return 0;
}
