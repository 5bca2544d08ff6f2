// Small marks of the paper kit: the red count pill (CountBadge), the tinted chip (GlazeChip)
// and the stacked progress tubes (TubeBar).
#pragma once

#include <QColor>
#include <QWidget>

#include "design/palette.h"

namespace halvo::design {

class CountBadge : public QWidget {
  Q_OBJECT
public:
  static constexpr double kHeight = 16;
  static constexpr double kPadding = 4;

  explicit CountBadge(int count, QWidget* parent = nullptr);
  void setCount(int count);
  int count() const { return count_; }
  // What the pill shows; empty below 1 (the badge is then an empty box of size zero).
  static QString textOf(int count);
  // The pill's colour under its white count.
  static QColor fill();
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int count_;
};

class GlazeChip : public QWidget {
  Q_OBJECT
public:
  GlazeChip(const QString& text, const QColor& colour, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The pixel size the text is drawn at: 11, or 16 for a chip of emoji alone (a colour emoji
  // fills less of its box than a letter does, and read tiny beside 11-px text).
  double textSize() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  QColor colour_;
};

class TubeBar : public QWidget {
  Q_OBJECT
public:
  TubeBar(double percent, double height, const QColor& colour = kit::violet, QWidget* parent = nullptr);
  void setPercent(double percent);
  QList<Tube> tubes() const { return buildTubes(colour_, percent_); }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double percent_;
  double height_;
  QColor colour_;
};

}  // namespace halvo::design
