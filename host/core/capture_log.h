// capture.log: one UTF-8 line per capture event, appended beside the capture images. The
// capture, the picker and the hotkey registration all write here, so the format lives once.
#pragma once

#include <functional>
#include <string>

namespace halvo::host {

struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalTime&) const = default;
};

// The local wall-clock time now; tests pass their own clock instead.
LocalTime LocalTimeNow();
using LocalClock = std::function<LocalTime()>;

// "%04d-%02d-%02d %02d:%02d:%02d  message\n".
std::string FormatCaptureLogLine(const LocalTime& time, const std::string& message);

// The captures folder "<base>/HalvoSpace/captures", both levels created when missing. An empty
// base stands for the current folder.
std::string EnsureCapturesFolder(const std::string& base);

class CaptureLog {
public:
  explicit CaptureLog(std::string folder, LocalClock clock = LocalTimeNow)
      : folder_(std::move(folder)), clock_(std::move(clock)) {}
  const std::string& folder() const { return folder_; }
  // Opens, appends one line and closes; a failure to write is ignored on purpose (the log
  // must never stop a capture).
  void Append(const std::string& message) const;

private:
  std::string folder_;
  LocalClock clock_;
};

}  // namespace halvo::host
