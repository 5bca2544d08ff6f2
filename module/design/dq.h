// DQ hands the current palette down the widget tree. It is installed on a host widget (as a
// child object) and found from any descendant by walking up the parents. Views that read it
// with of() are repainted - and receive DQ::ChangeEvent - only when the palette really
// changes, that is when the dark flag or the accent differ.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "design/palette.h"

namespace halvo::design {

// The nearest object of type T attached (as a direct child object) to w or one of its
// ancestors. Shared by every "look up by type in the view tree" helper of the design system.
template <class T>
T* findInTree(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (T* found = p->findChild<T*>(QString(), Qt::FindDirectChildrenOnly)) return found;
  }
  return nullptr;
}

class DQ : public QObject {
  Q_OBJECT
public:
  // Sent to each dependant whose palette changed, before it is repainted, so views that
  // cache palette-derived state (fonts, child colours) can refresh it.
  static QEvent::Type changeEventType();

  DQ(const DPalette& palette, QWidget* host);

  const DPalette& palette() const { return palette_; }
  // Replaces the palette; dependants hear of it only when it differs by DPalette's equality.
  void setPalette(const DPalette& palette);

  // The palette of the nearest DQ above w, registering w as a dependant. Without a DQ:
  // the light palette with the fallback accent.
  static DPalette of(QWidget* w);
  // The same lookup without registering.
  static DPalette read(const QWidget* w);

  int dependantCount() const;

signals:
  void changed(const halvo::design::DPalette& palette);

private:
  DPalette palette_;
  // A set, since every view registers on every paint; entries leave when their view dies.
  QSet<QWidget*> dependants_;
};

}  // namespace halvo::design
