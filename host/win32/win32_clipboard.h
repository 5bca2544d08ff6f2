// The clipboard on Windows: the format listener of the main window, its Unicode text, the marks
// by which a source asks monitors to look away, the host's own writes, and the image path.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The clipboard's picture copied out on the UI thread, for the scaling and encoding elsewhere:
// a packed bitmap block whose header was checked against its size and whose pixels are within
// kClipboardPicturePixelLimit (the plain bitmap handle is converted into one).
struct ClipboardPictureCopy {
  std::vector<uint8_t> block;
  size_t pixelOffset = 0;
};
// nullopt when there is no picture, it is secret, its header lies or it is past the bound.
std::optional<ClipboardPictureCopy> CopyClipboardPicture(HWND window);
// Scales the copy to at most 1920 on its longer side and encodes it (any thread).
bool SavePictureCopy(const ClipboardPictureCopy& copy, const std::wstring& path, bool jpeg);

}  // namespace halvo::host
