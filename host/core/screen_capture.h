// The capture of captureScreen as one algorithm over a small source interface: which rectangle,
// when to hide the host window, freezing, the picker, the crop and the file, the log lines and
// the reason words. host/win32 (GDI + WIC) and host/linux (QScreen + QImage) supply the source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/core/capture_log.h"
#include "host/core/capture_picker.h"
#include "host/core/host_platform.h"

namespace halvo::host {

// Below this size in either direction an active window is not worth a capture of its own.
inline constexpr int kActiveWindowMinSide = 48;

struct ForegroundInfo {
  bool present = false;
  bool own = false;  // the host's own window
  bool visible = false;
  bool minimized = false;
  std::optional<Rect> rect;  // frame included
  std::string title;         // at most 511 characters
  std::string app;           // executable file name as the system reports it
};

enum class FreezeStatus { Ok, NoDc, Blank };
struct FreezeReport {
  FreezeStatus status = FreezeStatus::Blank;
  int route = 0;        // 1..3 for the route that gave the picture, 0 for none
  int firstResult = 0;  // result of the first route (1/0)
  uint32_t firstError = 0;
};

class CaptureSource {
public:
  virtual ~CaptureSource() = default;
  virtual ForegroundInfo foreground() = 0;
  virtual Rect virtualScreen() = 0;
  // Hides the host's window; true when it was visible (and must be shown again).
  virtual bool hideHostWindow() = 0;
  virtual void showHostWindow() = 0;
  // Lets the screen repaint without our window (about 350 ms, messages dispatched).
  virtual void settle() = 0;
  // Copies the rectangle of the screen once; failed routes write their own log lines.
  virtual FreezeReport freeze(const Rect& rect, const CaptureLog& log) = 0;
  // Runs the picker over the frozen picture; false when its window could not open.
  virtual bool runPicker(CapturePicker& picker) = 0;
  virtual ForegroundInfo describeWindow(uint64_t window) = 0;
  // Writes the part `crop` (frozen-picture coordinates, inside it) scaled to at most 1920 on
  // its longer side as JPEG or PNG; false when encoding or writing failed.
  virtual bool writeImage(const Rect& crop, const std::string& path, bool jpeg) = 0;
  virtual void releaseFrame() = 0;
};

// The rectangle of an "active" capture, or nullopt for the whole virtual screen.
std::optional<Rect> ActiveCaptureRect(const std::string& mode, const ForegroundInfo& fg, const Rect& vscreen);

// A new capture's path in `folder` (NewCapturePath with ".jpg"), its temporary file made at once
// so no other writer takes the same name.
std::string ReserveCapturePath(const std::string& folder, const LocalTime& time);

// Writes `path` through a temporary file beside it, so a failed write leaves no partial file and
// never replaces an existing capture.
bool WriteCaptureFile(const std::string& path, const std::function<bool(const std::string&)>& write);

class ScreenCapture {
public:
  ScreenCapture(CaptureSource& source, std::string capturesFolder, LocalClock clock = LocalTimeNow)
      : source_(source), log_(std::move(capturesFolder), clock), clock_(std::move(clock)) {}
  // A capture while another one runs (the picker and the settling dispatch messages, so a second
  // call can arrive) answers "busy" and touches nothing.
  CaptureOutcome Capture(const std::string& mode);
  const CaptureLog& log() const { return log_; }

private:
  CaptureSource& source_;
  CaptureLog log_;
  LocalClock clock_;
  bool running_ = false;
  std::string lastTitle_, lastApp_;
};

}  // namespace halvo::host
