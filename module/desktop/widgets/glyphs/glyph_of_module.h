// The glaze glyphs' identities and the glyph and colour of every desktop module. A small, stable
// interface: the shells, the letters home and the panels draw a module as glyphOfModule(id).
#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace halvo::desktop {

// Declaration order is each glyph's index.
enum class GlyphId {
  jianxia,
  grid,
  quill,
  check,
  coin,
  stairs,
  stack,
  card,
  hourglass,
  link,
  leaf,
  ripple,
  book,
  sail,
  spark,
  bottle,
  person,
  pen,
  frame,
  clipboard,
  pulse,
  wave,
  window,
  tray,
  knob,
  refresh,
  close,
  confirm,
  chevron,
  star,
  eye,
  eyeOff,
  tune,
  search,
  bolt,
  sensor,
  phone,
  info,
  arrowUp,
};
inline constexpr int kGlyphCount = 39;

// Line drawings, painted as a stroke; every other glyph is a filled shape.
bool isStroked(GlyphId glyph);
// The stroke width of a line glyph, in units of its 100 x 100 design box.
double strokeWidthOf(GlyphId glyph);
// "jianxia", "eyeOff", ...: the enumerator's own spelling (for names of pictures and logs).
const char* glyphName(GlyphId glyph);

struct GlyphSpec {
  GlyphId glyph;
  QColor color;
  bool operator==(const GlyphSpec&) const = default;
};

struct ModuleGlyphRow {
  const char* id;
  GlyphId glyph;
  unsigned rgb;  // opaque
};

// The 19 modules in table order; an id that is not here is drawn as row hashOf(id) % 19.
const std::array<ModuleGlyphRow, 19>& moduleGlyphTable();
// h = 7, then h = (h * 31 + unit) mod 2^31 over the id's UTF-16 code units.
quint32 moduleIdHash(const QString& id);
// Never fails: a module that is not in the table gets a row picked by the hash.
GlyphSpec glyphOfModule(const QString& id);

}  // namespace halvo::desktop
