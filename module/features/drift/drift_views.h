// The drift pages' own views: the square's top tabs (MainTab) and filter chips
// (DriftFilterChip, also the opinion order of the bottle page), the card of one bottle in a list
// (BottleCard), and the pieces of the bottle page (an option with its result bar, an opinion with
// its like control, a small tag). Each takes its values and its tap from the page and keeps no
// state of its own; the theme colour is read when painting, so a theme change shows at once.
#pragma once

#include <QColor>

#include "features/drift/drift_records.h"
#include "widgets/common_views.h"
#include "widgets/tipcase_views.h"

namespace halvo::drift {

// The caption grey of the drift views, and the red of a liked heart and of the delete entry.
inline const QColor kGrey{0x9E, 0x9E, 0x9E};
inline const QColor kRed{0xE5, 0x73, 0x73};
inline const QColor kAiPurple{0x9C, 0x27, 0xB0};

// A caption in the drift grey, as dark (or light) as the palette's grounds need it to read.
design::PaperText* grey(const QString& text, double size, bool wrap = false);

// A pill with a label and a tap; the look is the subclass's.
class PillTab : public tipcase::Tappable {
  Q_OBJECT
public:
  PillTab(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  QString label() const { return label_; }
  bool selected() const { return selected_; }
  QSize sizeHint() const override;

protected:
  struct Look {
    double radius;
    double textSize;
    QMargins padding;
  };
  virtual Look look() const = 0;
  virtual void colours(QColor& fill, QColor& border, QColor& text) const = 0;
  void paintEvent(QPaintEvent* event) override;

  QString label_;
  bool selected_;
};

// One of the square's two top tabs: filled with the theme colour when selected.
class MainTab : public PillTab {
  Q_OBJECT
public:
  static constexpr double kRadius = 18;
  using PillTab::PillTab;

protected:
  Look look() const override { return {kRadius, 13, QMargins(20, 7, 20, 7)}; }
  void colours(QColor& fill, QColor& border, QColor& text) const override;
};

// A filter pill: the theme colour at 14 % behind a theme-coloured label when selected.
class DriftFilterChip : public PillTab {
  Q_OBJECT
public:
  static constexpr double kRadius = 14;
  using PillTab::PillTab;

protected:
  Look look() const override { return {kRadius, 12, QMargins(12, 5, 12, 5)}; }
  void colours(QColor& fill, QColor& border, QColor& text) const override;
};

// A small label on a tinted pill (the category, "AI", the option an opinion chose). Without a
// colour it takes the theme colour.
class SmallTag : public QWidget {
  Q_OBJECT
public:
  SmallTag(const QString& text, std::optional<QColor> colour, double textSize = 11, bool neutral = false,
           QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  std::optional<QColor> colour_;
  double size_;
  bool neutral_;
};

// One bottle in a list: category, AI mark and status; title; description; the first three
// options with their votes; author, votes, opinions and the time text.
class BottleCard : public AppCard {
  Q_OBJECT
public:
  static constexpr int kShownOptions = 3;
  BottleCard(const DriftBottle& bottle, const QDateTime& now, std::function<void()> onTap,
             QWidget* parent = nullptr);
  QString bottleId() const { return bottleId_; }

private:
  QString bottleId_;
};

// One option on the bottle page: its text and votes, the result bar and the percent; tappable
// only while `onTap` is set.
class OptionResultCard : public AppCard {
  Q_OBJECT
public:
  OptionResultCard(const DriftOption& option, std::function<void()> onTap, QWidget* parent = nullptr);
  bool tappable() const { return tappable_; }

private:
  bool tappable_;
};

// The heart and the count of an opinion's likes.
class LikeControl : public tipcase::Tappable {
  Q_OBJECT
public:
  LikeControl(bool liked, int count, std::function<void()> onTap, QWidget* parent = nullptr);
  bool liked() const { return liked_; }
  int count() const { return count_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool liked_;
  int count_;
};

// One opinion: the option it chose, the text, the author and the like control.
class OpinionCard : public AppCard {
  Q_OBJECT
public:
  OpinionCard(const DriftOpinion& opinion, std::function<void()> onLike, QWidget* parent = nullptr);
  LikeControl* likeControl() const { return like_; }

private:
  LikeControl* like_ = nullptr;
};

// A text button in the theme colour ("加载更多", "添加选项", "AI 生成"): an optional leading mark,
// dimmed and inert while disabled.
class TextButton : public tipcase::Tappable {
  Q_OBJECT
public:
  TextButton(const QString& label, std::function<void()> onTap, const QString& mark = QString(),
             QWidget* parent = nullptr);
  void setButtonEnabled(bool enabled);
  bool buttonEnabled() const { return enabled_; }
  QString label() const { return label_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  QString mark_;
  bool enabled_ = true;
};

// The round "+" that floats over the square's list.
class FloatingAddButton : public tipcase::Tappable {
  Q_OBJECT
public:
  static constexpr int kSize = 56;
  explicit FloatingAddButton(std::function<void()> onTap, QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A row that scrolls sideways without a bar: the mouse wheel moves it left and right.
class SideScrollRow : public QWidget {
  Q_OBJECT
public:
  SideScrollRow(QWidget* content, int height, QWidget* parent = nullptr);
  QScrollArea* area() const { return area_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QScrollArea* area_;
};

// The bar of an option's result: `fraction` (0..1) filled in the theme colour on the divider.
class ResultBar : public QWidget {
  Q_OBJECT
public:
  static constexpr double kHeight = 8;
  explicit ResultBar(double fraction, QWidget* parent = nullptr);
  double fraction() const { return fraction_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double fraction_;
};

}  // namespace halvo::drift
