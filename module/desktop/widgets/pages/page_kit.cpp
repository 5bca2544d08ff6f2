#include "desktop/widgets/pages/page_kit.h"

#include <QMouseEvent>

namespace halvo::desktop {

void setUpSeeThroughScroll(QScrollArea* area, QWidget* content) {
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette clear = area->palette();
  clear.setColor(QPalette::Window, Qt::transparent);
  clear.setColor(QPalette::Base, Qt::transparent);
  for (QWidget* w : {static_cast<QWidget*>(area), area->viewport(), content}) {
    w->setAutoFillBackground(false);
    w->setPalette(clear);
  }
  area->setWidget(content);
  content->setAutoFillBackground(false);
}

TapCard::TapCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
}

void TapCard::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  update();
}

void TapCard::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  update();
}

void TapCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

}  // namespace halvo::desktop
