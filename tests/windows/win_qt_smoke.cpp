// Shows a window with Chinese text and checks that it is drawn with real glyphs: the proof
// that a Windows Qt build, its platform plug-in and the prefix's fonts work together; the grab
// is saved for a person to look at.
//
//   win_qt_smoke <screenshot.png>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "glyph_check.h"

namespace {

const QString kSample = QStringLiteral("禾沃笺匣 · 记录生活，收到建议");
const QString kLatin = QStringLiteral("Halvo Space desktop 0123456789");

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: win_qt_smoke <screenshot.png>\n");
    return 2;
  }
  const QString shotPath = QString::fromLocal8Bit(argv[1]);

  QWidget window;
  window.setWindowTitle(kSample);
  window.setStyleSheet(QStringLiteral("background: white; color: black;"));
  auto* layout = new QVBoxLayout(&window);
  auto* chinese = new QLabel(kSample);
  QFont big = chinese->font();
  big.setPointSize(28);
  chinese->setFont(big);
  layout->addWidget(chinese);
  layout->addWidget(new QLabel(kLatin));
  window.resize(640, 200);
  window.show();

  int status = 1;
  // Grab after the first paint has gone through the platform plug-in.
  QTimer::singleShot(300, &app, [&] {
    const halvo::test::GlyphCoverage c = halvo::test::glyphCoverage(kSample, chinese->font());
    std::printf("platform: %s\nfont families: %s\nglyphs: %d, missing: %d\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(c.families.join(", ")), c.glyphs,
                c.missing);

    const QImage shot = window.grab().toImage();
    const bool saved = shot.save(shotPath, "PNG");
    const double ink = halvo::test::inkShare(shot, chinese->geometry(), qRgb(255, 255, 255));
    std::printf("screenshot: %s (%s), ink in the Chinese line: %.3f\n", qPrintable(shotPath),
                saved ? "saved" : "NOT saved", ink);

    const bool ok = saved && halvo::test::drawnWithRealGlyphs(c, ink);
    std::printf("%s\n", ok ? "OK" : "FAILED: Chinese text is not drawn with real glyphs");
    status = ok ? 0 : 1;
    app.quit();
  });
  app.exec();
  return status;
}
