#include "features/todo/deadline_calendar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "design/dq.h"
#include "design/ui_scale.h"

namespace halvo::todo {

namespace {

QDate firstOfMonth(QDate d) { return QDate(d.year(), d.month(), 1); }

QColor faded(QColor c, double alpha) {
  c.setAlphaF(c.alphaF() * alpha);
  return c;
}

}  // namespace

DeadlineCalendar::DeadlineCalendar(QDate selected, QDate first, QDate last, const QColor& tone, QWidget* parent)
    : QWidget(parent), first_(first), last_(last), tone_(tone) {
  setObjectName(QStringLiteral("deadlineCalendar"));
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumWidth(static_cast<int>(7 * kCell));
  setFixedHeight(static_cast<int>(kBarHeight + kWeekHeight + 6 * kCell + 4));
  selected_ = std::clamp(selected.isValid() ? selected : QDate::currentDate(), first_, last_);
  month_ = firstOfMonth(selected_);
}

void DeadlineCalendar::setSelectedDate(QDate date) {
  if (!date.isValid()) return;
  date = std::clamp(date, first_, last_);
  month_ = firstOfMonth(date);
  if (date != selected_) {
    selected_ = date;
    emit selectedDateChanged(selected_);
  }
  update();
}

void DeadlineCalendar::showMonth(QDate anyDay) {
  const QDate m = firstOfMonth(std::clamp(anyDay, firstOfMonth(first_), last_));
  if (m == month_) return;
  month_ = m;
  update();
}

QString DeadlineCalendar::monthTitle() const {
  return QStringLiteral("%1年%2月").arg(month_.year()).arg(month_.month());
}

bool DeadlineCalendar::canGoBack() const { return month_ > firstOfMonth(first_); }
bool DeadlineCalendar::canGoOn() const { return month_ < firstOfMonth(last_); }

QSize DeadlineCalendar::sizeHint() const {
  return {static_cast<int>(7 * kCell + 16), static_cast<int>(kBarHeight + kWeekHeight + 6 * kCell + 4)};
}

double DeadlineCalendar::gridLeft() const { return (width() - 7 * kCell) / 2.0; }

QRectF DeadlineCalendar::previousRect() const { return {gridLeft(), 4, 28, 28}; }

QRectF DeadlineCalendar::nextRect() const { return {gridLeft() + 7 * kCell - 28, 4, 28, 28}; }

QRectF DeadlineCalendar::dayRect(QDate day) const {
  if (!day.isValid() || firstOfMonth(day) != month_) return {};
  const int lead = month_.dayOfWeek() - 1;  // Monday first
  const int index = lead + day.day() - 1;
  return {gridLeft() + (index % 7) * kCell, kBarHeight + kWeekHeight + (index / 7) * kCell, kCell, kCell};
}

void DeadlineCalendar::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  // The month bar: the title between two round arrows, faint where the range ends.
  QFont titleFont = design::ts(QColor(), 14, 700).font();
  p.setFont(titleFont);
  p.setPen(pal.inkStrong);
  p.drawText(QRectF(gridLeft(), 0, 7 * kCell, kBarHeight), Qt::AlignCenter, monthTitle());
  auto arrow = [&](const QRectF& r, bool back, bool enabled) {
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? faded(tone_, 0.12) : faded(pal.sunken, 0.6));
    p.drawEllipse(r);
    const QPointF c = r.center();
    const double s = back ? 1 : -1;
    QPainterPath chevron;
    chevron.moveTo(c + QPointF(3 * s, -5));
    chevron.lineTo(c + QPointF(-2 * s, 0));
    chevron.lineTo(c + QPointF(3 * s, 5));
    p.setPen(QPen(enabled ? tone_ : faded(pal.inkFaint, 0.5), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
  };
  arrow(previousRect(), true, canGoBack());
  arrow(nextRect(), false, canGoOn());

  // Weekdays from Monday.
  p.setFont(design::ts(QColor(), 11, 500).font());
  p.setPen(pal.inkFaint);
  static const char* const kWeek[] = {"一", "二", "三", "四", "五", "六", "日"};
  for (int i = 0; i < 7; ++i)
    p.drawText(QRectF(gridLeft() + i * kCell, kBarHeight, kCell, kWeekHeight), Qt::AlignCenter,
               QString::fromUtf8(kWeek[i]));

  // The days of the month.
  const QDate today = QDate::currentDate();
  const QFont dayFont = design::ts(QColor(), 12.5, 500).font();
  const QFont chosenFont = design::ts(QColor(), 12.5, 700).font();
  for (QDate d = month_; d.month() == month_.month(); d = d.addDays(1)) {
    const QRectF cell = dayRect(d);
    const QRectF dot = QRectF(0, 0, kCell - 6, kCell - 6).translated(cell.center() - QPointF((kCell - 6) / 2, (kCell - 6) / 2));
    const bool allowed = d >= first_ && d <= last_;
    if (d == selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(tone_);
      p.drawEllipse(dot);
      p.setFont(chosenFont);
      p.setPen(Qt::white);
    } else {
      if (d == today) {
        p.setPen(QPen(faded(tone_, 0.7), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot.adjusted(0.6, 0.6, -0.6, -0.6));
      }
      p.setFont(dayFont);
      p.setPen(allowed ? (d.dayOfWeek() >= 6 ? pal.inkSoft : pal.ink) : faded(pal.inkFaint, 0.45));
    }
    p.drawText(cell, Qt::AlignCenter, QString::number(d.day()));
  }
}

void DeadlineCalendar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  if (previousRect().contains(at)) {
    if (canGoBack()) showMonth(month_.addMonths(-1));
    return;
  }
  if (nextRect().contains(at)) {
    if (canGoOn()) showMonth(month_.addMonths(1));
    return;
  }
  for (QDate d = month_; d.month() == month_.month(); d = d.addDays(1)) {
    if (!dayRect(d).contains(at)) continue;
    if (d >= first_ && d <= last_) setSelectedDate(d);
    return;
  }
}

void DeadlineCalendar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      setSelectedDate(selected_.addDays(-1));
      break;
    case Qt::Key_Right:
      setSelectedDate(selected_.addDays(1));
      break;
    case Qt::Key_Up:
      setSelectedDate(selected_.addDays(-7));
      break;
    case Qt::Key_Down:
      setSelectedDate(selected_.addDays(7));
      break;
    case Qt::Key_PageUp:
      setSelectedDate(selected_.addMonths(-1));
      break;
    case Qt::Key_PageDown:
      setSelectedDate(selected_.addMonths(1));
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace halvo::todo
