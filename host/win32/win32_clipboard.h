// The clipboard on Windows: the format listener of the main window, its Unicode text, the marks
// by which a source asks monitors to look away, the host's own writes, and the image path.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "host/core/host_platform.h"

namespace halvo::host {

// True when the open clipboard carries a mark asking monitors not to look at its content.
bool ClipboardMarkedSecret();
ClipboardText ReadClipboardText(HWND window);
bool WriteClipboardText(HWND window, const std::wstring& text);

// Opens the clipboard and hands its picture to `save` as a bitmap (a device-independent one
// made into a screen bitmap after its header was checked against its size, else the plain
// bitmap handle); the path `save` returns, or empty text. Secret content is never saved.
std::string SaveClipboardPicture(HWND window, const std::function<std::string(HBITMAP)>& save);

}  // namespace halvo::host
