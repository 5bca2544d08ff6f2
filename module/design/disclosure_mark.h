// The open/closed mark of a folding section: a small filled triangle pointing right while the
// section is closed and down while it is open, turning between the two. Painted, not typed: the text triangles (▸ ▾) are
// the small forms of the geometric shapes and came out as specks of three pixels in the fonts
// the program draws with.
#pragma once

#include <QPolygonF>
#include <QVariantAnimation>
#include <QWidget>

#include "design/palette.h"

namespace halvo::design {

class DisclosureMark : public QWidget {
  Q_OBJECT
public:
  // `size` is the square the mark takes in the row; the triangle fills about half of it.
  DisclosureMark(bool open, double size, PaletteRole role = PaletteRole::InkSoft, QWidget* parent = nullptr);
  static constexpr int kTurnMs = 220;
  bool open() const { return open_; }
  // Turns the mark to its new state over kTurnMs (ease-out): a quarter turn counter-clockwise
  // from open (pointing down) to closed (pointing right), and back.
  void setOpen(bool open);
  // How far the mark is turned toward closed: 0 open, 1 closed, between while it turns.
  double turn() const { return turn_; }
  // The triangle's corners inside a box of this size, for the painter and for tests.
  static QPolygonF triangle(bool open, double size);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool open_;
  double size_;
  PaletteRole role_;
  double turn_;
  QVariantAnimation turnAnim_;
};

}  // namespace halvo::design
