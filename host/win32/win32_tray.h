// The notification-area icon on Windows: icon 1 of the main window with the callback message
// WM_HOST_TRAY, behaviour version 4, balloons, and the popup menu run at the cursor.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/host_platform.h"

namespace halvo::host {

bool AddTrayIcon(HWND window, const std::wstring& tip);
void RemoveTrayIcon(HWND window);
void SetTrayIconTip(HWND window, const std::wstring& tip);
void ShowTrayBalloon(HWND window, const std::wstring& title, const std::wstring& body);
// Modal at the cursor; the chosen command, or nullopt when the menu was dismissed.
std::optional<uint32_t> RunTrayMenu(HWND window, const std::vector<TrayMenuEntry>& entries);

}  // namespace halvo::host
