#include "host/core/zip_archive.h"

#include <fstream>
#include <string_view>
#include <system_error>

#include "host/core/fs_path.h"
#include "host/core/inflate.h"

namespace halvo::host {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsDeviceName(const std::string& part) {
  // Windows maps these names to devices whatever extension follows ("NUL.txt", "con .log").
  std::string base = part.substr(0, part.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (base == device) return true;
  }
  if (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0) return false;
  const std::string port = base.substr(3);
  // Digits 1-9, and the superscripts one to three that Windows also reads as port numbers.
  return (port.size() == 1 && port[0] >= '1' && port[0] <= '9') || port == "\xC2\xB9" || port == "\xC2\xB2" ||
         port == "\xC2\xB3";
}

bool IsSafeComponent(const std::string& part) {
  // Empty parts ("a//b", the end of "dir/") and "." name no file of their own.
  if (part.empty() || part == ".") return true;
  if (part == "..") return false;
  for (char c : part) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("<>\"|?*").find(c) != std::string_view::npos) return false;
  }
  if (part.back() == '.' || part.back() == ' ') return false;
  return !IsDeviceName(part);
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (!IsSafeComponent(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t code = 0, minimum = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

bool ZipArchive::OpenFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return Fail("cannot open the package");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Open(std::move(bytes));
}

bool ZipArchive::Open(std::vector<uint8_t> bytes) {
  bytes_ = std::move(bytes);
  entries_.clear();
  const size_t n = bytes_.size();
  if (n < 22) return Fail("not a zip file");
  // The end record sits in the last 22 + 65535 bytes (its comment is at most 64 KiB).
  size_t eocd = std::string::npos;
  for (size_t i = n - 22 + 1; i-- > 0 && n - i <= 22 + 65535;) {
    if (U32(&bytes_[i]) == 0x06054b50u) {
      eocd = i;
      break;
    }
  }
  if (eocd == std::string::npos) return Fail("no end of central directory");
  const uint8_t* e = &bytes_[eocd];
  if (U16(e + 4) != 0 || U16(e + 6) != 0) return Fail("multi-disk archives are not supported");
  uint16_t count = U16(e + 10);
  uint32_t cdSize = U32(e + 12), cdOffset = U32(e + 16);
  if (count == 0xFFFF || cdOffset == 0xFFFFFFFFu) return Fail("ZIP64 archives are not supported");
  if (static_cast<uint64_t>(cdOffset) + cdSize > eocd) return Fail("central directory out of range");
  size_t pos = cdOffset;
  for (uint16_t i = 0; i < count; ++i) {
    if (pos + 46 > eocd || U32(&bytes_[pos]) != 0x02014b50u) return Fail("damaged central directory");
    const uint8_t* c = &bytes_[pos];
    ZipEntry entry;
    uint16_t flags = U16(c + 8);
    entry.method = U16(c + 10);
    entry.crc = U32(c + 16);
    entry.compressedSize = U32(c + 20);
    entry.size = U32(c + 24);
    uint16_t nameLen = U16(c + 28), extraLen = U16(c + 30), commentLen = U16(c + 32);
    uint32_t external = U32(c + 38);
    entry.localHeaderOffset = U32(c + 42);
    if (pos + 46 + nameLen + extraLen + commentLen > eocd) return Fail("damaged central directory");
    entry.name.assign(reinterpret_cast<const char*>(c + 46), nameLen);
    if (flags & 1) return Fail("encrypted entries are not supported");
    if (entry.size == 0xFFFFFFFFu || entry.compressedSize == 0xFFFFFFFFu ||
        entry.localHeaderOffset == 0xFFFFFFFFu)
      return Fail("ZIP64 entries are not supported");
    uint16_t madeBy = U16(c + 4) >> 8;
    entry.link = madeBy == 3 && ((external >> 16) & 0170000) == 0120000;
    entry.directory = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
    entries_.push_back(std::move(entry));
    pos += 46 + nameLen + extraLen + commentLen;
  }
  return true;
}

bool ZipArchive::Read(const ZipEntry& entry, std::vector<uint8_t>& out, uint64_t maxSize) {
  if (entry.size > maxSize) return Fail("entry too large: " + entry.name);
  size_t off = entry.localHeaderOffset;
  if (off + 30 > bytes_.size() || U32(&bytes_[off]) != 0x04034b50u)
    return Fail("damaged entry: " + entry.name);
  size_t data = off + 30 + U16(&bytes_[off + 26]) + U16(&bytes_[off + 28]);
  if (data > bytes_.size() || entry.compressedSize > bytes_.size() - data)
    return Fail("damaged entry: " + entry.name);
  const uint8_t* p = bytes_.data() + data;
  if (entry.method == 0) {
    if (entry.compressedSize != entry.size) return Fail("damaged entry: " + entry.name);
    out.assign(p, p + entry.compressedSize);
  } else if (entry.method == 8) {
    auto decoded = Inflate(p, entry.compressedSize, entry.size);
    if (!decoded) return Fail("damaged entry: " + entry.name);
    out = std::move(*decoded);
  } else {
    return Fail("unsupported compression in " + entry.name);
  }
  if (out.size() != entry.size || Crc32(out.data(), out.size()) != entry.crc)
    return Fail("checksum mismatch: " + entry.name);
  return true;
}

bool ZipArchive::ExtractAll(const std::string& destination, const ZipLimits& limits,
                            const std::atomic<bool>* cancel) {
  if (entries_.size() > limits.maxEntries) return Fail("too many entries");
  uint64_t total = 0;
  for (const ZipEntry& e : entries_) {
    // Checked first: a name that is not UTF-8 has no path on Windows at all.
    if (!IsUtf8(e.name)) return Fail("entry name is not UTF-8");
    if (!IsSafeEntryName(e.name)) return Fail("unsafe entry name: " + e.name);
    if (e.link) return Fail("link entries are not supported: " + e.name);
    total += e.size;
    if (total > limits.maxTotalSize) return Fail("package too large");
  }
  const std::filesystem::path root = FsPath(destination);
  std::error_code ec;
  std::vector<uint8_t> content;
  for (const ZipEntry& e : entries_) {
    if (cancel && cancel->load()) return Fail("cancelled");
    std::string relative = e.name;
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    std::filesystem::path target = root / FsPath(relative);
    if (e.directory) {
      std::filesystem::create_directories(target, ec);
      if (ec) return Fail("cannot create " + relative);
      continue;
    }
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!Read(e, content, limits.maxTotalSize)) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) return Fail("cannot write " + relative);
  }
  return true;
}

}  // namespace halvo::host
