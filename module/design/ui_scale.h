// One place for logical pixels and the user's text scale. Every view sizes itself and its
// text through these, so a DPI or text-size change touches this file only. Qt already maps
// logical pixels to device pixels; the text scale is ours (desktop font scale, 0.7 to 2.0).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace halvo::design {

namespace ui {
// Logical pixels as the views' constants give them.
inline double px(double logical) { return logical; }
double fontScale();
void setFontScale(double scale);  // clamped to 0.7..2.0
// The family every view's text uses; empty = the toolkit's default.
QString fontFamily();
void setFontFamily(const QString& family);
}  // namespace ui

// The kit's text style (colour, size, weight, italic, letter spacing, line height).
struct TextStyle {
  QColor colour;
  double size = 14;
  int weight = 400;  // 100..900
  bool italic = false;
  double letterSpacing = 0;
  double lineHeight = 0;  // multiple of the size; 0 = the font's own

  QFont font() const;
  // Distance between baselines in logical pixels.
  double lineAdvance() const;
};

// The kit's style builder: colour, size, and optional weight, italic, spacing and height.
TextStyle ts(const QColor& colour, double size, int weight = 400, bool italic = false,
             double letterSpacing = 0, double lineHeight = 0);

}  // namespace halvo::design
