#include "design/paper_scaffold.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "design/app_theme.h"
#include "design/aura_background.h"
#include "design/dq.h"
#include "design/page_title.h"

namespace halvo::design {

PaperScaffold::PaperScaffold(QWidget* body, PaperScaffoldOptions options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), body_(body) {
  if (o_.auraColour) aura_ = new AuraBackground(*o_.auraColour, o_.auraAnimated, this);
  content_ = new QWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new PageTitle(o_.title, o_.subtitle, o_.showBack, o_.actionText, o_.onAction, content_);
  column->addWidget(header_);
  if (o_.scroll) {
    scroll_ = new QScrollArea(content_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* padded = new QWidget();
    padded->setAutoFillBackground(false);
    auto* pl = new QVBoxLayout(padded);
    pl->setContentsMargins(o_.padding);
    pl->setSpacing(0);
    if (body_) pl->addWidget(body_);
    pl->addStretch(1);
    scroll_->setWidget(padded);
    // The page colour and aura show through the scroll view.
    clearScrollBackground(scroll_);
    column->addWidget(scroll_, 1);
  } else if (body_) {
    column->addWidget(body_, 1);
  }
  if (o_.floating) {
    o_.floating->setParent(this);
    o_.floating->raise();
  }
}

void PaperScaffold::resizeEvent(QResizeEvent* e) {
  if (aura_) aura_->setGeometry(rect());
  // A bar across the bottom keeps its band: the header and body end above it, so at no scroll
  // position and no window size does the bar hide a line of the body or take its clicks (the
  // body's end and its scroll bar once lay under the ledger's "记一笔" in a small window).
  int bodyBottom = height();
  if (o_.floating) {
    if (o_.placeFloating) {
      o_.floating->setGeometry(o_.placeFloating(size(), o_.floating));
    } else {
      const int h = std::min(o_.floating->sizeHint().height(), height());
      o_.floating->setGeometry(0, height() - h, width(), h);
      bodyBottom = height() - h;
    }
    o_.floating->raise();
  }
  content_->setGeometry(0, 0, width(), bodyBottom);
  QWidget::resizeEvent(e);
}

void PaperScaffold::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), DQ::of(this).page);
}

}  // namespace halvo::design
