// The setup window: the install form, then the progress view (uninstall: progress only).
// It draws everything but the form controls itself, from the state record.
#pragma once

#include <windows.h>

namespace halvo::setup {

enum class SetupWindowMode { Install = 0, Uninstall = 1 };

enum ControlId : int {
  IDC_DIR_EDIT = 101,
  IDC_BROWSE = 102,
  IDC_DESKTOP_SHORTCUT = 103,
  IDC_STARTMENU_SHORTCUT = 104,
  IDC_RUN_AFTER = 105,
  IDC_INSTALL = 106,
  IDC_CANCEL = 107,
};

bool createMainWindow(SetupWindowMode mode);
HWND mainWindow();
HWND control(int id);  // nullptr when there is no such control
void showFormControls(bool show);
void destroyMainWindow();

// Paints at once and handles the input waiting for the window; nothing without a window.
void refreshWindow();
void drainMessageQueue();

// Waits for and dispatches messages until the window has been destroyed.
void runMessageLoop();

}  // namespace halvo::setup
