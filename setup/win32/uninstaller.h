// The uninstall steps, the hand-off to a temporary copy and that copy's self-deletion.
#pragma once

namespace halvo::setup {

// 0 when everything is gone; 2 when something remains (named in the window and the log);
// 1 when the window cannot be created.
int runUninstaller(bool silent);
void removeShortcuts();

// Starts a copy of this program from a new private folder under the temporary folder, so
// the install folder (which holds Uninstall.exe) can be removed. False when no copy started.
bool handOffToTempCopy(bool silent);

}  // namespace halvo::setup
