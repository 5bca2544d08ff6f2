#include "setup/core/package_builder.h"

#include <algorithm>
#include <fstream>

#include "setup/core/package_format.h"
#include "setup/core/path_rules.h"
#include "setup/core/setup_constants.h"
#include "setup/core/utf.h"

namespace halvo::setup {

namespace fs = std::filesystem;

namespace {

std::string toUtf8(const fs::path& p) {
  std::u8string s = p.generic_u8string();
  return std::string(s.begin(), s.end());
}

void putLe(std::ostream& out, uint64_t v, int bytes) {
  char b[8];
  for (int i = 0; i < bytes; ++i) {
    b[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
  out.write(b, bytes);
}

bool copyInto(std::ostream& out, const fs::path& source, uint64_t expected) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  std::vector<char> buffer(1 << 20);
  uint64_t left = expected;
  while (left > 0) {
    auto chunk = static_cast<std::streamsize>(std::min<uint64_t>(left, buffer.size()));
    in.read(buffer.data(), chunk);
    if (in.gcount() != chunk) return false;
    out.write(buffer.data(), chunk);
    left -= static_cast<uint64_t>(chunk);
  }
  return static_cast<bool>(out);
}

}  // namespace

bool collectPackFiles(const fs::path& folder, std::vector<PackFile>& files, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    error = "not a folder: " + toUtf8(folder);
    return false;
  }
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string rel = toUtf8(fs::relative(p, folder));
    if (it->is_symlink(ec)) {
      error = "links are not packed: " + rel;
      return false;
    }
    if (it->is_directory(ec)) continue;
    if (!it->is_regular_file(ec)) {
      error = "not a regular file: " + rel;
      return false;
    }
    if (!safeEntryPath(utf8ToWide(rel)) || rel.size() > kMaxEntryPathLength) {
      error = "name the installer would refuse: " + rel;
      return false;
    }
    files.push_back({rel, p});
  }
  if (ec) {
    error = "cannot list " + toUtf8(folder) + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end(),
            [](const PackFile& a, const PackFile& b) { return a.pathUtf8 < b.pathUtf8; });
  return true;
}

bool writePackage(std::ostream& out, uint64_t payloadOffset, const std::vector<PackFile>& files,
                  std::string& error) {
  uint64_t payloadSize = kPayloadHeaderSize;
  putLe(out, kPackageVersion, 4);
  putLe(out, files.size(), 4);
  for (const PackFile& f : files) {
    std::error_code ec;
    uint64_t size = fs::file_size(f.source, ec);
    if (ec || f.pathUtf8.empty() || f.pathUtf8.size() > kMaxEntryPathLength) {
      error = "cannot pack " + f.pathUtf8;
      return false;
    }
    putLe(out, f.pathUtf8.size(), 4);
    out.write(f.pathUtf8.data(), static_cast<std::streamsize>(f.pathUtf8.size()));
    putLe(out, size, 8);
    if (!copyInto(out, f.source, size)) {
      error = "cannot read " + toUtf8(f.source);
      return false;
    }
    payloadSize += 12 + f.pathUtf8.size() + size;
  }
  unsigned char trailer[kTrailerSize];
  encodeTrailer({payloadOffset, payloadSize}, trailer);
  out.write(reinterpret_cast<const char*>(trailer), kTrailerSize);
  if (!out) {
    error = "write failed";
    return false;
  }
  return true;
}

bool buildSetupProgram(const fs::path& stub, const fs::path& folder, const fs::path& output,
                       const SetupProgramOptions& options, std::string& error) {
  std::vector<PackFile> files;
  if (!collectPackFiles(folder, files, error)) return false;
  const std::string mainExe = wideToUtf8(kAppExeName);
  const std::string uninstaller = wideToUtf8(kUninstallerExeName);
  auto has = [&](const std::string& name) {
    return std::any_of(files.begin(), files.end(), [&](const PackFile& f) { return f.pathUtf8 == name; });
  };
  if (options.requireMainExe && !has(mainExe)) {
    error = "the folder has no " + mainExe + " at its top";
    return false;
  }
  if (options.addUninstaller && !has(uninstaller)) files.push_back({uninstaller, stub});

  std::error_code ec;
  uint64_t stubSize = fs::file_size(stub, ec);
  if (ec || stubSize == 0) {
    error = "cannot read the setup program " + toUtf8(stub);
    return false;
  }
  // Written beside the output and renamed at the end, so a failed run never leaves a
  // half-written setup program under the final name.
  fs::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out || !copyInto(out, stub, stubSize) || !writePackage(out, stubSize, files, error)) {
      if (error.empty()) error = "cannot write " + toUtf8(partial);
      out.close();
      fs::remove(partial, ec);
      return false;
    }
  }
  fs::rename(partial, output, ec);
  if (ec) {
    error = "cannot rename to " + toUtf8(output) + ": " + ec.message();
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace halvo::setup
