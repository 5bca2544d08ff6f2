// Shows a window with Chinese text and checks that it is drawn with real glyphs: the proof
// that a Windows Qt build, its platform plug-in and the prefix's fonts work together. A missing
// CJK font draws boxes (glyph 0) without any error, so the check looks at the laid-out glyphs,
// makes sure the grabbed window has ink where the text is, and saves the grab for a person.
//
//   win_qt_smoke <screenshot.png>
#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

const QString kSample = QStringLiteral("禾沃笺匣 · 记录生活，收到建议");
const QString kLatin = QStringLiteral("Halvo Space desktop 0123456789");

// Families used to draw `text` and the number of glyphs that came out as the missing-glyph box.
struct Coverage {
  QStringList families;
  int missing = 0;
  int glyphs = 0;
};

Coverage coverageOf(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  Coverage c;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QString family = run.rawFont().familyName();
    if (!c.families.contains(family)) c.families << family;
    for (quint32 index : run.glyphIndexes()) {
      ++c.glyphs;
      if (index == 0) ++c.missing;
    }
  }
  return c;
}

// Share of pixels in `area` that differ clearly from the background: text leaves ink.
double inkShare(const QImage& image, const QRect& area, QRgb background) {
  int ink = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 64) ++ink;
  return r.isEmpty() ? 0.0 : double(ink) / double(r.width() * r.height());
}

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
    const Coverage c = coverageOf(kSample, chinese->font());
    std::printf("platform: %s\nfont families: %s\nglyphs: %d, missing: %d\n",
                qPrintable(QGuiApplication::platformName()), qPrintable(c.families.join(", ")), c.glyphs,
                c.missing);

    const QImage shot = window.grab().toImage();
    const bool saved = shot.save(shotPath, "PNG");
    const double ink = inkShare(shot, chinese->geometry(), qRgb(255, 255, 255));
    std::printf("screenshot: %s (%s), ink in the Chinese line: %.3f\n", qPrintable(shotPath),
                saved ? "saved" : "NOT saved", ink);

    // Glyph 0 is the box; the ink only shows that the line was painted at all.
    const bool ok = c.glyphs > 0 && c.missing == 0 && saved && ink > 0.005;
    std::printf("%s\n", ok ? "OK" : "FAILED: Chinese text is not drawn with real glyphs");
    status = ok ? 0 : 1;
    app.quit();
  });
  app.exec();
  return status;
}
