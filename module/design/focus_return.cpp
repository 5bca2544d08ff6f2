#include "design/focus_return.h"

#include <QApplication>

namespace halvo::design {

void FocusReturn::remember() { before_ = QApplication::focusWidget(); }

void FocusReturn::giveBack(QWidget* layer) {
  QWidget* now = QApplication::focusWidget();
  // Another layer opened over this one, or the user moved on: leave the keyboard where it is.
  if (now && now != layer && !layer->isAncestorOf(now)) return;
  QWidget* target = before_.data();
  if (!target || target == layer || layer->isAncestorOf(target) || !target->isVisible() ||
      !target->isEnabled() || target->window() != layer->window())
    target = layer->parentWidget();
  if (target) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace halvo::design
