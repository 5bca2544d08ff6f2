// Whether a text is drawn with real glyphs. A missing CJK font draws boxes (glyph 0) without
// any error, so the Windows smoke tests lay the text out and look at the glyphs, and look for
// ink where the text is on the grabbed window.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextLayout>

namespace halvo::test {

struct GlyphCoverage {
  QStringList families;  // the fonts Qt picked, fallbacks included
  int glyphs = 0;
  int missing = 0;  // glyph 0: the box
};

inline GlyphCoverage glyphCoverage(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  GlyphCoverage c;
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

// Share of pixels in `area` that differ clearly from `background`: drawn text leaves ink.
inline double inkShare(const QImage& image, const QRect& area, QRgb background) {
  const QRect r = area.intersected(image.rect());
  if (r.isEmpty()) return 0.0;
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qAbs(qGray(image.pixel(x, y)) - qGray(background)) > 64) ++ink;
  return double(ink) / double(r.width() * r.height());
}

// Real glyphs for every character, and something painted. The ink alone cannot tell boxes
// from hanzi (both leave some); glyph 0 can.
inline bool drawnWithRealGlyphs(const GlyphCoverage& c, double ink) {
  return c.glyphs > 0 && c.missing == 0 && ink > 0.005;
}

}  // namespace halvo::test
