// Capture files on Windows: a device-dependent bitmap scaled to at most 1920 pixels on its
// longer side and encoded by the Windows Imaging Component as 24-bit JPEG or PNG.
#pragma once

#include <windows.h>

#include <string>

namespace halvo::host {

// JPEG or PNG by the path's extension (see IsJpegPath); false when scaling or encoding failed.
bool SaveBitmapImage(HBITMAP bitmap, const std::wstring& path);
// The same with the format given (for a temporary name that does not end in the extension).
bool SaveBitmapImageAs(HBITMAP bitmap, const std::wstring& path, bool jpeg);
// Encodes to exactly this path as JPEG (true) or PNG; nothing more.
bool EncodeWithWic(HBITMAP bitmap, const std::wstring& path, bool jpeg);

}  // namespace halvo::host
