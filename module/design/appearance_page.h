// The page where the user picks the theme colour, recolours the wax seals letter by letter and
// chooses light, dark or automatic mode. Every choice takes effect at once: theme colour and
// mode go through the AppearanceService (stored as "diary_appearance"); wax colours go into
// the user wax colours and are stored under "wax_color_map", which loadStoredWaxColors reads
// back at start-up.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace halvo {
class AppearanceService;
class StorageService;
}  // namespace halvo

namespace halvo::design {

class PaperScaffold;
class DPalette;

struct ThemePreset {
  QString id;
  QString name;
  QString hex;
};

// A click target with a painted face; the page's presets, chips, pills and swatches.
class Tappable : public QWidget {
  Q_OBJECT
public:
  Tappable(std::function<void(QPainter&, Tappable*)> paint, std::function<void()> onTap, QSize size,
           QWidget* parent = nullptr);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
  QSize sizeHint() const override { return size_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::function<void(QPainter&, Tappable*)> paint_;
  std::function<void()> onTap_;
  QSize size_;
  bool pressed_ = false;
};

// Children in rows that wrap at the width, each by a box of its own with an overflow that
// may reach past the box (a seal's shadow and bubbles).
class FlowBox : public QWidget {
  Q_OBJECT
public:
  FlowBox(double spacing, double runSpacing, QWidget* parent = nullptr);
  void add(QWidget* w, QSizeF box, double overflow = 0);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width())); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QList<QRectF> place(double width) const;
  struct Item {
    QWidget* w;
    QSizeF box;
    double overflow;
  };
  QList<Item> items_;
  double spacing_, runSpacing_;
};

class AppearancePage : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kWaxStoreKey = "wax_color_map";
  static const QList<ThemePreset>& presets();
  static const QList<QColor>& waxSwatches();

  explicit AppearancePage(QWidget* parent = nullptr);

  int waxEpoch() const { return waxEpoch_; }
  // A mode chip ("auto", "light", "dark").
  QWidget* modeChip(const QString& mode, const QString& label);
  // A mode chip's label: the chosen one's on the theme colour it is filled with.
  static QColor modeChipInk(const DPalette& palette, bool selected);
  // Opens the wax sheet of one letter over the window.
  QWidget* pickWax(const QString& letter);
  void persistWax();
  // Rebuilds every seal on the page after a wax colour change.
  void raiseWaxEpoch();

  // Views by what they stand for, for the tests and the gallery.
  QWidget* presetView(const QString& id) const;
  QWidget* modeChipView(const QString& mode) const;
  QWidget* sealView(const QString& letter) const;
  QWidget* resetAllView() const { return resetAll_; }
  QWidget* sheet() const { return sheet_; }
  PaperScaffold* scaffold() const { return scaffold_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void rebuild();
  AppearanceService* service() const;

  PaperScaffold* scaffold_ = nullptr;
  QWidget* column_ = nullptr;
  QPointer<AppearanceService> connected_;
  QPointer<QWidget> sheet_;
  QPointer<QWidget> resetAll_;
  int waxEpoch_ = 0;
};

// Puts the wax colours stored by the appearance page back into effect; call once at start-up,
// before the first seal is drawn. Missing or unreadable data leaves the built-in colours.
void loadStoredWaxColors(const StorageService* storage);

}  // namespace halvo::design
