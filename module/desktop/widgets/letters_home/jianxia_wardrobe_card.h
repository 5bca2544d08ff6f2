// The letter card of the letters home: one advice letter's title, a shortened message, its life
// dimension and a time text, dressed in that dimension's colour, emblem frame, painted figure
// (PouchPainter) and ornament (OrnamentPainter). It fades and slides in once when first shown and
// lifts under the pointer; a tap calls onOpen. Service texts are shown as plain text.
#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "desktop/widgets/letters_home/jianxia_home_records.h"

namespace halvo::design {
class LiquidHover;
}

namespace halvo::desktop {

// The figure inside the emblem: the body of the dimension's shape, a highlight and its detail.
struct PouchPainter {
  int index = 0;
  QColor color;
  bool dark = false;

  static QPainterPath bodyPath(int index, const QSizeF& size);
  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const PouchPainter& old) const {
    return index != old.index || color != old.color || dark != old.dark;
  }
};

// The dimension's ornament over the card's background.
struct OrnamentPainter {
  int index = 0;
  QColor color;
  bool dark = false;

  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const OrnamentPainter& old) const {
    return index != old.index || color != old.color || dark != old.dark;
  }
};

// Fades a widget in and lets it rise into place: opacity t, drawn `slide` of its height lower at
// t = 0.
class EntranceEffect : public QGraphicsEffect {
  Q_OBJECT
public:
  explicit EntranceEffect(double slide, QObject* parent = nullptr) : QGraphicsEffect(parent), slide_(slide) {}
  void setProgress(double t);
  double progress() const { return t_; }
  QRectF boundingRectFor(const QRectF& rect) const override;

protected:
  void draw(QPainter* painter) override;

private:
  double slide_;
  double t_ = 0;
};

class JianxiaWardrobeCard : public QWidget {
  Q_OBJECT
public:
  static constexpr int kEntranceMs = 380;
  static constexpr double kSlide = 0.035;
  static constexpr double kRadius = 16;

  JianxiaWardrobeCard(WardrobeItem item, std::function<void()> onOpen, int maxLines,
                      QWidget* parent = nullptr);

  const WardrobeItem& item() const { return item_; }
  int maxLines() const { return maxLines_; }
  bool large() const { return maxLines_ > 2; }
  int dimensionIndex() const { return index_; }
  QColor dimensionColor() const { return color_; }
  design::LiquidHover* hover() const { return hover_; }
  QWidget* emblem() const { return emblem_; }
  QWidget* content() const { return content_; }
  QVariantAnimation* entrance() { return &entrance_; }
  // The entrance's eased value (ease-out-cubic), 0..1.
  double fade() const;
  bool titleHasCheck() const;
  // The card's tint at its strongest (its surface's gradient runs from it to nearly clear): the
  // wash its texts are made to read on, over every ground the card can lie on.
  static QColor shellTint(const QColor& colour, bool dark);

protected:
  bool event(QEvent* event) override;

private:
  void build();

  WardrobeItem item_;
  std::function<void()> onOpen_;
  int maxLines_;
  int index_;
  QColor color_;
  QString label_;
  design::LiquidHover* hover_ = nullptr;
  QWidget* emblem_ = nullptr;
  QWidget* content_ = nullptr;
  EntranceEffect* effect_ = nullptr;
  QVariantAnimation entrance_;
  bool started_ = false;
};

}  // namespace halvo::desktop
