#include "host/core/update_apply.h"

#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "host/core/fs_path.h"
#include "host/core/sha256.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace halvo::host {

namespace {

std::string LowerHex(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

#ifdef _WIN32
// mingw's symlink_status does not see junctions or directory links: the file attributes do.
bool IsLink(const fs::path& p) {
  DWORD attributes = GetFileAttributesW(p.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A link to a folder is a folder entry: RemoveDirectory takes the link and leaves its target.
void RemoveLink(const fs::path& p) {
  DWORD attributes = GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && RemoveDirectoryW(p.c_str())) return;
  DeleteFileW(p.c_str());
}
#else
bool IsLink(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::symlink_status(p, ec);
  return !ec && fs::is_symlink(st);
}

void RemoveLink(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);  // never follows the link
}
#endif

}  // namespace

std::string UpdatesRoot(const std::string& localAppData, const std::string& userTemp) {
  if (!localAppData.empty())
    return WithTrailingSeparator(WithTrailingSeparator(WithTrailingSeparator(localAppData) + "HalvoSpace") +
                                 "updates");
  if (!userTemp.empty()) return WithTrailingSeparator(WithTrailingSeparator(userTemp) + "HalvoSpaceUpdates");
  return {};
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:\"%\n\r") == std::string::npos;
}

bool DigestMatches(const std::string& path, const std::string& expectedHex) {
  if (expectedHex.size() != 64) return false;
  std::optional<std::string> actual = Sha256OfFile(path);
  return actual && *actual == LowerHex(expectedHex);
}

std::string FindExtractedAppFolder(const std::string& staging, const std::string& exe) {
  if (staging.empty() || exe.empty()) return {};
  std::error_code ec;
  fs::path root = FsPath(staging);
  if (fs::exists(root / FsPath(exe), ec)) return staging;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !IsLink(it->path()) && fs::exists(it->path() / FsPath(exe), ec)) {
      return FsUtf8(it->path());
    }
  }
  return {};
}

void DeleteDirectoryTree(const std::string& folder) {
  std::error_code ec;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(FsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(it->path());
  }
  for (const fs::path& child : children) {
    if (IsLink(child)) {
      // A link (or junction) goes away itself; what it points at stays.
      RemoveLink(child);
      continue;
    }
    std::error_code e2;
    if (fs::is_directory(child, e2)) DeleteDirectoryTree(FsUtf8(child));
    fs::remove(child, e2);
  }
}

const std::string& UpdateBatchText() {
  static const std::string text =
      "@echo off\r\n"
      "setlocal DisableDelayedExpansion\r\n"
      "ping -n 3 127.0.0.1 >nul\r\n"
      "robocopy \"%HALVO_UPDATE_DST%\" \"%HALVO_UPDATE_BACKUP%\" /E /R:2 /W:1 /NJH /NJS /NDL /NP >nul\r\n"
      "if errorlevel 8 goto run\r\n"
      "robocopy \"%HALVO_UPDATE_SRC%\" \"%HALVO_UPDATE_DST%\" /E /R:5 /W:2 /NJH /NJS /NDL /NP >nul\r\n"
      "if not errorlevel 8 goto run\r\n"
      "ping -n 5 127.0.0.1 >nul\r\n"
      "robocopy \"%HALVO_UPDATE_SRC%\" \"%HALVO_UPDATE_DST%\" /E /R:5 /W:2 /NJH /NJS /NDL /NP >nul\r\n"
      "if not errorlevel 8 goto run\r\n"
      "robocopy \"%HALVO_UPDATE_BACKUP%\" \"%HALVO_UPDATE_DST%\" /E /R:5 /W:2 /NJH /NJS /NDL /NP >nul\r\n"
      ":run\r\n"
      "start \"\" \"%HALVO_UPDATE_DST%\\%HALVO_UPDATE_EXE%\"\r\n"
      "del \"%~f0\"\r\n";
  return text;
}

