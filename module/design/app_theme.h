// The application theme built from an appearance record: the colour scheme and the looks of
// the toolkit's own controls (scroll bars, tooltips, snack bars, text fields, app bars) plus
// the brightness and primary colour that the glass and common views read. A ThemeScope hands
// the current theme down the widget tree, as DQ does for the palette.
#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <optional>

#include "design/appearance_service.h"
#include "design/box_shadow.h"

namespace halvo {

struct AppTheme {
  // Sizes and timings of the toolkit controls' looks.
  static constexpr double kScrollThickness = 6;
  static constexpr double kScrollThumbRadius = 3;
  static constexpr double kScrollMargin = 2;
  static constexpr double kSnackRadius = 10;
  static constexpr double kTooltipRadius = 10;
  static constexpr int kTooltipWaitMs = 420;
  static constexpr double kAppBarTitleSize = 19;
  // The object name of a thin scroll bar (6 px, a grey thumb that keeps its shade under the
  // pointer, no margin): the theme's style sheet draws it, so it needs no style sheet of its own.
  static constexpr const char* kThinScrollBarName = "thinScrollBar";

  bool dark = false;
  QColor primary;
  QColor secondary;
  QPalette scheme;  // seed-generated, primary and secondary as given
  QColor pageBackground;
  QColor card;
  QColor divider;
  QColor appBarForeground;
  QColor scrollThumb;       // idle
  QColor scrollThumbHover;  // pointer over the bar
  QColor snackBackground;
  QColor snackText;
  QColor snackOutline;
  QColor tooltipBackground;
  QColor tooltipBorder;
  QColor tooltipText;
  design::BoxShadows tooltipShadow;
  QColor hint;
  double hintSize = 13;
  double textScale = 1.0;
  QString fontFamily;  // empty = the toolkit's default
  // The scaled default text sizes by style name (bodyMedium, titleLarge, ...).
  QMap<QString, double> textSizes;

  static AppTheme build(const AppearanceSettings& settings, const std::optional<QString>& fontFamily = {});
  // Themes built so far in this process, for the tests.
  static qint64 built();
  // The default text sizes scaled for a font-size step ("small", "medium", "large").
  static QMap<QString, double> textTheme(bool dark, const QString& fontSize);
  static double textScaleOf(const QString& fontSize);

  // The style sheet of the toolkit's own controls under this theme.
  QString styleSheet() const;
  // Installs palette, style sheet and font on a top-level widget and below.
  void applyTo(QWidget* root) const;
};

// Makes `area`, its viewport and its content fill nothing, so that what lies under the area shows
// through: the window, base and button colours of its palette are transparent (what a style
// sheet's "background: transparent" on the area and its content gives), and neither the viewport
// nor the content fills its background, also a content set later. It is done without a style
// sheet of the area's own: under one, every widget put into the area is polished anew with a style
// of the area's own and gets a style change for each sheet above it. The palette reaches only the
// area itself under the theme's style sheet (a style sheet keeps palettes from passing down), so
// the text fields inside keep their own base colour.
void clearScrollBackground(QScrollArea* area);

// Hands a theme to a subtree; views read it with ThemeScope::of.
class ThemeScope : public QObject {
  Q_OBJECT
public:
  ThemeScope(const AppTheme& theme, QWidget* host);
  const AppTheme& theme() const { return theme_; }
  void setTheme(const AppTheme& theme);
  // The theme above w; without one, the light theme of the default appearance.
  static const AppTheme& of(const QWidget* w);
  // Where an overlay opened from w (a sheet, a dialog) goes so that it covers the window and
  // still reads the theme, palette and appearance above w: the widget that holds the nearest
  // scope (in the program the app's view, which fills the engine's window), else w's window.
  static QWidget* overlayHostOf(QWidget* w);

signals:
  void changed();

private:
  AppTheme theme_;
};

}  // namespace halvo
