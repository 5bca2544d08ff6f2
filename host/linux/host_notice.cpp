#include "host/linux/host_notice.h"

#include <QPainter>
#include <QVBoxLayout>

namespace halvo::host {

namespace {
constexpr int kWidth = 320;
constexpr int kGap = 12;
}  // namespace

HostNotice::HostNotice(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("hostNotice"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 14, 18, 16);
  column->setSpacing(6);
  title_ = new QLabel(this);
  body_ = new QLabel(this);
  for (QLabel* label : {title_, body_}) {
    // The texts come from the app and may quote a system's error: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    column->addWidget(label);
  }
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.1);
  title_->setFont(bold);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0x2B, 0x2A, 0x28));
  setPalette(p);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kShownMs);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void HostNotice::present(const QString& title, const QString& body, const QRect& near, const QRect& area) {
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  body_->setText(body);
  body_->setVisible(!body.isEmpty());
  adjustSize();
  const QSize size(kWidth, heightForWidth(kWidth) > 0 ? heightForWidth(kWidth) : sizeHint().height());
  // Inside a window wide and tall enough for it (bottom centre, as a toast), else just below
  // it, or above it when the screen ends first.
  QPoint at;
  if (!near.isValid()) {
    // No window on the screen: where the system's balloons stand.
    at = area.isValid() ? area.bottomRight() - QPoint(size.width() + kGap, size.height() + kGap) : QPoint();
  } else if (near.width() >= size.width() + 2 * kGap && near.height() >= 3 * size.height()) {
    at = QPoint(near.center().x() - size.width() / 2, near.bottom() - size.height() - 4 * kGap);
  } else {
    at = QPoint(near.center().x() - size.width() / 2, near.bottom() + kGap);
    if (area.isValid() && at.y() + size.height() > area.bottom()) at.setY(near.top() - kGap - size.height());
  }
  if (area.isValid()) {
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width())));
    at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height())));
  }
  setGeometry(QRect(at, size));
  show();
  raise();
  hideTimer_.start();
}

void HostNotice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xC9, 0xA0, 0x63), 1));
  p.setBrush(QColor(0xFB, 0xF7, 0xEF));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void HostNotice::mousePressEvent(QMouseEvent*) {
  hideTimer_.stop();
  hide();
}

}  // namespace halvo::host
