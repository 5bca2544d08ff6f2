// The glaze glyphs: small vector marks drawn in a 100 x 100 design box and painted like glazed
// ceramic (gradient, gloss, an inner detail and a rim). GlazeGlyph sets the mark on a glazed
// rounded-square plate (module icons); GlazeMark draws it alone (inline marks on buttons, chips
// and headers).
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <optional>

#include "desktop/widgets/glyphs/glyph_of_module.h"

class QPainter;

namespace halvo::desktop {

// Component-wise (alpha included) toward opaque white / black by t.
QColor glazeUp(const QColor& c, double t);
QColor glazeDown(const QColor& c, double t);

struct GlazePainter {
  GlyphId glyph = GlyphId::grid;
  QColor color;
  bool active = true;
  bool plate = false;
  bool dark = false;

  // The mark's own side on a view `w` wide (0.66 w stroked, 0.62 w filled) and its pad.
  static double sideFor(GlyphId glyph, double w);
  static double padFor(GlyphId glyph, double w) { return (w - sideFor(glyph, w)) / 2; }
  // The colour the mark is drawn from: its own when active, else greyed 52 % toward the
  // theme's neutral (#9AA0A0 dark, #8C8C86 light).
  QColor baseColor() const;
  // Outline and inner detail in design-box units (y down).
  static QPainterPath pathOf(GlyphId glyph);
  static std::optional<QPainterPath> inkOf(GlyphId glyph);

  void paint(QPainter& p, double w) const;
  void paintPlate(QPainter& p, double w) const;
  bool shouldRepaint(const GlazePainter& old) const {
    return !(old.glyph == glyph && old.color == color && old.active == active && old.plate == plate &&
             old.dark == dark);
  }
};

// A square `size` x `size` view painted by one GlazePainter.
class GlazeView : public QWidget {
  Q_OBJECT
public:
  GlazeView(GlyphId glyph, const QColor& color, double size, bool active, bool dark, bool plate,
            QWidget* parent = nullptr);

  const GlazePainter& painter() const { return painter_; }
  void setGlyph(GlyphId glyph, const QColor& color);
  void setActive(bool active);
  void setDark(bool dark);
  // The number of repaints asked for so far (each input change that matters asks once).
  int repaintRequests() const { return repaints_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void replace(const GlazePainter& next);

  GlazePainter painter_;
  int repaints_ = 0;
};

// The mark on its glazed plate.
class GlazeGlyph : public GlazeView {
  Q_OBJECT
public:
  GlazeGlyph(GlyphId glyph, const QColor& color, double size, bool active, bool dark,
             QWidget* parent = nullptr)
      : GlazeView(glyph, color, size, active, dark, true, parent) {}
};

// The mark alone.
class GlazeMark : public GlazeView {
  Q_OBJECT
public:
  GlazeMark(GlyphId glyph, const QColor& color, double size, bool active, bool dark,
            QWidget* parent = nullptr)
      : GlazeView(glyph, color, size, active, dark, false, parent) {}
};

// A picture of one glyph (for icons of buttons and menus): `size` logical pixels at `dpr`.
QPixmap glazePixmap(const GlazePainter& painter, int size, qreal dpr = 1.0);

}  // namespace halvo::desktop
