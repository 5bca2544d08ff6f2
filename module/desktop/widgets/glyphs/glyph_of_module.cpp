#include "desktop/widgets/glyphs/glyph_of_module.h"

namespace halvo::desktop {

bool isStroked(GlyphId glyph) {
  switch (glyph) {
    case GlyphId::link:
    case GlyphId::ripple:
    case GlyphId::pulse:
    case GlyphId::wave:
    case GlyphId::window:
    case GlyphId::refresh:
    case GlyphId::close:
    case GlyphId::confirm:
    case GlyphId::chevron:
    case GlyphId::star:
    case GlyphId::eye:
    case GlyphId::eyeOff:
    case GlyphId::tune:
    case GlyphId::search:
    case GlyphId::sensor:
    case GlyphId::phone:
    case GlyphId::info:
    case GlyphId::arrowUp:
      return true;
    default:
      return false;
  }
}

double strokeWidthOf(GlyphId glyph) {
  switch (glyph) {
    case GlyphId::pulse:
    case GlyphId::wave:
      return 8.5;
    case GlyphId::refresh:
    case GlyphId::tune:
    case GlyphId::search:
      return 8;
    case GlyphId::close:
    case GlyphId::confirm:
    case GlyphId::chevron:
      return 9.5;
    case GlyphId::eye:
    case GlyphId::eyeOff:
      return 7;
    default:
      return 7.5;
  }
}

const char* glyphName(GlyphId glyph) {
  static const char* const names[kGlyphCount] = {
      "jianxia",   "grid",    "quill", "check",     "coin",    "stairs", "stack",  "card",
      "hourglass", "link",    "leaf",  "ripple",    "book",    "sail",   "spark",  "bottle",
      "person",    "pen",     "frame", "clipboard", "pulse",   "wave",   "window", "tray",
      "knob",      "refresh", "close", "confirm",   "chevron", "star",   "eye",    "eyeOff",
      "tune",      "search",  "bolt",  "sensor",    "phone",   "info",   "arrowUp"};
  const int i = static_cast<int>(glyph);
  return i >= 0 && i < kGlyphCount ? names[i] : "";
}

const std::array<ModuleGlyphRow, 19>& moduleGlyphTable() {
  static const std::array<ModuleGlyphRow, 19> table{{
      {"home", GlyphId::jianxia, 0xC9A063},    {"tipcase", GlyphId::jianxia, 0xB8894A},
      {"all", GlyphId::grid, 0x7C93A8},        {"more", GlyphId::grid, 0x8A8F9C},
      {"diary", GlyphId::quill, 0x5FA96B},     {"todo", GlyphId::check, 0x5B9BD5},
      {"ledger", GlyphId::coin, 0xB8894A},     {"growth", GlyphId::stairs, 0x8B7BC4},
      {"folders", GlyphId::stack, 0x8FA8B8},   {"answer", GlyphId::card, 0xC46B84},
      {"timer", GlyphId::hourglass, 0x45B5A3}, {"context", GlyphId::link, 0x9AA88F},
      {"story", GlyphId::leaf, 0xB89A7C},      {"community", GlyphId::ripple, 0xC08A4A},
      {"knowledge", GlyphId::book, 0x8A8F9C},  {"harbor", GlyphId::sail, 0x6F8FA8},
      {"feedback", GlyphId::spark, 0x6B8FD4},  {"drift", GlyphId::bottle, 0x7BA3B8},
      {"me", GlyphId::person, 0x9C9C9C},
  }};
  return table;
}

quint32 moduleIdHash(const QString& id) {
  quint32 h = 7;
  for (const QChar unit : id) h = (h * 31u + unit.unicode()) & 0x7FFFFFFFu;
  return h;
}

GlyphSpec glyphOfModule(const QString& id) {
  const auto& table = moduleGlyphTable();
  const ModuleGlyphRow* row = nullptr;
  for (const ModuleGlyphRow& r : table) {
    if (id == QLatin1String(r.id)) {
      row = &r;
      break;
    }
  }
  if (!row) row = &table[moduleIdHash(id) % table.size()];
  return {row->glyph, QColor::fromRgb(row->rgb)};
}

}  // namespace halvo::desktop
