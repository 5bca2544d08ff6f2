#include "design/ui_scale.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLayout>
#include <QWidget>

#include <algorithm>

#include "design/font_fallbacks.h"
#include "design/text_look.h"

namespace halvo::design {

namespace {
double g_fontScale = 1.0;
QString g_fontFamily;
quint64 g_textLookCount = 0;

void textLookChanged() {
  ++g_textLookCount;
  // What keeps a measure forgets it first; then every view is laid out again, those whose size
  // hints measure their text afresh included (a layout keeps the hints it was given).
  emit TextLook::instance()->changed();
  for (QWidget* w : QApplication::allWidgets()) w->updateGeometry();
}
}  // namespace

namespace ui {
double fontScale() { return g_fontScale; }
void setFontScale(double scale) {
  const double clamped = std::clamp(scale, 0.7, 2.0);
  if (clamped == g_fontScale) return;
  g_fontScale = clamped;
  textLookChanged();
}
QString fontFamily() { return g_fontFamily; }
void setFontFamily(const QString& family) {
  if (family == g_fontFamily) return;
  g_fontFamily = family;
  textLookChanged();
}
}  // namespace ui

quint64 TextLook::count() { return g_textLookCount; }

TextLook* TextLook::instance() {
  static TextLook* look = new TextLook;  // lives as long as the process
  return look;
}

void onTextLook(QWidget* view, std::function<void()> remeasure) {
  QObject::connect(TextLook::instance(), &TextLook::changed, view, [view, remeasure = std::move(remeasure)] {
    if (remeasure) remeasure();
    if (QLayout* layout = view->layout()) layout->invalidate();
    view->updateGeometry();
    view->update();
  });
}

void fixToHint(QWidget* view) {
  view->setFixedSize(view->sizeHint());
  onTextLook(view, [view] { view->setFixedSize(view->sizeHint()); });
}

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
