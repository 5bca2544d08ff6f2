// The program's icon on Linux: the same pictures as the Windows program's icon group 101
// (host/icon/, drawn by tools/program_icon), one per size, so no size is a scaled copy of
// another. The host's window, its tray icon and every other window of the program show it.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

namespace halvo::host {

// The sizes the icon holds (pixels), smallest first.
inline constexpr int kProgramIconSizes[] = {16, 20, 24, 32, 48, 64, 128};

// The resource path of one size's picture.
QString programIconPicture(int size);
QIcon programIcon();
// The application's icon once the program has set it (the pictures decoded once per process),
// else the program's icon.
QIcon programWindowIcon();
// Makes the program's window's X window (the window holds the program's icon) and then gives the
// application that icon, for every other window of the program (the tray's menu, the notices,
// the pickers). In this order the icon reaches the X server once: a top-level window made while
// the application has an icon gets it twice, the application's as the toolkit's X window is made
// and then the widget's own, each the pixels of every size converted and sent.
WId makeProgramWindow(QWidget& window);

}  // namespace halvo::host