UpdatePrepared PrepareUpdate(const std::string& zip, const std::string& exe, const std::string& sha256,
                             const std::string& root, const std::atomic<bool>* cancel,
                             const ZipLimits& limits) {
  UpdatePrepared result;
  std::error_code ec;
  if (zip.empty() || root.empty() || !IsPlainFileName(exe) || !fs::is_regular_file(FsPath(zip), ec)) {
    result.error = "no package";
    return result;
  }
  if (sha256.size() != 64) {
    result.error = "no digest";
    return result;
  }
  std::ifstream in(FsPath(zip), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || Sha256Hex(bytes.data(), bytes.size()) != LowerHex(sha256)) {
    result.error = "digest mismatch";
    return result;
  }
  ZipArchive archive;
  if (!archive.Open(std::move(bytes))) {
    result.error = archive.error();
    return result;
  }
  fs::path staging = FsPath(root) / "staging";
  fs::create_directories(staging, ec);
  DeleteDirectoryTree(FsUtf8(staging));
  if (!fs::is_directory(staging, ec)) {
    result.error = "no staging folder";
    return result;
  }
  if (!archive.ExtractAll(FsUtf8(staging), limits, cancel)) {
    result.error = archive.error();
    return result;
  }
  if (cancel && cancel->load()) {
    result.error = "cancelled";
    return result;
  }
  result.source = FindExtractedAppFolder(FsUtf8(staging), exe);
  result.ok = !result.source.empty();
  if (!result.ok) result.error = "program not found in the package";
  return result;
}

bool CopyTreeWithBackup(const std::string& source, const std::string& destination,
                        const std::string& backup) {
  std::error_code ec;
  const fs::path src = FsPath(source), dst = FsPath(destination), bak = FsPath(backup);
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), src, ec));
  }
  if (ec) return false;
  fs::create_directories(bak, ec);
  DeleteDirectoryTree(backup);

  std::vector<std::pair<fs::path, bool>> done;  // relative path, whether it replaced a file
  bool ok = true;
  for (const fs::path& rel : files) {
    fs::path target = dst / rel;
    bool existed = fs::exists(target, ec);
    if (existed) {
      fs::create_directories((bak / rel).parent_path(), ec);
      if (!fs::copy_file(target, bak / rel, fs::copy_options::overwrite_existing, ec)) {
        ok = false;
        break;
      }
    }
    fs::create_directories(target.parent_path(), ec);
    // A new file next to the old one, then renamed over it: a running program's file can be
    // replaced this way, and a reader never sees half a file.
    fs::path temp = target;
    temp += ".halvo-new";
    bool copied = fs::copy_file(src / rel, temp, fs::copy_options::overwrite_existing, ec);
    if (copied) {
      fs::permissions(temp, fs::status(src / rel, ec).permissions(), ec);
      fs::rename(temp, target, ec);
      copied = !ec;
    }
    if (!copied) {
      fs::remove(temp, ec);
      ok = false;
      break;
    }
    done.emplace_back(rel, existed);
  }
  if (ok) return true;
  for (const auto& [rel, replaced] : done) {
    std::error_code e2;
    if (replaced) {
      fs::path temp = dst / rel;
      temp += ".halvo-old";
      fs::copy_file(bak / rel, temp, fs::copy_options::overwrite_existing, e2);
      fs::rename(temp, dst / rel, e2);
    } else {
      fs::remove(dst / rel, e2);
    }
  }
  return false;
}

bool RunBounded(const std::function<bool(const std::atomic<bool>& cancel)>& work,
                std::chrono::milliseconds limit, const std::function<void()>& pump) {
  struct Shared {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    bool answer = false;
  };
  static std::atomic<bool> waiting{false};
  if (waiting.exchange(true)) return false;
  auto shared = std::make_shared<Shared>();
  std::thread worker([shared, work] {
    // An exception leaving a thread ends the process: the work fails instead.
    try {
      shared->answer = work(shared->cancel);
    } catch (...) {
      shared->answer = false;
    }
    shared->finished = true;
  });
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!shared->finished && std::chrono::steady_clock::now() < deadline) {
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!shared->finished) shared->cancel = true;
  worker.join();
  waiting = false;
  // What the work did, even past the limit: work that has already changed files when it is
  // asked to stop finishes and says so.
  return shared->answer;
}

}  // namespace halvo::host
