#include "design/dq.h"

#include <QCoreApplication>

#include <utility>

namespace halvo::design {

namespace {
// Without a DQ above: the light palette with the fallback accent, worked out once.
const DPalette& fallbackPalette() {
  static const DPalette palette(false, kit::fallbackAccent);
  return palette;
}
}  // namespace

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
  // Guarded copies: a dependant may register or delete widgets while it handles the event.
  QList<QPointer<QWidget>> dependants;
  for (QWidget* w : std::as_const(dependants_)) dependants.append(w);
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
  if (!dq) return fallbackPalette();
  if (w && !dq->dependants_.contains(w)) {
    dq->dependants_.insert(w);
    connect(w, &QObject::destroyed, dq, [dq, w] { dq->dependants_.remove(w); });
  }
  return dq->palette_;
}

DPalette DQ::read(const QWidget* w) {
  const DQ* dq = findInTree<DQ>(w);
  return dq ? dq->palette_ : fallbackPalette();
}

int DQ::dependantCount() const { return static_cast<int>(dependants_.size()); }

}  // namespace halvo::design
