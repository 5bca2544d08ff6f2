// The small marks of the letters home: refresh, bottle, bolt, star, knob, quill, sensor and
// eyeOff, drawn as plain line emblems in a colour, outlined or (active) filled. The desktop's
// glaze glyph family is to draw these; homeMark() is the one place that switches to it.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace halvo::desktop {

class HomeMark : public QWidget {
  Q_OBJECT
public:
  HomeMark(const QString& glyph, const QColor& colour, double size, bool active, QWidget* parent = nullptr);
  QString glyph() const { return glyph_; }
  bool active() const { return active_; }
  QSize sizeHint() const override;

  // Draws `glyph` into a square canvas of side `size` at the origin.
  static void paintGlyph(QPainter& p, const QString& glyph, const QColor& colour, double size, bool active);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString glyph_;
  QColor colour_;
  double size_;
  bool active_;
};

HomeMark* homeMark(const QString& glyph, const QColor& colour, double size, bool active = false,
                   QWidget* parent = nullptr);

}  // namespace halvo::desktop
