#include "design/palette.h"
#include "design/ambient_background.h"
#include "design/readable_ink.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace halvo::design {

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }

// Components are reals; only printing rounds them to bytes.
int byteOf(float component) { return std::clamp(static_cast<int>(std::lround(component * 255.0)), 0, 255); }

std::atomic<qint64> palettesBuilt{0};

}  // namespace

qint64 DPalette::built() { return palettesBuilt.load(); }

DPalette::DPalette(bool isDark, const QColor& accentColour)
    : dark(isDark),
      accent(accentColour),
      accentSoft(softTint(accentColour, isDark)),
      page(argb(isDark ? 0xFF1A1817 : 0xFFFAF9F4)),
      ink(argb(isDark ? 0xFFEDEAE4 : 0xFF1F1D1B)),
      inkSoft(argb(isDark ? 0xFF9E978C : 0xFF736E66)),
      inkFaint(argb(isDark ? 0xFF6B655C : 0xFFBDB7AB)),
      hairline(argb(isDark ? 0xFF353130 : 0x14000000)),
      sunken(argb(isDark ? 0xFF292625 : 0xFFF2EFE7)),
      card(argb(isDark ? 0xFF232120 : 0xFFFFFFFF)),
      border(argb(isDark ? 0xFF353130 : 0xFFE9E3D6)),
      inkStrong(argb(isDark ? 0xFFF4F1EB : 0xFF1F1D1B)),
      glass(argb(isDark ? 0x851C1A19 : 0x8FFFFFFF)) {
  ++palettesBuilt;
  // The text colours depend on the look alone, and a start builds palettes of one look dozens of
  // times (every view keeping a palette starts with the default one): each look's are searched
  // for once a thread.
  struct Worked {
    bool dark;
    QColor accent, accentText, ink, inkSoft, inkFaint, inkStrong;
  };
  static thread_local QList<Worked> worked;
  for (const Worked& w : worked) {
    if (w.dark != dark || w.accent != accent) continue;
    accentText = w.accentText;
    inkText_ = w.ink;
    inkSoftText_ = w.inkSoft;
    inkFaintText_ = w.inkFaint;
    inkStrongText_ = w.inkStrong;
    return;
  }
  const QList<QColor> grounds = accentTextGrounds(*this);
  const auto readable = [&grounds](QColor text) {
    for (const QColor& ground : grounds) text = readableOn(text, ground);
    return text;
  };
  accentText = readable(accent);
  inkText_ = readable(ink);
  inkSoftText_ = readable(inkSoft);
  inkFaintText_ = readable(inkFaint);
  inkStrongText_ = readable(inkStrong);
  if (worked.size() >= 16) worked.removeFirst();
  worked.append({dark, accent, accentText, inkText_, inkSoftText_, inkFaintText_, inkStrongText_});
}

QColor DPalette::textRole(PaletteRole r) const {
  switch (r) {
    case PaletteRole::Accent:
      return accentText;
    case PaletteRole::Ink:
      return inkText_;
    case PaletteRole::InkSoft:
      return inkSoftText_;
    case PaletteRole::InkFaint:
      return inkFaintText_;
    case PaletteRole::InkStrong:
      return inkStrongText_;
    default:
      return role(r);
  }
}

QList<QColor> textGrounds(const DPalette& p) {
  // A see-through page (the full window's pages show its backdrop) is not a ground of its own: read
  // as a colour it is black. What shows through is the window's backdrop: the page colour of the
  // appearance under the backdrop's glow, stronger than the paper pages' aura where it is strongest.
  const bool seeThrough = p.page.alpha() < 255;
  const QColor page = seeThrough ? DPalette(p.dark, p.accent).page : p.page;
  QColor glow = p.accent;
  glow.setAlphaF(static_cast<float>(seeThrough ? AmbientPainter::strongestAlpha(p.dark)
                                               : (p.dark ? 0x2E / 255.0 : 0x24 / 255.0)));
  return {page, p.card, p.sunken, over(glow, page)};
}

