// Frosted glass needs what lies below a widget, blurred. BackdropBlur renders the widget's
// ancestors (their own painting) and the siblings stacked beneath it into an image, blurs
// it and keeps it until the backdrop changes: the widget or an ancestor moves or resizes,
// the palette changes, or someone calls invalidate()/invalidateAll().
#pragma once

#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace halvo::design {

class BackdropBlur : public QObject {
  Q_OBJECT
public:
  explicit BackdropBlur(QWidget* owner);
  ~BackdropBlur() override;

  // Paints the blurred backdrop of the owner's `area` (owner coordinates), clipped to `clip`.
  void paint(QPainter& p, const QRectF& area, const QPainterPath& clip, double sigma);
  void invalidate();
  // For a backdrop that changed in a way no geometry event shows (a page swapped its content).
  static void invalidateAll();
  bool isCached() const;
  int grabCount() const { return grabs_; }
  // Lets the owner's first picture on a window being shown come from the ambient background
  // alone (its kept picture, drawn at the blur's reduced size), and the whole backdrop with
  // everything stacked beneath the owner right after that frame. For a panel that lies
  // straight over the ambient background, whose ancestors up to it paint nothing of their own:
  // the full picture renders every widget beside it through its effects, which would hold up
  // the window's first frame.
  void setQuickFirstPicture(bool quick) { quickFirst_ = quick; }
  // Pictures made from the ambient background alone (a full one follows each).
  int quickPictures() const { return quickPictures_; }

  // What lies below `owner` within `area` (owner coordinates), unblurred, at `scale` of
  // logical pixels.
  static QImage grabBelow(QWidget* owner, const QRect& area, double scale);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watchAncestors();
  // The quick picture of `area` (owner coordinates) at `scale`, or a null image when the owner
  // has no ambient background beneath it.
  QImage quickBelow(const QRect& area, double scale) const;

  QWidget* owner_;
  QImage cached_;
  QRect cachedArea_;
  double cachedSigma_ = -1;
  int cachedGeneration_ = -1;
  bool grabbing_ = false;
  int grabs_ = 0;
  bool quickFirst_ = false;
  bool provisional_ = false;
  int quickPictures_ = 0;
  QList<QPointer<QWidget>> watched_;
};

}  // namespace halvo::design
