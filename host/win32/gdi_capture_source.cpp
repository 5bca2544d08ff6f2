#include "host/win32/gdi_capture_source.h"

#include "host/core/capture_files.h"
#include "host/win32/pending_messages.h"
#include "host/win32/text_conversion.h"
#include "host/win32/wic_image_file.h"
#include "host/win32/win32_capture_picker.h"
#include "host/win32/win32_context_watch.h"

namespace halvo::host {

namespace {

Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool Usable(HDC dc, int width, int height) {
  return !IsBlankPicture(width, height, [dc](int x, int y) -> std::optional<uint32_t> {
    COLORREF c = GetPixel(dc, x, y);
    if (c == CLR_INVALID) return std::nullopt;
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
  });
}

}  // namespace

ForegroundInfo GdiCaptureSource::Describe(HWND window) {
  ForegroundInfo info;
  if (!window) return info;
  std::wstring title, app;
  WindowTitleAndApp(window, &title, &app);
  info.title = ToUtf8(title);
  info.app = ToUtf8(app);
  return info;
}

ForegroundInfo GdiCaptureSource::foreground() {
  HWND front = GetForegroundWindow();
  if (!front) return {};
  ForegroundInfo info = Describe(front);
  info.present = true;
  info.own = front == host_;
  info.visible = IsWindowVisible(front);
  info.minimized = IsIconic(front);
  RECT r;
  if (GetWindowRect(front, &r)) info.rect = FromRect(r);
  return info;
}

Rect GdiCaptureSource::virtualScreen() {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool GdiCaptureSource::hideHostWindow() {
  if (!host_ || !IsWindowVisible(host_)) return false;
  // The window the user is in (the ball just clicked) stays shown and active, cut to an empty
  // region: hiding it would hand the activation, and the keyboard, to another program's window.
  // Under Wine with a window manager the keyboard then did not come back to the panel that
  // follows the capture, even with the window shown again activated: there the manager alone
  // gives the keyboard, and it kept it on the window it had given it to.
  if (GetForegroundWindow() == host_) {
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    if (empty && SetWindowRgn(host_, empty, TRUE)) {
      hostCutAway_ = true;
      return true;
    }
    if (empty) DeleteObject(empty);
  }
  ShowWindow(host_, SW_HIDE);
  return true;
}

void GdiCaptureSource::showHostWindow() {
  if (!host_) return;
  if (hostCutAway_) {
    hostCutAway_ = false;
    SetWindowRgn(host_, nullptr, TRUE);
    return;
  }
  // A window the user was not in comes back without taking the keyboard from where it is.
  ShowWindow(host_, SW_SHOWNOACTIVATE);
}

void GdiCaptureSource::settle() {
  bool pumping = true;
  for (int i = 0; i < settleRounds_; ++i) {
    if (pumping) pumping = DispatchPendingMessages();
    Sleep(35);
  }
}

FreezeReport GdiCaptureSource::freeze(const Rect& rect, const CaptureLog& log) {
  FreezeReport report;
  rect_ = rect;
  const int w = rect.width(), h = rect.height();
  HDC screen = GetDC(nullptr);
  memory_ = screen ? CreateCompatibleDC(screen) : nullptr;
  frozen_ = memory_ ? CreateCompatibleBitmap(screen, w, h) : nullptr;
  if (!screen || !memory_ || !frozen_) {
    if (screen) ReleaseDC(nullptr, screen);
    report.status = FreezeStatus::NoDc;
    return report;
  }
  previous_ = SelectObject(memory_, frozen_);

  SetLastError(0);
  BOOL first = BitBlt(memory_, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
  report.firstResult = first ? 1 : 0;
  report.firstError = first ? 0 : GetLastError();
  ReleaseDC(nullptr, screen);
  if (first && Usable(memory_, w, h)) {
    report.status = FreezeStatus::Ok;
    report.route = 1;
    return report;
  }

  SetLastError(0);
  if (HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {
    BOOL copied = BitBlt(memory_, 0, 0, w, h, display, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    DWORD error = copied ? 0 : GetLastError();
    DeleteDC(display);
    if (copied && Usable(memory_, w, h)) {
      report.status = FreezeStatus::Ok;
      report.route = 2;
      return report;
    }
    log.Append("route2 DISPLAY dc fail bitblt=" + std::to_string(copied ? 1 : 0) +
               " err=" + std::to_string(error));
  }

  SetLastError(0);
  BOOL printed = PrintWindow(GetDesktopWindow(), memory_, 2 /* PW_RENDERFULLCONTENT */);
  DWORD error = printed ? 0 : GetLastError();
  if (printed && Usable(memory_, w, h)) {
    report.status = FreezeStatus::Ok;
    report.route = 3;
    return report;
  }
  log.Append("route3 PrintWindow fail ok=" + std::to_string(printed ? 1 : 0) +
             " err=" + std::to_string(error));
  report.status = FreezeStatus::Blank;
  return report;
}

bool GdiCaptureSource::runPicker(CapturePicker& picker) {
  // The picker selects the frozen bitmap into its own device context.
  SelectObject(memory_, previous_);
  bool ran = RunCapturePicker(picker, frozen_);
  previous_ = SelectObject(memory_, frozen_);
  return ran;
}

ForegroundInfo GdiCaptureSource::describeWindow(uint64_t window) {
  return Describe(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)));
}

bool GdiCaptureSource::writeImage(const Rect& crop, const std::string& path, bool jpeg) {
  HDC screen = GetDC(nullptr);
  HDC cropDc = CreateCompatibleDC(screen);
  HBITMAP cropBitmap = cropDc ? CreateCompatibleBitmap(screen, crop.width(), crop.height()) : nullptr;
  ReleaseDC(nullptr, screen);
  bool ok = false;
  if (cropBitmap) {
    HGDIOBJ old = SelectObject(cropDc, cropBitmap);
    BitBlt(cropDc, 0, 0, crop.width(), crop.height(), memory_, crop.left, crop.top, SRCCOPY);
    SelectObject(cropDc, old);
    ok = SaveBitmapImageAs(cropBitmap, ToUtf16(path), jpeg);
    DeleteObject(cropBitmap);
  }
  if (cropDc) DeleteDC(cropDc);
  return ok;
}

void GdiCaptureSource::releaseFrame() {
  if (memory_ && previous_) SelectObject(memory_, previous_);
  if (frozen_) DeleteObject(frozen_);
  if (memory_) DeleteDC(memory_);
  memory_ = nullptr;
  frozen_ = nullptr;
  previous_ = nullptr;
}

}  // namespace halvo::host
