// What the desktop's small windows and their dialogs share: the services they read, the card
// colours of the note and quick windows, the line glyphs they draw, and a handful of painted
// controls (chip, glyph button, drag bar, text and filled buttons; the switch is
// in widgets/panel_switch.h).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "desktop/widgets/glyphs/glyph_of_module.h"
#include "widgets/panel_switch.h"

class QDateTime;
class QTimer;
class QLabel;
class QLayout;
class QHBoxLayout;

namespace halvo {

class AppearanceService;
class Clock;
class DesktopBus;
class DesktopCaptureService;
class DesktopContextService;
class DesktopController;
class DesktopScreenService;
class DesktopSettings;
class DesktopTopicService;
class DesktopUpdateService;

namespace desktop {

// The start-up's objects a panel reads; any may be absent and every use tolerates that.
struct PanelServices {
  QPointer<DesktopController> controller;
  QPointer<DesktopSettings> settings;
  QPointer<AppearanceService> appearance;
  QPointer<DesktopBus> bus;
  QPointer<DesktopCaptureService> capture;
  QPointer<DesktopScreenService> screen;
  QPointer<DesktopContextService> context;
  QPointer<DesktopTopicService> topic;
  QPointer<DesktopUpdateService> update;
  Clock* clock = nullptr;  // the system clock when none

  // Each service from the Provider above `widget`.
  static PanelServices fromTree(const QWidget* widget, Clock* clock = nullptr);
  Clock* clockOrSystem() const;
  // The appearance's dark flag and theme colour; without the service, the palette above `view`.
  bool dark(const QWidget* view = nullptr) const;
  QColor accent(const QWidget* view = nullptr) const;
};

// The colours of the note and quick windows' card.
struct PanelLook {
  bool dark = false;
  QColor accent;
  QColor fill, border, text, muted;

  static PanelLook of(bool dark, const QColor& accent);
};

inline const QColor kErrorRed{0xD9, 0x53, 0x4F};
inline const QColor kOkGreen{0x3E, 0x9E, 0x6B};

enum class PanelGlyph {
  Close,
  Chevron,  // points right; turned by the caller
  Pen,
  Window,
  Knob,
  Tray,
  Star,
  Info,
  Clipboard,
  Frame,
  Refresh,
  Hourglass,
  Lock,
  Drag,
  Adjust,
  Check,
  Error,
  Sparkle,
  ThumbDown,
  Bin,
  Image,
  Camera,
  Power,
  Desktop,
  Title,
  Timer,
  Merge,
  Focus,
  EyeOff,
  Explore,
  Search,
  Update,
  Text,
  Full,
  SelectWindow,
  Crop,
  CheckCircle,
  ImageMissing,
};

// The glaze glyph a panel glyph is drawn as, where the glaze family has one (close, chevron, pen,
// window, knob, tray, star, info, clipboard, frame, refresh, hourglass, search, eye-off); the
// others are the panels' own line drawings.
std::optional<GlyphId> glazeGlyphOf(PanelGlyph glyph);

// Draws the glyph into `box`, turned clockwise by `turns` whole turns (0.25 = a quarter turn):
// a glaze mark (active, light) where glazeGlyphOf names one, else the panel's line drawing.
void paintPanelGlyph(QPainter& p, PanelGlyph glyph, const QRectF& box, const QColor& colour,
                     double turns = 0);

// A box of one colour (a section's mark, a dividing line), painted by itself. A widget that fills
// its background from its palette counts as opaque to the toolkit, which then leaves the part
// beneath it out of its parent's paint; inside a dialog drawn through a surface effect that part
// showed what lay behind the dialog instead (the awareness settings' section marks and bottom
// line, in the real program only: a grab draws the whole tree).
class FillBox : public QWidget {
  Q_OBJECT
public:
  FillBox(QColor colour, QSize size, QWidget* parent = nullptr);
  void setColour(QColor colour);
  QColor colour() const { return colour_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colour_;
};

// A glyph alone, at a fixed size.
class GlyphMark : public QWidget {
  Q_OBJECT
public:
  GlyphMark(PanelGlyph glyph, double size, QColor colour, QWidget* parent = nullptr);
  void set(PanelGlyph glyph, QColor colour, double turns = 0);
  PanelGlyph glyph() const { return glyph_; }
  double turns() const { return turns_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  PanelGlyph glyph_;
  QColor colour_;
  double turns_ = 0;
};

// A glyph as a flat button with a tooltip, shown once the pointer has rested kTooltipDelayMs.
class GlyphButton : public QAbstractButton {
  Q_OBJECT
public:
  static constexpr int kTooltipDelayMs = 400;

