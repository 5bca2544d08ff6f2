// Our own reader of the update package: a zip with stored and deflate entries. Reading it in
// the host process means no archiver program is started and every entry name is checked
// before anything is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace halvo::host {

struct ZipEntry {
  std::string name;  // as stored, '/' separated
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localHeaderOffset = 0;
  bool directory = false;
  bool link = false;  // a Unix symbolic link entry
};

// Limits that bound the work of one unpack.
struct ZipLimits {
  uint64_t maxTotalSize = 2ull << 30;  // all entries together
  size_t maxEntries = 100000;
};

// True when an entry name may be written below the destination on any system: relative, no
// drive letter or colon, no ".." component, no empty name, and no component Windows would
// turn into something else: a device name ("CON", "nul.txt", "COM1"...), a name ending in a
// dot or space (Windows drops those, so "a." would land on "a"), reserved or control
// characters.
bool IsSafeEntryName(const std::string& name);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Entry names must be
// UTF-8 (older Windows zip writers store them in the system's code page, which we cannot tell
// apart from damage).
bool IsUtf8(const std::string& text);

class ZipArchive {
public:
  // Reads the central directory; false (with error()) on any damage or unsupported feature
  // (ZIP64, encryption, multi-disk).
  bool Open(std::vector<uint8_t> bytes);
  bool OpenFile(const std::string& path);
  const std::vector<ZipEntry>& entries() const { return entries_; }
  const std::string& error() const { return error_; }

  // The decoded bytes of one entry, CRC checked.
  bool Read(const ZipEntry& entry, std::vector<uint8_t>& out, uint64_t maxSize);

  // Unpacks every entry below `destination` (which must exist). Checks every name and the
  // limits before writing anything; stops when `cancel` becomes true.
  bool ExtractAll(const std::string& destination, const ZipLimits& limits = {},
                  const std::atomic<bool>* cancel = nullptr);

private:
  bool Fail(std::string why) {
    error_ = std::move(why);
    return false;
  }
  std::vector<uint8_t> bytes_;
  std::vector<ZipEntry> entries_;
  std::string error_;
};

}  // namespace halvo::host