double textRatio(const QFont& font) {
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
  return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::Bold) ? 3.0 : 4.5;
}

QColor toneText(const DPalette& palette, const QColor& tone, double tint, double ratio) {
  // Views ask at every paint, a list of chips many times a frame: the few tones of a palette are
  // worked out once each.
  struct Key {
    bool dark, seeThrough;
    QRgb accent, tone;
    double tint, ratio;
    bool operator==(const Key& o) const {
      return dark == o.dark && seeThrough == o.seeThrough && accent == o.accent && tone == o.tone && tint == o.tint && ratio == o.ratio;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return qHashMulti(0, k.dark, k.seeThrough, k.accent, k.tone, k.tint, k.ratio); }
  };
  static thread_local std::unordered_map<Key, QColor, KeyHash> worked;
  const Key key{palette.dark, palette.page.alpha() < 255, palette.accent.rgba(), tone.rgba(), tint, ratio};
  if (const auto it = worked.find(key); it != worked.end()) return it->second;
  // A translucent tone (a hint's faded white) as it shows on the page, then moved from there.
  const QList<QColor> grounds = textGrounds(palette);
  QColor text = tone.alpha() < 255 ? over(tone, grounds.front()) : tone;
  QColor wash = tone;
  wash.setAlphaF(static_cast<float>(std::clamp(tint, 0.0, 1.0)));
  for (const QColor& ground : grounds)
    text = readableOn(text, tint > 0 ? over(wash, ground) : ground, ratio);
  if (worked.size() > 256) worked.clear();
  worked.emplace(key, text);
  return text;
}

namespace {
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& ground) {
  QColor c = mixColor(ground, top, top.alphaF());
  c.setAlphaF(1);
  return c;
}

QColor readableOn(const QColor& text, const QColor& ground, double ratio) {
  QColor opaque = text;
  opaque.setAlphaF(1);
  if (contrastRatio(opaque, ground) >= ratio) return opaque;
  const QColor toward = luminance(ground) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
  // The contrast grows steadily along the mix: halve the step to the least mix that reaches it.
  double lo = 0, hi = 1;
  for (int i = 0; i < 20; ++i) {
    const double mid = (lo + hi) / 2;
    (contrastRatio(mixColor(opaque, toward, mid), ground) >= ratio ? hi : lo) = mid;
  }
  return mixColor(opaque, toward, hi);
}

QList<QColor> accentTextGrounds(const DPalette& p) {
  QColor chip = p.accent;
  chip.setAlphaF(p.dark ? 0.28f : 0.14f);
  return {p.page, p.card, p.sunken, p.accentSoft, over(chip, p.card)};
}

QColor DPalette::role(PaletteRole r) const {
  switch (r) {
    case PaletteRole::Accent:
      return accent;
    case PaletteRole::AccentSoft:
      return accentSoft;
    case PaletteRole::Page:
      return page;
    case PaletteRole::Ink:
      return ink;
    case PaletteRole::InkSoft:
      return inkSoft;
    case PaletteRole::InkFaint:
      return inkFaint;
    case PaletteRole::Hairline:
      return hairline;
    case PaletteRole::Sunken:
      return sunken;
    case PaletteRole::Card:
      return card;
    case PaletteRole::Border:
      return border;
    case PaletteRole::InkStrong:
      return inkStrong;
    case PaletteRole::Glass:
      return glass;
  }
  return ink;
}

size_t qHash(const DPalette& p, size_t seed) { return qHashMulti(seed, p.dark, p.accent.rgba64()); }

QColor withAlpha(const QColor& colour, const QString& hex) {
  bool ok = false;
  const uint v = hex.toUInt(&ok, 16);
  QColor c = colour;
  c.setAlphaF(ok && !hex.isEmpty() ? std::min<uint>(v, 255) / 255.0f : 1.0f);
  return c;
}

QColor mixColor(const QColor& a, const QColor& b, double t) {
  auto lerp = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
  return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
                          lerp(a.alphaF(), b.alphaF()));
}

