// The month view of the deadline picker: one painted widget in the design palette (the month
// bar with its arrows, the weekday row from Monday and the day grid), days outside the allowed
// range shown faint and not chosen.
#pragma once

#include <QColor>
#include <QDate>
#include <QRectF>
#include <QWidget>

namespace halvo::todo {

class DeadlineCalendar : public QWidget {
  Q_OBJECT
public:
  DeadlineCalendar(QDate selected, QDate first, QDate last, const QColor& tone, QWidget* parent = nullptr);

  QDate selectedDate() const { return selected_; }
  void setSelectedDate(QDate date);
  // The first day of the month on show.
  QDate shownMonth() const { return month_; }
  void showMonth(QDate anyDay);
  QString monthTitle() const;

  // Where things are drawn, for the pointer and for tests.
  QRectF previousRect() const;
  QRectF nextRect() const;
  // Empty when the day is not in the month on show.
  QRectF dayRect(QDate day) const;

  QSize sizeHint() const override;

signals:
  void selectedDateChanged(QDate date);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  static constexpr double kBarHeight = 36;
  static constexpr double kWeekHeight = 24;
  static constexpr double kCell = 34;
  double gridLeft() const;
  bool canGoBack() const;
  bool canGoOn() const;

  QDate selected_, first_, last_, month_;
  QColor tone_;
};

}  // namespace halvo::todo
