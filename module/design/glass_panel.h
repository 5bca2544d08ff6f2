// The frosted glass look: its colours (GlassPalette), the translucent panel over a blurred
// backdrop (GlassPanel) and the palette-coloured glass card (GlassCard).
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QMargins>
#include <QWidget>

#include <optional>

#include "design/box_shadow.h"

namespace halvo::design {

class BackdropBlur;

namespace GlassPalette {
BoxShadows shadow(bool dark);
// Vertical, top to bottom, across `rect`.
QLinearGradient edge(bool dark, const QRectF& rect);
QColor fill(bool dark);
QColor fillStrong(bool dark);
// `tint` at alpha clamp(opacity, 0, 1) composed over `base` (source-over).
QColor tinted(const QColor& base, const QColor& tint, double opacity);
}  // namespace GlassPalette

struct GlassPanelOptions {
  double radius = 22;
  double blur = 28;  // sigma of the backdrop blur; <= 0: none
  std::optional<QMargins> padding;
  std::optional<QMargins> margin;
  std::optional<double> width;
  std::optional<QColor> tint;
  double tintOpacity = 0;
  bool strong = false;
  // The first frame's backdrop from the ambient background alone, the whole one right after
  // (BackdropBlur::setQuickFirstPicture): for a panel straight over the ambient background.
  bool quickFirstBackdrop = false;
};

class GlassPanel : public QWidget {
  Q_OBJECT
public:
  explicit GlassPanel(QWidget* child, const GlassPanelOptions& options = {}, QWidget* parent = nullptr);

  const GlassPanelOptions& options() const { return options_; }
  QWidget* child() const { return child_; }
  QColor fillColour() const;
  double innerRadius() const;
  bool hasBackdropBlur() const { return options_.blur > 0; }
  BackdropBlur* backdrop() const { return backdrop_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  bool dark() const;
  QWidget* child_;
  GlassPanelOptions options_;
  BackdropBlur* backdrop_;
};

class GlassCard : public QWidget {
  Q_OBJECT
public:
  static constexpr double kBorderWidth = 1;

  GlassCard(QWidget* child, double radius = 20, double padding = 16, double blur = 18,
            std::optional<QMargins> paddingInsets = {}, QWidget* parent = nullptr);

  QColor borderColour() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double radius_;
  double blur_;
  BackdropBlur* backdrop_;
};

}  // namespace halvo::design
