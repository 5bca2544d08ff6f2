// The app module's line icons, drawn rather than taken from an icon font: ModuleGlyph shows
// one glyph chosen by a short text id in a colour and size; KnotMark is the small gold "R"
// with a knot of the letter home page.
#pragma once

#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>

namespace halvo::design {

struct GlyphPainter {
  QString id;
  QColor colour;

  // The stroke width on a canvas `width` wide: 0.075 of it, never under 1.4 px.
  static double strokeWidthFor(double width);
  // Whether `id` has a drawing of its own (exact spelling); others draw four squares.
  static bool known(const QString& id);
  // Draws on a canvas of `size`, at the canvas width, from its top-left corner.
  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const GlyphPainter& old) const { return id != old.id || colour != old.colour; }
};

class ModuleGlyph : public QWidget {
  Q_OBJECT
public:
  ModuleGlyph(const QString& id, const QColor& colour, double size, QWidget* parent = nullptr);

  void setGlyph(const QString& id, const QColor& colour);
  const GlyphPainter& painter() const { return painter_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  GlyphPainter painter_;
};

struct KnotPainter {
  static constexpr double kUnits = 120;
  void paint(QPainter& p, const QSizeF& size) const;
};

class KnotMark : public QWidget {
  Q_OBJECT
public:
  static constexpr int kSize = 15;
  static constexpr double kOpacity = 0.85;
  explicit KnotMark(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace halvo::design