QColor softTint(const QColor& accent, bool dark) {
  return dark ? mixColor(accent, argb(0xFF1A1F1D), 0.72) : mixColor(accent, argb(0xFFFFFFFF), 0.82);
}

QColor darken(const QColor& colour) { return mixColor(colour, argb(0xFF000000), 0.28); }

QColor shade(const QColor& colour, double factor) {
  auto f = [factor](float x) { return static_cast<float>(std::clamp(x * factor, 0.0, 1.0)); };
  return QColor::fromRgbF(f(colour.redF()), f(colour.greenF()), f(colour.blueF()), colour.alphaF());
}

QColor hexColor(const QString& text, const QColor& fallback) {
  QString t = text.trimmed();
  if (t.startsWith(QLatin1Char('#'))) t.remove(0, 1);
  if (t.size() == 3) {
    QString doubled;
    for (QChar ch : t) doubled += QString(2, ch);
    t = doubled;
  }
  if (t.size() != 6 && t.size() != 8) return fallback;
  // toUInt would accept a sign or a "0x" prefix; a colour text holds hex digits only.
  for (QChar ch : t) {
    const bool digit = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
                       (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) ||
                       (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
    if (!digit) return fallback;
  }
  bool ok = false;
  const quint32 v = t.toUInt(&ok, 16);
  if (!ok) return fallback;
  return argb(t.size() == 6 ? (0xFF000000u | v) : v);
}

QString colorToHex(const QColor& c) {
  return QStringLiteral("#%1%2%3")
      .arg(byteOf(c.redF()), 2, 16, QLatin1Char('0'))
      .arg(byteOf(c.greenF()), 2, 16, QLatin1Char('0'))
      .arg(byteOf(c.blueF()), 2, 16, QLatin1Char('0'))
      .toUpper();
}

QString colorToArgbHex(const QColor& c) {
  return QStringLiteral("#%1").arg(byteOf(c.alphaF()), 2, 16, QLatin1Char('0')).toUpper() +
         colorToHex(c).mid(1);
}

QList<Tube> buildTubes(const QColor& first, double percent) {
  static const QColor later[] = {argb(0xFFF5B53D), argb(0xFFE05D4A), argb(0xFF45B5A3), argb(0xFF8B7BD4)};
  // A value that is not a finite number has no share to show: it counts as nothing rather
  // than as an unbounded or undefined count.
  if (!std::isfinite(percent)) percent = 0;
  // Beyond five full tubes nothing more is shown, so the count never needs more range.
  double n = std::min(std::round(percent), 1000.0);
  QList<Tube> tubes;
  while (n > 0 && tubes.size() < 5) {
    tubes.append({std::min(n, 100.0), tubes.isEmpty() ? first : later[tubes.size() - 1]});
    n -= 100;
  }
  return tubes;
}

// Declared in design/readable_ink.h.
QColor readableOnAll(const QColor& text, const QList<QColor>& grounds, double ratio) {
  QColor opaque = text;
  opaque.setAlphaF(1);
  const auto worst = [&grounds](const QColor& c) {
    double least = 21;
    for (const QColor& g : grounds) least = std::min(least, contrastRatio(c, g));
    return least;
  };
  if (worst(opaque) >= ratio) return opaque;
  // The contrast along a way need not grow steadily on every ground (white toward black passes the
  // luminance of a mid colour), so the way is walked in small steps.
  constexpr int kSteps = 64;
  QColor best = opaque;
  double bestWorst = worst(opaque);
  for (int i = 1; i <= kSteps; ++i) {
    for (const QColor& end : {QColor(Qt::white), QColor(Qt::black)}) {
      const QColor c = mixColor(opaque, end, double(i) / kSteps);
      const double w = worst(c);
      if (w >= ratio) return c;
      if (w > bestWorst) {
        bestWorst = w;
        best = c;
      }
    }
  }
  return best;
}

}  // namespace halvo::design
