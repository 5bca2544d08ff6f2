// Small views of the reflection pages: a mark badge, a rounded box, a pill chip and a row of chips
// that wraps.
#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace halvo::reflection {

// A rounded square: a short mark in `colour` on the colour at 14 %, or, without a mark, filled
// with the colour.
class Badge : public QWidget {
  Q_OBJECT
public:
  Badge(const QString& mark, const QColor& colour, int size, QWidget* parent = nullptr);
  QString mark() const { return mark_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString mark_;
  QColor colour_;
};

// A rounded box around one view: filled with `fill`, or with the palette's card colour and a
// 1 px border in the palette's border colour when there is no fill.
class RoundedBox : public QWidget {
  Q_OBJECT
public:
  RoundedBox(QWidget* child, std::optional<QColor> fill, double radius, QMargins padding,
             QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::optional<QColor> fill_;
  double radius_;
};

// A pill of text in `colour` on the colour at 10 %.
class Chip : public QWidget {
  Q_OBJECT
public:
  Chip(const QString& text, const QColor& colour, QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  QColor colour_;
};

// Views laid left to right, wrapping onto further lines.
class ChipFlow : public QWidget {
  Q_OBJECT
public:
  explicit ChipFlow(const QList<QWidget*>& chips, int gap = 8, QWidget* parent = nullptr);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  int place(int width, bool move) const;
  QList<QWidget*> chips_;
  int gap_;
};

}  // namespace halvo::reflection
