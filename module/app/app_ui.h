// App-wide feedback that needs no view of its own: a short message (toast), a success message
// with a check mark, a yes/no confirmation and the modal loading overlay. All of them are real
// widgets laid over the root window that the entry attaches; before that (and after the root is
// gone) every operation does nothing, and confirm() answers false.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/async/task.h"

namespace halvo::design {
class DPalette;
}

namespace halvo {

class AppUi {
public:
  static constexpr int kToastMs = 2000;

  // The root window serves both as the navigator (dialogs, overlay) and the messenger (toasts).
  static void attach(QWidget* root);
  static QWidget* navigatorKey();
  static QWidget* messengerKey() { return navigatorKey(); }

  static void toast(const QString& message);
  static void success(const QString& message);
  static void showLoading(const QString& text = QStringLiteral("加载中..."));
  // Closes the overlay that showLoading opened, and only that one: a dialog opened above it
  // stays where it is.
  static void hideLoading();
  static void dismissTransient();
  // `asking` is the page or control that asks: the dialog goes with it (a mode switch deletes the
  // full window's shell, pages close) and with its session, answering no. Nobody asking (null, a
  // page already gone): no.
  static Task<bool> confirm(QWidget* asking, QString title, QString content,
                            QString okText = QStringLiteral("确定"),
                            QString cancelText = QStringLiteral("取消"));

  static bool loadingShown();
  static bool transientSuppressed();
  // Set by the desktop controller while the window is neither full nor capture mode.
  static void setTransientSuppressed(bool suppressed);

  // What is on screen now, for views that need to know and for tests.
  static QWidget* currentToast();
  static QWidget* loadingOverlay();
  static QWidget* confirmDialog();
  // The colour of a confirmation's answer on its card: the accent's text, a deletion's in the
  // kit's red as text.
  static QColor answerColour(const design::DPalette& palette, bool deletion);

private:
  static void showMessage(const QString& message, bool withCheck);
};

}  // namespace halvo
