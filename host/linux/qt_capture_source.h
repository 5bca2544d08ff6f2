// Capture on Linux: X11 for the foreground window, QScreen for the picture, QImage for the
// file. The host window is hidden while the screen is copied, as on Windows.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "host/core/screen_capture.h"

namespace halvo::host {

class QtCaptureSource : public CaptureSource {
public:
  explicit QtCaptureSource(QWidget* hostWindow, int settleMs = 350)
      : host_(hostWindow), settleMs_(settleMs) {}

  ForegroundInfo foreground() override;
  Rect virtualScreen() override;
  bool hideHostWindow() override;
  void showHostWindow() override;
  void settle() override;
  FreezeReport freeze(const Rect& rect, const CaptureLog& log) override;
  bool runPicker(CapturePicker& picker) override;
  ForegroundInfo describeWindow(uint64_t window) override;
  bool writeImage(const Rect& crop, const std::string& path, bool jpeg) override;
  void releaseFrame() override { frozen_ = QImage(); }

  // Scales to at most 1920 on the longer side and writes 24-bit JPEG or PNG at the codec's
  // default quality; shared with the clipboard image.
  static bool SaveImage(const QImage& image, const std::string& path, bool jpeg);

private:
  QPointer<QWidget> host_;
  int settleMs_;
  QImage frozen_;
};

// The folder the captures folder lies under: $XDG_DATA_HOME (else ~/.local/share) on Linux.
std::string LinuxLocalDataFolder();

}  // namespace halvo::host
