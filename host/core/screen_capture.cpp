#include "host/core/screen_capture.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>

#include "host/core/capture_files.h"
#include "host/core/fs_path.h"

namespace halvo::host {

std::optional<Rect> ActiveCaptureRect(const std::string& mode, const ForegroundInfo& fg, const Rect& vs) {
  if (mode != "active" || !fg.present || fg.own || !fg.visible || fg.minimized || !fg.rect)
    return std::nullopt;
  const Rect& r = *fg.rect;
  if (r.width() <= 0 || r.height() <= 0) return std::nullopt;
  Rect clipped{std::max(r.left, vs.left), std::max(r.top, vs.top), std::min(r.right, vs.right),
               std::min(r.bottom, vs.bottom)};
  if (clipped.width() < kActiveWindowMinSide || clipped.height() < kActiveWindowMinSide) return std::nullopt;
  return clipped;
}

std::string ReserveCapturePath(const std::string& folder, const LocalTime& time) {
  // The clipboard's pictures are written on a thread of their own: two writers in one second
  // must not pick the same name, so the name is taken with its temporary file, under a lock.
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::string path = NewCapturePath(folder, time, ".jpg", [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(FsPath(p), ec) || std::filesystem::exists(FsPath(p + ".part"), ec);
  });
  std::ofstream(FsPath(path + ".part"), std::ios::binary);
  return path;
}

bool WriteCaptureFile(const std::string& path, const std::function<bool(const std::string&)>& write) {
  const std::string temp = path + ".part";
  std::error_code ec;
  bool ok = write(temp) && std::filesystem::is_regular_file(FsPath(temp), ec) &&
            !std::filesystem::exists(FsPath(path), ec);
  if (ok) {
    std::filesystem::rename(FsPath(temp), FsPath(path), ec);
    ok = !ec;
  }
  if (!ok) std::filesystem::remove(FsPath(temp), ec);
  return ok;
}

namespace {

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

CaptureOutcome ScreenCapture::Capture(const std::string& mode) {
  if (running_) return {"", "busy", lastTitle_, lastApp_};
  running_ = true;
  CaptureOutcome out{"", "ok", "", ""};
  // The folder may have been removed since the last capture.
  std::error_code ec;
  std::filesystem::create_directories(FsPath(log_.folder()), ec);

  ForegroundInfo fg = source_.foreground();
  if (fg.present && !fg.own) {
    out.windowTitle = fg.title;
    out.appName = fg.app;
  }
  std::optional<Rect> active = ActiveCaptureRect(mode, fg, source_.virtualScreen());
  bool hidden = source_.hideHostWindow();
  source_.settle();
  Rect rect = active ? *active : source_.virtualScreen();

  FreezeReport frozen;
  if (rect.width() < 1 || rect.height() < 1) {
    out.reason = "no_dc";
  } else {
    frozen = source_.freeze(rect, log_);
    if (frozen.status == FreezeStatus::NoDc) out.reason = "no_dc";
    if (frozen.status == FreezeStatus::Blank) out.reason = "blank";
  }

  if (out.reason == "ok") {
    Rect selection = rect;
    bool picked = true;
    if (mode == "window" || mode == "region") {
      CapturePicker picker;
      picker.windowMode = mode == "window";
      picker.originX = rect.left;
      picker.originY = rect.top;
      picker.width = rect.width();
      picker.height = rect.height();
      log_.Append("picker open mode=" + mode + " freeze=1 vscreen=" + std::to_string(rect.left) + "," +
                  std::to_string(rect.top) + " " + std::to_string(rect.width()) + "x" +
                  std::to_string(rect.height()));
      bool ok = source_.runPicker(picker) && picker.done && !picker.cancelled;
      log_.Append(std::string("picker close ok=") + (ok ? "1" : "0") + " sel=" + RectText(picker.selection));
      if (!ok) {
        out.reason = "cancelled";
        picked = false;
      } else {
        selection = picker.selection;
        if (picker.pickedWindow) {
          ForegroundInfo w = source_.describeWindow(picker.pickedWindow->id);
          out.windowTitle = w.title;
          out.appName = w.app;
        }
      }
    }
    if (picked) {
      // Only what was frozen can be written: a picked window reaching past the screen's edge is
      // cut at the edge instead of leaving undefined pixels in the file.
      Rect crop{std::max(selection.left, rect.left), std::max(selection.top, rect.top),
                std::min(selection.right, rect.right), std::min(selection.bottom, rect.bottom)};
      if (crop.width() < 2 || crop.height() < 2) {
        out.reason = "too_small";
      } else {
        std::string path = ReserveCapturePath(log_.folder(), clock_());
        Rect local{crop.left - rect.left, crop.top - rect.top, crop.right - rect.left,
                   crop.bottom - rect.top};
        bool jpeg = IsJpegPath(path);
        if (WriteCaptureFile(
                path, [&](const std::string& temp) { return source_.writeImage(local, temp, jpeg); })) {
          out.path = path;
        } else {
          out.reason = "encode";
        }
      }
    }
  }

  log_.Append("mode=" + mode + " route=" + std::to_string(frozen.route) +
              " size=" + std::to_string(rect.width()) + "x" + std::to_string(rect.height()) +
              " origin=" + std::to_string(rect.left) + "," + std::to_string(rect.top) +
              " bitblt=" + std::to_string(frozen.firstResult) + " err=" + std::to_string(frozen.firstError) +
              " reason=" + out.reason + " out=" + (out.path.empty() ? std::string("(none)") : out.path));
  source_.releaseFrame();
  if (hidden) source_.showHostWindow();
  lastTitle_ = out.windowTitle;
  lastApp_ = out.appName;
  running_ = false;
  return out;
}

}  // namespace halvo::host
