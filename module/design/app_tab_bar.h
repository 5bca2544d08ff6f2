// The four-tab bottom bar of the mobile-style main shell: a floating frosted bar with rounded
// ends, one cell per tab (glyph over a short label), the selected cell tinted in its tab's
// colour, and a slow ambient sweep, glows and twinkling motes beneath the cells' labels. It only
// reports taps; the shell keeps the selected index.
#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace halvo::design {

class BackdropBlur;
class LoopController;

struct BarDustPainter {
  double t = 0;
  bool dark = false;
  QColor accent;

  struct Mote {
    double x, y, r;
  };
  static const Mote kMotes[5];
  double opacityOf(int i) const;
  QColor colourOf(int i) const;
  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const BarDustPainter& old) const { return t != old.t || dark != old.dark; }
};

class AppTabBar : public QWidget {
  Q_OBJECT
public:
  static constexpr int kHeight = 64;
  static constexpr int kSideMargin = 14;
  static constexpr int kBottomMargin = 10;
  static constexpr double kRadius = 26;
  static constexpr int kDriftMs = 7600;
  static constexpr int kDriftDelayMs = 240;

  struct Tab {
    QString label;
    QString glyph;
    std::optional<QColor> colour;  // none = the palette's accent
  };
  static const Tab kTabs[4];

  AppTabBar(int index, std::function<void(int)> onTap, QWidget* parent = nullptr);

  void setIndex(int index);
  int index() const { return index_; }
  // The colour of tab i on the current palette.
  QColor tabColour(int i) const;
  QWidget* cell(int i) const { return cells_[i]; }
  QWidget* bar() const { return bar_; }
  // Null until the delayed start, and while the bar is hidden.
  LoopController* drift() const { return drift_; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  friend class TabCell;
  void startDrift();
  int index_;
  std::function<void(int)> onTap_;
  QWidget* bar_;
  QWidget* cells_[4];
  LoopController* drift_ = nullptr;
  QWidget* glaze_ = nullptr;
  bool driftWanted_ = false;  // set once the start delay has passed
};

}  // namespace halvo::design
