// The package appended to a setup program: payload, then a 24-byte trailer
//   "HVPKEND1" | payloadOffset u64 | payloadSize u64          (little-endian)
// and inside the payload
//   version u32 (= 1) | entryCount u32 | entries
//   entry: pathLength u32 (1..4096) | path (UTF-8) | dataSize u64 | data
// The reader never lets an entry reach past the payload, so a damaged package is reported as
// damaged, whatever the file holds after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace halvo::setup {

inline constexpr size_t kTrailerSize = 24;
inline constexpr char kTrailerMagic[9] = "HVPKEND1";
inline constexpr uint32_t kPackageVersion = 1;
inline constexpr uint32_t kMaxEntryPathLength = 4096;
inline constexpr size_t kPayloadHeaderSize = 8;

struct PackageTrailer {
  uint64_t payloadOffset = 0;
  uint64_t payloadSize = 0;
};

// nullopt unless the magic matches, both numbers are non-zero and the payload fits the file.
std::optional<PackageTrailer> parseTrailer(const unsigned char* last24, uint64_t fileSize);
void encodeTrailer(const PackageTrailer& trailer, unsigned char* out24);

enum class PackageError {
  None,
  NoPayload,
  HeaderShort,
  BadVersion,
  BadPathLength,
  PathShort,
  SizeShort,
  DataPastPayload,
  WriteFailed,
};

const wchar_t* packageErrorText(PackageError error);

// Sequential input positioned at the payload's first byte.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; fewer only at the end of the input or on an error.
  virtual size_t read(void* buffer, size_t n) = 0;
  virtual bool skip(uint64_t n) = 0;
};

struct RawEntry {
  std::string pathUtf8;
  uint64_t dataSize = 0;
};

class PackageReader {
public:
  PackageReader(ByteSource& source, uint64_t payloadSize) : source_(source), payloadSize_(payloadSize) {}

  PackageError readHeader(uint32_t& entryCount);
  PackageError readEntryHeader(RawEntry& entry);
  // Data of the current entry; the caller asks for no more than its dataSize.
  bool readData(void* buffer, size_t n);
  bool skipData(uint64_t n);

  uint64_t consumed() const { return consumed_; }
  uint64_t payloadSize() const { return payloadSize_; }

private:
  bool readExact(void* buffer, size_t n);
  uint64_t remaining() const { return payloadSize_ - consumed_; }

  ByteSource& source_;
  uint64_t payloadSize_;
  uint64_t consumed_ = 0;
};

// Walks every entry without writing anything: a package that would fail halfway fails here,
// before the running program is closed or an old install touched.
PackageError validatePackage(ByteSource& source, uint64_t payloadSize);

}  // namespace halvo::setup
