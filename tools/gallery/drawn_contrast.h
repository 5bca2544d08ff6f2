// Contrast of the text as drawn: each text view of a rendered window is found in the picture and
// its text measured against what lies behind it there, as the web's accessibility guidelines
// measure contrast: at least 4.5:1 for body text, 3:1 for large text (24 px, or 18.7 px bold).
// The colours are read from the pixels, not from what the code means to draw: the ground is the
// commonest colour of the text's box, the text the pixel that stands out most from it (a glyph's
// core, where it covers the pixel whole).
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace halvo::gallery {

struct TextReading {
  QString text;
  QRect box;  // in the picture
  QColor ink;
  QColor ground;
  double ratio = 0;
  double needed = 4.5;
  bool readable() const { return ratio + kSlack >= needed; }
  // Antialiasing may leave a thin glyph's core a shade off its colour.
  static constexpr double kSlack = 0.15;
};

// The texts of the views inside `window` that show on `picture` (the window grabbed whole, at one
// pixel a logical pixel), each measured there. Disabled and half-transparent views are left out,
// as the guidelines leave out inactive controls.
QList<TextReading> readTexts(QWidget* window, const QImage& picture);

// Measures the text in `box` of `picture`.
TextReading readBox(const QImage& picture, const QRect& box);

}  // namespace halvo::gallery
