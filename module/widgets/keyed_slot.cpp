#include "widgets/keyed_slot.h"

#include <QVBoxLayout>

namespace halvo {

KeyedSlot::KeyedSlot(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
}

bool KeyedSlot::show(const QString& key, const std::function<QWidget*()>& build) {
  if (key_ == key) return false;
  key_ = key;
  // The old content goes later: the tap that changed the key may still be running inside it.
  while (QLayoutItem* item = layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  QWidget* content = build();
  if (content) layout()->addWidget(content);
  // An empty slot takes no room, not even the spacing of the column around it.
  setVisible(content != nullptr);
  return true;
}

}  // namespace halvo
