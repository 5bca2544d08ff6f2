// Menus and file choosers that a page opens, without a loop of their own.
//
// A dialog's or a menu's own event loop (exec(), QFileDialog::getOpenFileName and the like) runs
// on the stack of the slot that opened it; a mode switch or a refused session that deletes the
// page meanwhile is delivered inside that loop, and the object on the stack is freed twice when
// the loop returns. These are heap objects shown with popup()/open(), tied to the page and the
// session by an OverlayOwner: they go when the widget that opened them goes, and close as
// dismissed when the session they were opened under ends.
#pragma once

#include <QMenu>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/async/task.h"

namespace halvo::design {

// Shows `menu` (built by the caller, parented to `context`) at the global point `at`. `chosen`
// runs with the action picked, only while `context` lives and the session the menu was opened
// under is still on; nothing runs when the menu closes without a choice. The menu deletes itself
// once hidden.
void popupMenu(QMenu* menu, QWidget* context, const QPoint& at, std::function<void(QAction*)> chosen);

// Asks for one existing file with the platform's file chooser, modal to the window of `context`.
// Gives the path, or an empty one when the user cancelled or the session ended meanwhile. When
// `context` is deleted while the chooser shows, the chooser goes with it and the awaiter never
// resumes.
Task<QString> chooseFile(QWidget* context, const QString& title, const QString& filter);

}  // namespace halvo::design
