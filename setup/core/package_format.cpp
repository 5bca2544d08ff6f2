#include "setup/core/package_format.h"

#include <cstring>

#include "setup/core/setup_texts.h"

namespace halvo::setup {

namespace {

uint64_t readLe(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void writeLe(uint64_t v, unsigned char* p, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    p[i] = static_cast<unsigned char>(v & 0xFF);
    v >>= 8;
  }
}

}  // namespace

std::optional<PackageTrailer> parseTrailer(const unsigned char* last24, uint64_t fileSize) {
  if (fileSize < kTrailerSize) return std::nullopt;
  if (std::memcmp(last24, kTrailerMagic, 8) != 0) return std::nullopt;
  PackageTrailer t{readLe(last24 + 8, 8), readLe(last24 + 16, 8)};
  if (t.payloadOffset == 0 || t.payloadSize == 0) return std::nullopt;
  // Written as two comparisons so a huge offset cannot wrap the sum around.
  if (t.payloadOffset > fileSize || t.payloadSize > fileSize - t.payloadOffset) return std::nullopt;
  return t;
}

void encodeTrailer(const PackageTrailer& trailer, unsigned char* out24) {
  std::memcpy(out24, kTrailerMagic, 8);
  writeLe(trailer.payloadOffset, out24 + 8, 8);
  writeLe(trailer.payloadSize, out24 + 16, 8);
}

const wchar_t* packageErrorText(PackageError error) {
  switch (error) {
    case PackageError::None:
      return L"";
    case PackageError::NoPayload:
      return text::kNoPayload;
    case PackageError::HeaderShort:
      return text::kHeaderShort;
    case PackageError::BadVersion:
      return text::kBadVersion;
    case PackageError::BadPathLength:
      return text::kBadPathLength;
    case PackageError::PathShort:
      return text::kPathShort;
    case PackageError::SizeShort:
      return text::kSizeShort;
    case PackageError::DataPastPayload:
      return text::kDataPastPayload;
    case PackageError::WriteFailed:
      return text::kWriteFailed;
  }
  return text::kWriteFailed;
}

bool PackageReader::readExact(void* buffer, size_t n) {
  size_t got = source_.read(buffer, n);
  consumed_ += got;
  return got == n;
}

PackageError PackageReader::readHeader(uint32_t& entryCount) {
  unsigned char header[kPayloadHeaderSize];
  if (payloadSize_ < kPayloadHeaderSize || !readExact(header, sizeof header))
    return PackageError::HeaderShort;
  if (readLe(header, 4) != kPackageVersion) return PackageError::BadVersion;
  entryCount = static_cast<uint32_t>(readLe(header + 4, 4));
  return PackageError::None;
}

PackageError PackageReader::readEntryHeader(RawEntry& entry) {
  unsigned char number[8];
  if (remaining() < 4 || !readExact(number, 4)) return PackageError::BadPathLength;
  uint32_t pathLength = static_cast<uint32_t>(readLe(number, 4));
  if (pathLength == 0 || pathLength > kMaxEntryPathLength) return PackageError::BadPathLength;
  entry.pathUtf8.resize(pathLength);
  if (remaining() < pathLength || !readExact(entry.pathUtf8.data(), pathLength))
    return PackageError::PathShort;
  if (remaining() < 8 || !readExact(number, 8)) return PackageError::SizeShort;
  entry.dataSize = readLe(number, 8);
  if (entry.dataSize > remaining()) return PackageError::DataPastPayload;
  return PackageError::None;
}

bool PackageReader::readData(void* buffer, size_t n) { return readExact(buffer, n); }

bool PackageReader::skipData(uint64_t n) {
  if (!source_.skip(n)) return false;
  consumed_ += n;
  return true;
}

PackageError validatePackage(ByteSource& source, uint64_t payloadSize) {
  PackageReader reader(source, payloadSize);
  uint32_t count = 0;
  if (PackageError e = reader.readHeader(count); e != PackageError::None) return e;
  for (uint32_t i = 0; i < count; ++i) {
    RawEntry entry;
    if (PackageError e = reader.readEntryHeader(entry); e != PackageError::None) return e;
    if (!reader.skipData(entry.dataSize)) return PackageError::DataPastPayload;
  }
  return PackageError::None;
}

}  // namespace halvo::setup
