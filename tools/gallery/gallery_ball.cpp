// The desktop companion views: every glaze glyph on its plate and alone (active and not), the
// floating ball in each style and state, the coach marks, the introduction, the dock, the more
// and all-features pages and the first-run colour picker.
#include <QGridLayout>
#include <QLabel>

#include "design/dq.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::desktop;

namespace {

// All 39 glyphs: plate active, plate inactive, mark active, mark inactive, with their names.
QWidget* glyphSheet() {
  auto* sheet = new QWidget;
  auto* grid = new QGridLayout(sheet);
  grid->setSpacing(6);
  const bool dark = false;  // set from the window once shown
  const QColor colours[] = {QColor(0xC9, 0xA0, 0x63), QColor(0x5B, 0x9B, 0xD5), QColor(0x5F, 0xA9, 0x6B),
                            QColor(0xC4, 0x6B, 0x84), QColor(0x8B, 0x7B, 0xC4), QColor(0x45, 0xB5, 0xA3)};
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto g = static_cast<GlyphId>(i);
    const QColor c = colours[i % 6];
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(new GlazeGlyph(g, c, 36, true, dark));
    row->addWidget(new GlazeGlyph(g, c, 36, false, dark));
    row->addWidget(new GlazeMark(g, c, 28, true, dark));
    row->addWidget(new GlazeMark(g, c, 28, false, dark));
    auto* name = new QLabel(QString::fromLatin1(glyphName(g)));
    name->setFixedWidth(70);
    row->addWidget(name);
    grid->addWidget(cell, i / 4, i % 4);
  }
  return sheet;
}

// The glyphs large, to check the outlines and the gloss.
QWidget* glyphLarge() {
  auto* sheet = new QWidget;
  auto* grid = new QGridLayout(sheet);
  const bool dark = false;  // set from the window once shown
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto g = static_cast<GlyphId>(i);
    grid->addWidget(new GlazeGlyph(g, glyphOfModule(QString::number(i)).color, 72, true, dark), i / 8, i % 8);
  }
  return sheet;
}

// The views are built before they join the themed window: take its brightness once shown.
void followBrightness(QWidget* view) {
  const bool dark = design::DQ::read(view).dark;
  for (auto* glaze : view->findChildren<GlazeView*>()) glaze->setDark(dark);
  for (auto* label : view->findChildren<QLabel*>()) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, dark ? QColor(0xE8, 0xE6, 0xE0) : QColor(0x2A, 0x2A, 0x28));
    label->setPalette(pal);
  }
}

}  // namespace

QList<Entry> entriesBall() {
  QList<Entry> list;
  list.append({QStringLiteral("glaze-glyphs-all"), QSize(1060, 560), glyphSheet, followBrightness});
  list.append({QStringLiteral("glaze-glyphs-large"), QSize(760, 520), glyphLarge, followBrightness});
  return list;
}

}  // namespace halvo::gallery
