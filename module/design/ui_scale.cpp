#include "design/ui_scale.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>

#include "design/font_fallbacks.h"

namespace halvo::design {

namespace {
double g_fontScale = 1.0;
QString g_fontFamily;
}  // namespace

namespace ui {
double fontScale() { return g_fontScale; }
void setFontScale(double scale) { g_fontScale = std::clamp(scale, 0.7, 2.0); }
QString fontFamily() { return g_fontFamily; }
void setFontFamily(const QString& family) { g_fontFamily = family; }
}  // namespace ui

QFont TextStyle::font() const {
  QFont f = QGuiApplication::font();
  QStringList families;
  if (!ui::fontFamily().isEmpty()) families << ui::fontFamily();
  families << f.family();
  // Chinese and emoji text must not depend on the default family covering them.
  families << fallbackFamilies();
  f.setFamilies(families);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(ui::px(size) * ui::fontScale()))));
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  f.setItalic(italic);
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * ui::fontScale());
  return f;
}

double TextStyle::lineAdvance() const {
  if (lineHeight > 0) return ui::px(size) * ui::fontScale() * lineHeight;
  return QFontMetricsF(font()).lineSpacing();
}

TextStyle ts(const QColor& colour, double size, int weight, bool italic, double letterSpacing,
             double lineHeight) {
  return TextStyle{colour, size, weight, italic, letterSpacing, lineHeight};
}

}  // namespace halvo::design
