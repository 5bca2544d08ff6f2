#include "desktop/widgets/pages/page_kit.h"

#include <QMouseEvent>

#include "design/palette.h"

namespace halvo::desktop {

QColor backdropText(const design::DPalette& palette, const QColor& text, const QColor& card) {
  // The pages are see-through (their palette's page may be transparent): the palette's own page is
  // what the backdrop shows under its glow.
  const QColor page = design::DPalette(palette.dark, palette.accent).page;
  QColor glow = palette.accent;
  glow.setAlphaF(palette.dark ? 0.27f : 0.18f);
  QColor out = text;
  for (const QColor& ground : {page, design::over(glow, page), card}) out = design::readableOn(out, ground);
  return out;
}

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
