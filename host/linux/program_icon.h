// The program's icon on Linux: the same pictures as the Windows program's icon group 101
// (host/icon/, drawn by tools/program_icon), one per size, so no size is a scaled copy of
// another. The host's window, its tray icon and every other window of the program show it.
#pragma once

#include <QIcon>
#include <QString>

namespace halvo::host {

// The sizes the icon holds (pixels), smallest first.
inline constexpr int kProgramIconSizes[] = {16, 20, 24, 32, 48, 64, 128};

// The resource path of one size's picture.
QString programIconPicture(int size);
QIcon programIcon();
// The application's icon once the program has set it (the pictures decoded once per process),
// else the program's icon.
QIcon programWindowIcon();

}  // namespace halvo::host
