#include "design/overlay_popups.h"

#include <QFileDialog>
#include <QPointer>

#include "core/async/signal.h"
#include "design/overlay_owner.h"

namespace halvo::design {

void popupMenu(QMenu* menu, QWidget* context, const QPoint& at, std::function<void(QAction*)> chosen) {
  // Gone once hidden, chosen or not: the choice is told before the deletion comes round.
  QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  QPointer<QMenu> kept(menu);
  new OverlayOwner(menu, context, [kept] {
    if (kept) kept->close();
  });
  // The connection ends with `context`, so nothing runs into a page that is gone.
  QObject::connect(menu, &QMenu::triggered, context ? static_cast<QObject*>(context) : menu,
                   [kept, chosen = std::move(chosen)](QAction* action) {
                     if (!kept || !OverlayOwner::mayWrite(kept)) return;
                     if (chosen) chosen(action);
                   });
  menu->popup(at);
}

Task<QString> chooseFile(QWidget* context, const QString& title, const QString& filter) {
  auto* dialog = new QFileDialog(context ? context->window() : nullptr, title, QString(), filter);
  dialog->setObjectName(QStringLiteral("fileChooser"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QPointer<QFileDialog> kept(dialog);
  auto* owner = new OverlayOwner(dialog, context, [kept] {
    if (kept) kept->reject();
  });
  dialog->open();
  const int result = co_await awaitSignal(static_cast<QDialog*>(dialog), &QDialog::finished);
  // Read before the chooser goes; the deletion waits for the emission to end.
  const QStringList files = dialog->selectedFiles();
  const bool sameSession = owner->sameSession();
  dialog->deleteLater();
  if (result != QDialog::Accepted || !sameSession || files.isEmpty()) co_return QString();
  co_return files.first();
}

}  // namespace halvo::design
