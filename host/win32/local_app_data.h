// The user's local application-data folder, which holds the captures folder and the update
// staging: the known folder, else the user's temporary folder, else the current folder.
#pragma once

#include <string>

namespace halvo::host {

std::wstring LocalAppDataFolder();

}  // namespace halvo::host
