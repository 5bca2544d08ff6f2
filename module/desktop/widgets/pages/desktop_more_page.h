// The "更多" module of the full window: five titled groups of tiles, each opening one of the
// app's secondary pages by route name in the module's own navigator.
#pragma once

#include <QColor>
#include <QList>
#include <QScrollArea>
#include <QString>

#include "desktop/widgets/glyphs/glyph_of_module.h"

namespace halvo::desktop {

struct MoreTile {
  GlyphId glyph;
  unsigned rgb;
  const char* title;
  const char* subtitle;
  const char* route;
};

struct MoreSection {
  const char* title;
  QList<MoreTile> tiles;
};

class DesktopMorePage : public QScrollArea {
  Q_OBJECT
public:
  static constexpr int kTileHeight = 74;
  static constexpr int kGap = 12;
  static constexpr int kSectionGap = 14;

  static const QList<MoreSection>& sections();
  // floor(w / 272), clamped to 1..4.
  static int columnsFor(double width);
  static double tileWidthFor(double width);

  explicit DesktopMorePage(QWidget* parent = nullptr);

  // The tile widgets, in order (for tests and the gallery).
  QList<QWidget*> tiles() const;
  // Pushes a tile's route in the nearest navigator.
  void open(const QString& route);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  void build();
  void relayout();

  QWidget* content_;
  QList<QWidget*> headers_;
  QList<QList<QWidget*>> tiles_;
  bool dark_ = false;
};

}  // namespace halvo::desktop
