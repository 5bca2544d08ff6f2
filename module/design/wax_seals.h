// The wax pieces of the paper kit: a blob of wax (WaxDisk) in one of five shapes, the
// lettered seal of letters and categories (LetterSeal), the pouch stamp used where a card
// has no letter (PouchStamp) and the flat round seal (WaxSeal). Each paints in an s x s box;
// bubbles and rotation reach a little past it, so the widgets keep an overflow margin.
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

namespace halvo::design {

struct WaxBubble {
  double dx, dy, diameter, shade;
};

struct WaxShape {
  double radiusFactor;
  double rotation;  // degrees, clockwise
  QList<WaxBubble> bubbles;

  // Shape i modulo 5; a negative index is the first shape.
  static const WaxShape& at(int index);
};

// Room around the s x s box for what overflows it (bubbles, rotation and the soft shadow,
// which would show a hard edge if the widget cut it), as a fraction of s.
inline constexpr double kWaxOverflow = 0.3;

// Painting into a box of side s centred at `centre`.
void paintWaxDisk(QPainter& p, const QPointF& centre, double s, const QColor& colour, int shape);
void paintLetterSeal(QPainter& p, const QPointF& centre, double s, const QString& letter, double rotation);
void paintPouchStamp(QPainter& p, const QPointF& centre, double s, const QColor& ringColour);
void paintWaxSeal(QPainter& p, const QPointF& centre, double s, const QString& letter, const QColor& colour);

// Base of the seal widgets: sized s plus the overflow margin, painting centred.
class WaxPiece : public QWidget {
  Q_OBJECT
public:
  WaxPiece(double size, QWidget* parent);
  double pieceSize() const { return size_; }
  QSize sizeHint() const override;
  static int outerSide(double size);

protected:
  double size_;
};

class WaxDisk : public WaxPiece {
  Q_OBJECT
public:
  WaxDisk(double size, const QColor& colour, int shape = -1, QWidget* parent = nullptr);
  int shapeIndex() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colour_;
  int shape_;
};

class LetterSeal : public WaxPiece {
  Q_OBJECT
public:
  static constexpr double kPageRotation = -6;
  LetterSeal(const QString& letter, double size, double rotation = kPageRotation, QWidget* parent = nullptr);
  QString shownLetter() const { return letter_.toUpper(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString letter_;
  double rotation_;
};

class PouchStamp : public WaxPiece {
  Q_OBJECT
public:
  PouchStamp(double size, const QColor& ringColour, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor ring_;
};

class WaxSeal : public WaxPiece {
  Q_OBJECT
public:
  WaxSeal(double size, const QString& letter, const QColor& colour, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString letter_;
  QColor colour_;
};

// The pear drawn by empty diary, ledger and to-do views.
class PearMark : public QWidget {
  Q_OBJECT
public:
  static constexpr int kSide = 52;
  explicit PearMark(const QColor& colour, QWidget* parent = nullptr);
  static void paintPear(QPainter& p, const QSizeF& size, const QColor& colour);
  void setColour(const QColor& colour);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colour_;
};

// The gold pouch drawn by the empty letters view.
class PouchMark : public QWidget {
  Q_OBJECT
public:
  static constexpr int kSide = 52;
  explicit PouchMark(QWidget* parent = nullptr);
  static void paintPouch(QPainter& p, const QPointF& centre);

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace halvo::design