  GlyphButton(PanelGlyph glyph, double size, QColor colour, const QString& tip, QWidget* parent = nullptr);
  void setGlyph(PanelGlyph glyph, QColor colour, double turns = 0);
  QSize sizeHint() const override;
  // The wait for the tooltip (runs while the pointer rests on the button).
  const QTimer* tooltipTimer() const { return tipTimer_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  QTimer* tipTimer_;
  PanelGlyph glyph_;
  QColor colour_;
  double size_;
  double turns_ = 0;
};

// A rounded chip with a text (and an optional glyph), selected or not.
class PanelChip : public QAbstractButton {
  Q_OBJECT
public:
  struct Look {
    QColor text, selectedText, border, selectedBorder, selectedFill;
    double selectedBorderWidth = 1.2;
    bool boldWhenSelected = true;
    double fontPx = 13;
    double height = 30;
    double radius = 15;
    int changeMs = 0;  // how long the change between the two looks takes; 0: at once
  };
  PanelChip(const QString& text, Look look, QWidget* parent = nullptr);
  void setLook(Look look);
  void setSelected(bool selected);
  bool selected() const { return selected_; }
  // How far the chip shows the selected look, 0..1 (between the two while the change runs).
  double selectedness() const { return shown_; }
  void setGlyph(std::optional<PanelGlyph> glyph);
  QSize sizeHint() const override;

signals:
  void selectednessChanged(double selectedness);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void showSelectedness(double value);

  Look look_;
  bool selected_ = false;
  double shown_ = 0;
  QVariantAnimation* change_ = nullptr;
  std::optional<PanelGlyph> glyph_;
};

// The window's drag handle: a press asks the host to move the window, the release stores the
// place. Children placed in it keep their own clicks.
class DragBar : public QWidget {
  Q_OBJECT
public:
  DragBar(std::function<void()> onDragStart, std::function<void()> onDragEnd, QWidget* parent = nullptr);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::function<void()> start_, end_;
};

// A push button painted by the panel: filled in a colour (white text), outlined, or bare text.
// Busy shows a small spinner instead of the text.
class PanelButton : public QPushButton {
  Q_OBJECT
public:
  enum class Kind { Filled, Outlined, Text };
  PanelButton(const QString& text, Kind kind, QColor colour, QWidget* parent = nullptr);
  // An outlined or text button's label: its colour on the panel's fill in that appearance, moved
  // toward the ink as far as it must to read there.
  static QColor textOnPanel(const QColor& colour, bool dark);
  void setColour(QColor colour);
  void setBusy(bool busy);
  bool busy() const { return busy_; }
  void setFontPx(double px);
  void setGlyph(std::optional<PanelGlyph> glyph);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Kind kind_;
  QColor colour_;
  bool busy_ = false;
  double fontPx_ = 13;
  std::optional<PanelGlyph> glyph_;
  int spin_ = 0;
  QPointer<QObject> spinTimer_;
};

// A small turning ring.
class Spinner : public QWidget {
  Q_OBJECT
public:
  Spinner(double size, QColor colour, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QColor colour_;
  int angle_ = 0;
  int timer_ = 0;
};

// The card of the note and quick windows: the colour key all round, then 6 px in a rounded
// card with a hairline border. Content goes into its layout.
class PanelCard : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMargin = 6;
  static constexpr double kRadius = 16;
  explicit PanelCard(QWidget* parent = nullptr);
  void setLook(const PanelLook& look);
  const PanelLook& look() const { return look_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  PanelLook look_;
};

// A plain-text label in a colour and size, optionally bold, elided to `maxLines` lines (0 = wrap
// freely).
QLabel* panelLabel(const QString& text, QColor colour, double px, bool bold = false, int maxLines = 0,
                   QWidget* parent = nullptr);
void restyleLabel(QLabel* label, QColor colour, double px, bool bold = false);
// The size `label` was last styled at, in logical pixels before the text scale.
double labelPx(const QLabel* label);

// Takes every item out of the layout; widgets are hidden and deleted later.
void clearPanelLayout(QLayout* layout);
// A frameless, see-through scroll area that scrolls only up and down and sizes its page to fit.
QScrollArea* clearScrollArea(QWidget* parent = nullptr);
// The strong frosted panel (radius 24, blur 32) the panels' dialogs sit on.
QWidget* strongGlass(QWidget* body);

// A plain text field (a QLineEdit or a QPlainTextEdit) in the panel's colours: its fill, border and
// size by style sheet, its typed text in the panel's ink and its placeholder in the muted ink. The
// inks are the field's palette: a style sheet's `color` would also set the placeholder, to half of
// itself (the panel's ink at half read at 2.5:1), and has no colour of its own for it. `extra` is
// appended to the style sheet.
void styleField(QWidget* field, const PanelLook& look, double radius = 10, double fontPx = 13,
                const QString& extra = {});

// Whole seconds between `from` and `now` as "刚刚" / "N 分钟前" / "N 小时前" / "N 天前".
QString agoText(const QDateTime& from, const QDateTime& now);

// What the clipboard watch's hint says happens to copied text: with silent settling on it is
// uploaded into the day's diary by itself, else it waits on this machine for the user.
// `brief` is the quick panel's one-line form.
QString clipboardHint(bool silentSettle, bool brief);

}  // namespace desktop
}  // namespace halvo
