// The update package reader on any bytes: the central directory is read or refused, and every
// listed entry is decoded (CRC checked) or refused, within a bounded output size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/core/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  halvo::host::ZipArchive archive;
  if (!archive.Open(std::vector<uint8_t>(data, data + size))) {
    if (archive.error().empty()) std::abort();
    return 0;
  }
  constexpr uint64_t kMaxEntryBytes = 8u << 20;
  for (const auto& entry : archive.entries()) {
    (void)halvo::host::IsSafeEntryName(entry.name);
    std::vector<uint8_t> out;
    if (archive.Read(entry, out, kMaxEntryBytes) && out.size() > kMaxEntryBytes) std::abort();
  }
  return 0;
}
