#include "host/core/capture_log.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <system_error>

#include "host/core/fs_path.h"

namespace halvo::host {

LocalTime LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatCaptureLogLine(const LocalTime& t, const std::string& message) {
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d  ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return stamp + message + "\n";
}

std::string EnsureCapturesFolder(const std::string& base) {
  std::filesystem::path folder = FsPath(base.empty() ? "." : base) / "HalvoSpace" / "captures";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return FsUtf8(folder);
}

void CaptureLog::Append(const std::string& message) const {
  std::ofstream out(FsPath(folder_) / "capture.log", std::ios::app | std::ios::binary);
  if (!out) return;
  out << FormatCaptureLogLine(clock_(), message);
}

}  // namespace halvo::host
