// What widget tests of the app-wide messages share: letting deferred deletes and queued work
// run, and reading the message on screen.
#pragma once

#include "app/app_ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace halvo::test {

// Runs deferred deletes and pending events a few rounds, so widgets closed by the last step are
// gone and what their going started has run.
inline void settleWidgets() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// The text of the toast on screen now ("" when none).
inline QString shownToastText() {
  QWidget* toast = AppUi::currentToast();
  auto* label = toast ? toast->findChild<QLabel*>(QStringLiteral("text")) : nullptr;
  return label ? label->text() : QString();
}

}  // namespace halvo::test
