#include "setup/win32/package_extractor.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "setup/core/path_rules.h"
#include "setup/core/utf.h"
#include "setup/win32/setup_state.h"
#include "setup/win32/setup_window.h"

namespace halvo::setup {

namespace {

constexpr size_t kCopyBufferSize = 1 << 20;

class FileSource : public ByteSource {
public:
  explicit FileSource(HANDLE file) : file_(file) {}
  size_t read(void* buffer, size_t n) override {
    size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < n) {
      DWORD got = 0;
      DWORD want = static_cast<DWORD>(std::min<size_t>(n - total, 1u << 30));
      if (!ReadFile(file_, out + total, want, &got, nullptr) || got == 0) break;
      total += got;
    }
    return total;
  }
  bool skip(uint64_t n) override {
    LARGE_INTEGER distance;
    distance.QuadPart = static_cast<LONGLONG>(n);
    return SetFilePointerEx(file_, distance, nullptr, FILE_CURRENT);
  }

private:
  HANDLE file_;
};

// The running program's file, positioned at its payload.
class OwnPackage {
public:
  OwnPackage() {
    file_ = CreateFileW(ownModulePath().c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size) || size.QuadPart < static_cast<LONGLONG>(kTrailerSize)) return;
    LARGE_INTEGER at;
    at.QuadPart = size.QuadPart - static_cast<LONGLONG>(kTrailerSize);
    unsigned char last[kTrailerSize];
    DWORD got = 0;
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file_, last, kTrailerSize, &got, nullptr) || got != kTrailerSize) {
      return;
    }
    auto trailer = parseTrailer(last, static_cast<uint64_t>(size.QuadPart));
    if (!trailer) return;
    at.QuadPart = static_cast<LONGLONG>(trailer->payloadOffset);
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return;
    trailer_ = *trailer;
    valid_ = true;
  }
  ~OwnPackage() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  OwnPackage(const OwnPackage&) = delete;
  OwnPackage& operator=(const OwnPackage&) = delete;

  bool valid() const { return valid_; }
  HANDLE file() const { return file_; }
  uint64_t payloadSize() const { return trailer_.payloadSize; }

private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  PackageTrailer trailer_;
  bool valid_ = false;
};

bool fail(PackageError error) {
  state().errorText = packageErrorText(error);
  state().failed = true;
  appendSetupLog(L"ExtractPackage: " + state().errorText);
  return false;
}

// Creates the folders from the install folder down to `folder`, one by one, refusing to go
// through a link or junction: an existing link below the install folder must not carry the
// package's files somewhere else.
bool makeFoldersBelow(const std::wstring& installDir, const std::wstring& folder) {
  std::wstring root = normalizePath(installDir);
  std::wstring rest = normalizePath(folder);
  if (equalsNoCase(rest, root)) return true;
  if (!isPathInside(rest, root)) return false;
  std::wstring path = root;
  size_t pos = root.size() + (root.back() == L'\\' ? 0 : 1);
  while (pos <= rest.size()) {
    size_t end = rest.find(L'\\', pos);
    if (end == std::wstring::npos) end = rest.size();
    path = rest.substr(0, end);
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
      if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    } else if ((a & FILE_ATTRIBUTE_REPARSE_POINT) || !(a & FILE_ATTRIBUTE_DIRECTORY)) {
      return false;
    }
    pos = end + 1;
  }
  return true;
}

}  // namespace

PackageError checkOwnPackage() {
  OwnPackage package;
  if (!package.valid()) return PackageError::NoPayload;
  FileSource source(package.file());
  return validatePackage(source, package.payloadSize());
}

bool extractPackage(const std::wstring& installDir) {
  SetupState& s = state();
  OwnPackage package;
  if (!package.valid()) return fail(PackageError::NoPayload);
  FileSource source(package.file());
  PackageReader reader(source, package.payloadSize());
  uint32_t count = 0;
  if (PackageError e = reader.readHeader(count); e != PackageError::None) return fail(e);
  SHCreateDirectoryExW(nullptr, installDir.c_str(), nullptr);

  std::vector<char> buffer(kCopyBufferSize);
  for (uint32_t i = 0; i < count; ++i) {
    RawEntry entry;
    if (PackageError e = reader.readEntryHeader(entry); e != PackageError::None) return fail(e);
    std::wstring rawPath = utf8ToWide(entry.pathUtf8);
    std::optional<std::wstring> target = entryTarget(installDir, rawPath);
    if (!target) {
      appendSetupLog(L"ExtractPackage: 拒绝条目 [" + rawPath + L"]");
      if (!reader.skipData(entry.dataSize)) return fail(PackageError::WriteFailed);
      continue;
    }
    if (!makeFoldersBelow(installDir, parentOf(*target)) || isReparsePoint(*target)) {
      appendSetupLog(L"ExtractPackage: 目标经过链接，已拒绝 -> " + *target);
      return fail(PackageError::WriteFailed);
    }
    s.detailText = std::wstring(L"正在写入 ") + fileNameOf(*target);
    refreshWindow();

    HANDLE out = CreateFileW(target->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (out == INVALID_HANDLE_VALUE) return fail(PackageError::WriteFailed);
    uint64_t left = entry.dataSize;
    bool ok = true;
    while (ok && left > 0) {
      DWORD chunk = static_cast<DWORD>(std::min<uint64_t>(left, buffer.size()));
      DWORD written = 0;
      ok = reader.readData(buffer.data(), chunk) && WriteFile(out, buffer.data(), chunk, &written, nullptr) &&
           written == chunk;
      left -= chunk;
    }
    CloseHandle(out);
    if (!ok) return fail(PackageError::WriteFailed);
    s.progress = static_cast<double>(reader.consumed()) / static_cast<double>(reader.payloadSize());
    refreshWindow();
  }
  s.progress = 1.0;
  return true;
}

}  // namespace halvo::setup
