// Capture on Windows: GDI copies of the screen by three routes, the picker window, and WIC
// files. The host window is kept out of the picture while the screen is copied: hidden, or, when
// it is the active window, cut to an empty region so that it stays active.
#pragma once

#include <windows.h>

#include "host/core/screen_capture.h"

namespace halvo::host {

class GdiCaptureSource : public CaptureSource {
public:
  explicit GdiCaptureSource(HWND hostWindow, int settleRounds = 10)
      : host_(hostWindow), settleRounds_(settleRounds) {}
  ~GdiCaptureSource() override { releaseFrame(); }

  ForegroundInfo foreground() override;
  Rect virtualScreen() override;
  bool hideHostWindow() override;
  void showHostWindow() override;
  void settle() override;
  FreezeReport freeze(const Rect& rect, const CaptureLog& log) override;
  bool runPicker(CapturePicker& picker) override;
  ForegroundInfo describeWindow(uint64_t window) override;
  bool writeImage(const Rect& crop, const std::string& path, bool jpeg) override;
  void releaseFrame() override;

  // Title and executable file name of a window (WindowTitleAndApp).
  static ForegroundInfo Describe(HWND window);

private:
  HWND host_;
  int settleRounds_;
  bool hostCutAway_ = false;
  HDC memory_ = nullptr;
  HBITMAP frozen_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  Rect rect_;
};

}  // namespace halvo::host
