// Contrast of the text as drawn: the window is rendered twice, with its texts and without them
// (text_probe.h), so the pixels a text lays down are those that differ, and what lies behind each
// of them is the same pixel of the picture without the text: the real ground, glass, a selected
// chip's tint or a picture, not the colour the code means to draw on. A glyph's core (a pixel of
// the text's own colour over that ground) is measured against the ground there, as the web's
// accessibility guidelines measure contrast: at least 4.5:1 for body text, 3:1 for large text
// (24 px, or 18.66 px bold) and for an icon drawn as a character.
//
// Held to no bound, each with its reason: a disabled control's text (the guidelines exempt
// inactive controls), text mid-transition (drawn through an effect on its way to its place), text
// behind a modal layer (a dialog's barrier dims what it covers on
// purpose), and a pictograph drawn in its own colours (an emoji: no text colour to measure).
// Text of which nothing shows (covered, clipped, scrolled away) is no reading at all. Qt's own
// fields draw their texts inside Qt, out of the probe's sight: they are read from the fields (a
// line edit's text, or its placeholder while it is empty; a text edit's runs of one format, in
// their own colours, or its placeholder), made transparent for the picture without the texts. A
// placeholder is held to the bound of text: it is what the field says until something is typed.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace halvo::gallery {

// The property a page's own modal layer carries (true): the texts it covers are behind a modal
// layer, as those under a glass dialog or a bottom sheet.
inline constexpr const char* kModalLayer = "modalLayer";
// The property a graphics effect that draws a passing transition carries (true): while it is
// enabled, the texts below it are drawn through it on the way to their place (scaled, faded in)
// and are held to no bound; they are measured once it has ended.
inline constexpr const char* kTransition = "transition";

struct TextReading {
  QString text;
  QString view;  // the class of the widget that drew it
  QRect box;     // in the picture
  QColor ink;
  QColor ground;
  double ratio = 0;
  double needed = 4.5;
  bool inPen = false;  // its cores were found by the colour it was drawn in
  QString exempt;      // why the text is held to no bound; empty when it is
  bool readable() const { return !exempt.isEmpty() || ratio + kSlack >= needed; }
  // Antialiasing may leave a thin glyph's core a shade off its colour.
  static constexpr double kSlack = 0.15;
};

// The texts that show in `window` (rendered whole at one pixel a logical pixel), each measured on
// the picture. `elsewhere`, when given, counts the texts drawn into other pictures meanwhile (a
// surface's kept picture of its content): they are part of what shows but not measured here.
// `picture`, when given, receives the picture with the texts.
QList<TextReading> readTexts(QWidget* window, int* elsewhere = nullptr, QImage* picture = nullptr);

// Measures a text whose pixels are those of `box` where `drawn` and `behind` differ. `pen` is the
// colour it is drawn in (invalid: unknown), which picks its glyphs' cores out of the antialiased
// edges and anything else drawn there.
TextReading readBox(const QImage& drawn, const QImage& behind, const QRect& box, const QColor& pen);

}  // namespace halvo::gallery
