// Reading the package appended to the running program and writing its entries.
#pragma once

#include <string>

#include "setup/core/package_format.h"

namespace halvo::setup {

// Checks the trailer and walks every entry of the running program's package without writing
// anything. NoPayload also covers a file that cannot be opened or read at its end.
PackageError checkOwnPackage();

// Writes every entry under installDir, keeping the window's detail line and progress current.
// On failure sets errorText and failed and returns false.
bool extractPackage(const std::wstring& installDir);

}  // namespace halvo::setup
