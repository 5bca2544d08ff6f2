// Full-screen capture to a JPEG file at 1920 x 1080 and 3840 x 2160 against a bare JPEG encode of
// the same frame at the size a capture is stored at. The screen is synthetic (a frame made once per size), so the numbers measure
// our path (blank test, crop, scaling, temporary file and rename, log line) and not the X server.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <random>

#include "bench/ratio_reporter.h"
#include "host/core/capture_files.h"
#include "host/core/screen_capture.h"
#include "host/linux/qt_capture_source.h"

namespace {

using namespace halvo::host;

// Desktop-like content: a gradient, window-sized panels and text, so the encoder has edges to
// work on as it would on a real screen.
QImage SyntheticScreen(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(40, 70, 120));
  sky.setColorAt(1, QColor(200, 150, 90));
  p.fillRect(image.rect(), sky);
  std::mt19937 random(7);
  for (int i = 0; i < 12; ++i) {
    QRect panel(random() % (width / 2), random() % (height / 2), width / 3, height / 3);
    p.fillRect(panel, QColor(random() % 256, random() % 256, random() % 256));
    p.setPen(Qt::black);
    for (int line = 0; line < panel.height() / 18; ++line) {
      p.drawText(panel.left() + 8, panel.top() + 16 + line * 18,
                 QStringLiteral("禾沃笺匣 capture benchmark line %1").arg(line));
    }
  }
  return image;
}

class SyntheticSource : public CaptureSource {
public:
  explicit SyntheticSource(QImage frame) : frame_(std::move(frame)) {}
  ForegroundInfo foreground() override { return {}; }
  Rect virtualScreen() override { return {0, 0, frame_.width(), frame_.height()}; }
  bool hideHostWindow() override { return false; }
  void showHostWindow() override {}
  void settle() override {}
  FreezeReport freeze(const Rect&, const CaptureLog&) override {
    bool blank = IsBlankPicture(
        frame_.width(), frame_.height(),
        [this](int x, int y) -> std::optional<uint32_t> { return frame_.pixel(x, y) & 0xFFFFFF; });
    return {blank ? FreezeStatus::Blank : FreezeStatus::Ok, 1, 1, 0};
  }
  bool runPicker(CapturePicker&) override { return false; }
  ForegroundInfo describeWindow(uint64_t) override { return {}; }
  bool writeImage(const Rect& crop, const std::string& path, bool jpeg) override {
    const QRect area(crop.left, crop.top, crop.width(), crop.height());
    return QtCaptureSource::SaveImage(area == frame_.rect() ? frame_ : frame_.copy(area), path, jpeg);
  }
  void releaseFrame() override {}

private:
  QImage frame_;
};

QSize SizeOf(int index) { return index == 0 ? QSize(1920, 1080) : QSize(3840, 2160); }

void BM_Capture(benchmark::State& state) {
  QSize size = SizeOf(static_cast<int>(state.range(0)));
  SyntheticSource source(SyntheticScreen(size.width(), size.height()));
  QTemporaryDir dir;
  ScreenCapture capture(source, dir.path().toStdString());
  for (auto _ : state) {
    CaptureOutcome out = capture.Capture("full");
    if (out.reason != "ok") state.SkipWithError("capture failed");
    state.PauseTiming();
    QFile::remove(QString::fromStdString(out.path));
    state.ResumeTiming();
  }
}

// The least any capture of the frame must do: bring it to the size a capture is stored at
// (ScaledCaptureSize: a 3840 x 2160 screen is scaled down) and encode it, so the baseline grows
// with the screen as the measured side does.
void BM_BareEncode(benchmark::State& state) {
  QSize size = SizeOf(static_cast<int>(state.range(0)));
  QImage frame = SyntheticScreen(size.width(), size.height());
  const Size stored = ScaledCaptureSize(frame.width(), frame.height());
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("bare.jpg"));
  for (auto _ : state) {
    const QImage out = stored == Size{frame.width(), frame.height()}
                           ? frame
                           : frame.scaled(stored.width, stored.height, Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
    // Qt's JPEG writer is quickest on 24-bit lines.
    if (!out.convertToFormat(QImage::Format_RGB888).save(path, "JPG")) state.SkipWithError("encode failed");
  }
}

BENCHMARK(BM_Capture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Text on the synthetic screen needs fonts; no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return halvo::bench::runWithRatios(
      argc, argv,
      {{"capture 1920x1080 / bare encode", "BM_Capture/0", "BM_BareEncode/0", "aim: under 1.5"},
       {"capture 3840x2160 / bare encode", "BM_Capture/1", "BM_BareEncode/1", "aim: under 1.5"}});
}
