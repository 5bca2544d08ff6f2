#include "design/dq.h"

#include <QCoreApplication>

#include <algorithm>

namespace halvo::design {

QEvent::Type DQ::changeEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

DQ::DQ(const DPalette& palette, QWidget* host) : QObject(host), palette_(palette) {
  // A host may be re-themed by installing a new DQ; the older one would shadow it.
  for (DQ* other : host->findChildren<DQ*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (other == this) continue;
    other->setParent(nullptr);
    other->deleteLater();
  }
}

void DQ::setPalette(const DPalette& palette) {
  if (palette == palette_) return;
  palette_ = palette;
  std::erase_if(dependants_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  // Copy: a dependant may register further widgets while it handles the event.
  const auto dependants = dependants_;
  for (const auto& w : dependants) {
    if (!w) continue;
    QEvent ev(changeEventType());
    QCoreApplication::sendEvent(w, &ev);
    if (w) w->update();
  }
  emit changed(palette_);
}

DPalette DQ::of(QWidget* w) {
  DQ* dq = findInTree<DQ>(w);
  if (!dq) return DPalette(false, kit::fallbackAccent);
  if (w && std::none_of(dq->dependants_.begin(), dq->dependants_.end(),
                        [w](const QPointer<QWidget>& d) { return d == w; })) {
    dq->dependants_.emplace_back(w);
  }
  return dq->palette_;
}

DPalette DQ::read(const QWidget* w) {
  const DQ* dq = findInTree<DQ>(w);
  return dq ? dq->palette_ : DPalette(false, kit::fallbackAccent);
}

int DQ::dependantCount() const {
  return static_cast<int>(std::count_if(dependants_.begin(), dependants_.end(),
                                        [](const QPointer<QWidget>& w) { return !w.isNull(); }));
}

}  // namespace halvo::design
