// The colour foundation of every view: the light and dark palettes, the kit's fixed colours
// and the colour arithmetic that all views share. Everything here is a value; nothing reads
// settings.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstddef>

namespace halvo::design {

// Fixed colours of the kit that are not palette fields. Named once so that no view carries
// a literal of its own.
namespace kit {
inline const QColor gold{0xC9, 0xA0, 0x63};
inline const QColor lightGold{0xE8, 0xC4, 0x6B};
inline const QColor red{0xE0, 0x5D, 0x4A};
inline const QColor teal{0x45, 0xB5, 0xA3};
inline const QColor violet{0x8B, 0x7B, 0xC4};
inline const QColor celadonWax{0x7F, 0x9A, 0x83};
inline const QColor letterGold{0xE9, 0xCB, 0x90};
inline const QColor letterHighlight{0xFF, 0xF6, 0xDC};
inline const QColor cardShadow{0x3A, 0x3A, 0x32};
inline const QColor fallbackAccent{0x7A, 0x99, 0x88};
inline const QColor hexFallback{0xB0, 0x39, 0x2E};
}  // namespace kit

// A palette field by name, so a view can hold "inkSoft" and resolve it against whatever
// palette is current when it paints.
enum class PaletteRole {
  Accent,
  AccentSoft,
  Page,
  Ink,
  InkSoft,
  InkFaint,
  Hairline,
  Sunken,
  Card,
  Border,
  InkStrong,
  Glass
};

class DPalette {
public:
  DPalette() : DPalette(false, kit::fallbackAccent) {}
  DPalette(bool dark, const QColor& accent);
  // Palettes built so far in this process (each works out its text colours), for the tests.
  static qint64 built();

  bool dark;
  QColor accent;
  QColor accentSoft;
  QColor page;
  QColor ink;
  QColor inkSoft;
  QColor inkFaint;
  QColor hairline;
  QColor sunken;
  QColor card;
  QColor border;
  QColor inkStrong;
  QColor glass;
  // The accent as the colour of text (a selected tab's or chip's label, a pill's text): the
  // accent itself where it reads on the palette's grounds, else brought toward the ink until it
  // does (a dark theme colour on the dark palette, a light one on the light palette).
  QColor accentText;

private:
  // The ink roles as text (textRole), worked out once.
  QColor inkText_, inkSoftText_, inkFaintText_, inkStrongText_;

public:

  QColor role(PaletteRole r) const;
  // A role as the colour of text (PaperText's role): the accent as accentText, an ink as itself
  // where it reads at 4.5:1 on every ground text lies on (accentTextGrounds), else moved toward
  // the ink's end (black or white) just far enough that it does. The grounds' own roles as they
  // are: text in them lies on other colours (white on the accent), which the view makes readable.
  QColor textRole(PaletteRole r) const;

  // The other fields follow from these two, so equality compares only them.
  friend bool operator==(const DPalette& a, const DPalette& b) {
    return a.dark == b.dark && a.accent == b.accent;
  }
  friend bool operator!=(const DPalette& a, const DPalette& b) { return !(a == b); }
};

size_t qHash(const DPalette& p, size_t seed = 0);

// Colour arithmetic on real components (alpha included where stated).
QColor withAlpha(const QColor& colour, const QString& hex);
QColor mixColor(const QColor& a, const QColor& b, double t);
QColor softTint(const QColor& accent, bool dark);
QColor darken(const QColor& colour);
QColor shade(const QColor& colour, double factor);
QColor hexColor(const QString& text, const QColor& fallback = kit::hexFallback);
QString colorToHex(const QColor& colour);
// #AARRGGBB, for tests and logs where the alpha matters.
QString colorToArgbHex(const QColor& colour);

// Contrast of two colours as the web's accessibility guidelines measure it (1 to 21), from
// their relative luminance; alpha is ignored (compose a translucent colour with `over` first).
double contrastRatio(const QColor& a, const QColor& b);
// `top` composed over an opaque `ground`, as painting it there shows.
QColor over(const QColor& top, const QColor& ground);
// The text colour nearest `text` that reads on `ground` at `ratio` (4.5 for body text, 3 for
// large text): `text` itself when it does, else mixed toward white on a dark ground or toward
// black on a light one, no further than needed.
QColor readableOn(const QColor& text, const QColor& ground, double ratio = 4.5);
// The grounds the accent's text lies on in the views: the page, a card, a sunken field, the soft
// accent tint and a selected chip's tint over a card.
QList<QColor> accentTextGrounds(const DPalette& palette);

struct Tube {
  double percent;
  QColor colour;
};

// A percentage split into up to five stacked tubes of at most 100 each.
QList<Tube> buildTubes(const QColor& first, double percent);

}  // namespace halvo::design
