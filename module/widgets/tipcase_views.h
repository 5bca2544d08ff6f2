// Small views the letter pages share: a tappable area, a rounded panel in the card colour, the
// top bar's icon buttons, the tab chip and a pill button.
#pragma once

#include <QColor>
#include <QWidget>

#include "design/palette.h"
#include "design/ui_scale.h"

#include <functional>
#include <optional>

class QScrollArea;

namespace halvo {
class Api;
namespace design {
class PaperText;
}
}  // namespace halvo

namespace halvo::tipcase {

// The service and the user number of the session that holds `w` (none when signed out or when
// no session is provided).
Api* apiOf(const QWidget* w);
QString moruIdOf(const QWidget* w);

// Plain text in a style, coloured by a palette field when one is given, wrapping by default.
design::PaperText* plainText(const QString& text, const design::TextStyle& style,
                             std::optional<design::PaletteRole> role = design::PaletteRole::Ink,
                             bool wrap = true);
// Plain text in the style's colour taken as a tone (a kit colour, a view's own, a money red or
// green): the palette's readable form of it when painting (PaperText::setTone).
design::PaperText* tonedText(const QString& text, const design::TextStyle& style, bool wrap = true);
// A row and a column of views without margins; a null entry in a row is a stretch.
QWidget* hRow(const QList<QWidget*>& items, int spacing = 8);
QWidget* vColumn(const QList<QWidget*>& items, int spacing = 8);

// A letter page: built again when it first shows (in its window, with its palette) and when the
// palette changes; firstShown() starts its work after the first frame.
class LetterPage : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;
  virtual void refresh() = 0;

protected:
  virtual void firstShown() = 0;
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  bool started_ = false;
};

// A scroll area that shows what lies behind it (no frame, no background of its own).
QScrollArea* clearScrollArea(QWidget* content = nullptr);

// Runs `onTap` when a press and release land inside it.
class Tappable : public QWidget {
  Q_OBJECT
public:
  explicit Tappable(std::function<void()> onTap, QWidget* parent = nullptr);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::function<void()> onTap_;
  bool pressed_ = false;
};

// A rounded panel filled with a colour (the palette's card colour when none).
class Panel : public Tappable {
  Q_OBJECT
public:
  explicit Panel(double radius = 14, std::optional<QColor> fill = {}, QWidget* parent = nullptr);
  void setFill(std::optional<QColor> fill);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double radius_;
  std::optional<QColor> fill_;
};

enum class IconKind { HeartOutline, HeartFilled, Bubble, ListPlus, Close };

class IconButton : public Tappable {
  Q_OBJECT
public:
  static constexpr int kSize = 34;
  IconButton(IconKind kind, std::function<void()> onTap, QWidget* parent = nullptr);
  void setKind(IconKind kind);
  IconKind kind() const { return kind_; }
  void setButtonEnabled(bool enabled);
  QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  IconKind kind_;
};

// An equal share of a row: filled with the theme colour when selected, outlined otherwise.
class TabChip : public Tappable {
  Q_OBJECT
public:
  TabChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(90, 36); }
  bool selected() const { return selected_; }
  QString label() const { return label_; }
  // White drawn on a filled chip (a selected tab on the theme colour, a chosen letter on the gold,
  // a layer's number badge): white where it reads there, else moved toward black just far enough.
  static QColor selectedLabel(const QColor& fill);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  bool selected_;
};

// A rounded pill with a label; filled with `fill`, or outlined in `ink` when `fill` is clear.
class Pill : public Tappable {
  Q_OBJECT
public:
  Pill(const QString& label, const QColor& fill, const QColor& ink, std::function<void()> onTap,
       double height = 34, QWidget* parent = nullptr);
  void setColours(const QColor& fill, const QColor& ink);
  QString label() const { return label_; }
  QColor ink() const { return ink_; }
  QSize sizeHint() const override;
  // The label's colour as drawn: `ink` where it reads at `ratio` on the pill's fill over every
  // ground text lies on in `palette` (textGrounds), else moved toward white or black just far
  // enough that it does. An outlined pill keeps `ink` for its outline.
  static QColor labelInk(const design::DPalette& palette, const QColor& fill, const QColor& ink, double ratio = 4.5);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  QColor fill_;
  QColor ink_;
  double height_;
};

}  // namespace halvo::tipcase
