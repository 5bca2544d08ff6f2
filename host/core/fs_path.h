// UTF-8 text to a filesystem path. std::filesystem reads a narrow string in the ANSI code page
// on Windows; every path in the host is UTF-8, so it goes through char8_t.
#pragma once

#include <filesystem>
#include <string>

namespace halvo::host {

inline std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string FsUtf8(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

// The folder with the platform's separator at its end (unchanged when it has one, or is empty).
inline std::string WithTrailingSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
#ifdef _WIN32
    folder += '\\';
#else
    folder += '/';
#endif
  }
  return folder;
}

}  // namespace halvo::host
