#include "widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace halvo {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), h_(hSpacing), v_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  place(rect, true);
}

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::lineCount(int width) const {
  int lines = 0;
  place(QRect(0, 0, width, 0), false, &lines);
  return lines;
}

int FlowLayout::place(const QRect& rect, bool apply, int* lines) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.marginsRemoved(m);
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  int n = 0;
  for (QLayoutItem* item : items_) {
    if (item->widget() && item->widget()->isHidden()) continue;
    const QSize hint = item->sizeHint();
    const int w = std::min(hint.width(), std::max(1, area.width()));
    if (x > area.x() && x + w > area.right() + 1) {
      x = area.x();
      y += lineHeight + v_;
      lineHeight = 0;
    }
    if (lineHeight == 0 && x == area.x()) ++n;
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(w, hint.height())));
    x += w + h_;
    lineHeight = std::max(lineHeight, hint.height());
  }
  if (lines) *lines = n;
  return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace halvo
