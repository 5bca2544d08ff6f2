#include "host/win32/win32_clipboard.h"

#include "host/core/capture_files.h"
#include "host/core/clipboard_watch.h"
#include "host/win32/text_conversion.h"
#include "host/win32/wic_image_file.h"

#include <algorithm>
#include <cstring>

namespace halvo::host {

namespace {

// Holds the clipboard open for the scope; closes it on every path out.
class OpenedClipboard {
public:
  explicit OpenedClipboard(HWND window) : open_(window && OpenClipboard(window)) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  explicit operator bool() const { return open_; }

private:
  bool open_;
};

// Locks global memory for the scope.
class LockedMemory {
public:
  explicit LockedMemory(HANDLE memory)
      : memory_(memory),
        data_(memory ? GlobalLock(memory) : nullptr),
        size_(data_ ? GlobalSize(memory) : 0) {}
  ~LockedMemory() {
    if (data_) GlobalUnlock(memory_);
  }
  const void* data() const { return data_; }
  size_t size() const { return size_; }

private:
  HANDLE memory_;
  void* data_;
  size_t size_;
};

bool formatPresent(const wchar_t* name) {
  UINT format = RegisterClipboardFormatW(name);
  return format != 0 && IsClipboardFormatAvailable(format);
}

}  // namespace

bool ClipboardMarkedSecret() {
  if (formatPresent(L"ExcludeClipboardContentFromMonitorProcessing")) return true;
  if (formatPresent(L"Clipboard Viewer Ignore")) return true;
  UINT history = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
  if (history != 0 && IsClipboardFormatAvailable(history)) {
    LockedMemory value(GetClipboardData(history));
    if (value.data() && value.size() >= sizeof(DWORD) && *static_cast<const DWORD*>(value.data()) == 0)
      return true;
  }
  return false;
}

ClipboardText ReadClipboardText(HWND window) {
  OpenedClipboard clipboard(window);
  if (!clipboard) return {};
  ClipboardText content;
  content.secret = ClipboardMarkedSecret();
  if (content.secret || !IsClipboardFormatAvailable(CF_UNICODETEXT)) return content;
  LockedMemory text(GetClipboardData(CF_UNICODETEXT));
  if (!text.data()) return content;
  // Up to the terminating zero, but never past the block when a program left it out, and never
  // further than one character past the limit: a text of many megabytes is found too long
  // after a few thousand characters, and nothing of it is converted.
  const auto* chars = static_cast<const wchar_t*>(text.data());
  const size_t limit = std::min(text.size() / sizeof(wchar_t), kClipboardTextLimit + 1);
  size_t length = 0;
  while (length < limit && chars[length] != L'\0') ++length;
  if (length > kClipboardTextLimit) {
    content.tooLong = true;
    return content;
  }
  content.text = ToUtf8(std::wstring(chars, length));
  return content;
}

bool WriteClipboardText(HWND window, const std::wstring& text) {
  OpenedClipboard clipboard(window);
  if (!clipboard) return false;
  EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return false;
  }
  memcpy(target, text.c_str(), bytes);
  GlobalUnlock(memory);
  if (!SetClipboardData(CF_UNICODETEXT, memory)) {
    GlobalFree(memory);
    return false;
  }
  return true;  // the clipboard owns the memory now
}

std::string SaveClipboardPicture(HWND window, const std::function<std::string(HBITMAP)>& save) {
  OpenedClipboard clipboard(window);
  if (!clipboard || ClipboardMarkedSecret()) return {};
  std::string path;
  if (IsClipboardFormatAvailable(CF_DIB)) {
    HBITMAP made = nullptr;
    bool headerHolds = false;
    {
      LockedMemory dib(GetClipboardData(CF_DIB));
      const auto* bytes = static_cast<const uint8_t*>(dib.data());
      std::optional<DibHeader> header = ReadDibHeader(bytes, dib.size());
      std::optional<size_t> offset = header ? DibPixelOffset(*header, dib.size()) : std::nullopt;
      headerHolds = offset.has_value();
      if (offset) {
        HDC screen = GetDC(nullptr);
        const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes);
        made = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bytes + *offset, info, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
      }
    }
    if (made) {
      path = save(made);
      DeleteObject(made);
    }
    // The system would make the plain bitmap from the same block: not from one that lies.
    if (!headerHolds) return {};
  }
  if (path.empty() && IsClipboardFormatAvailable(CF_BITMAP)) {
    // The handle stays the clipboard's.
    if (auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) path = save(bitmap);
  }
  return path;
}

std::optional<ClipboardPictureCopy> CopyClipboardPicture(HWND window) {
  OpenedClipboard clipboard(window);
  if (!clipboard || ClipboardMarkedSecret()) return std::nullopt;
  if (IsClipboardFormatAvailable(CF_DIB)) {
    LockedMemory dib(GetClipboardData(CF_DIB));
    const auto* bytes = static_cast<const uint8_t*>(dib.data());
    std::optional<DibHeader> header = ReadDibHeader(bytes, dib.size());
    std::optional<size_t> offset = header ? DibPixelOffset(*header, dib.size()) : std::nullopt;
    // The system would make the plain bitmap from the same block: not from one that lies.
    if (!offset) return std::nullopt;
    const uint64_t rows = header->height < 0 ? uint64_t(-int64_t(header->height)) : uint64_t(header->height);
    if (uint64_t(header->width) * rows > kClipboardPicturePixelLimit) return std::nullopt;
    ClipboardPictureCopy copy;
    copy.block.assign(bytes, bytes + dib.size());
    copy.pixelOffset = *offset;
    return copy;
  }
  auto bitmap =
      static_cast<HBITMAP>(IsClipboardFormatAvailable(CF_BITMAP) ? GetClipboardData(CF_BITMAP) : nullptr);
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
    return std::nullopt;
  if (uint64_t(info.bmWidth) * uint64_t(info.bmHeight) > kClipboardPicturePixelLimit) return std::nullopt;
  // The plain bitmap (the handle stays the clipboard's) as a 32-bit top-down block.
  ClipboardPictureCopy copy;
  BITMAPINFOHEADER head{};
  head.biSize = sizeof(head);
  head.biWidth = info.bmWidth;
  head.biHeight = -info.bmHeight;
  head.biPlanes = 1;
  head.biBitCount = 32;
  head.biCompression = BI_RGB;
  copy.pixelOffset = sizeof(head);
  copy.block.resize(sizeof(head) + size_t(info.bmWidth) * size_t(info.bmHeight) * 4);
  memcpy(copy.block.data(), &head, sizeof(head));
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, UINT(info.bmHeight), copy.block.data() + copy.pixelOffset,
                             reinterpret_cast<BITMAPINFO*>(copy.block.data()), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != info.bmHeight) return std::nullopt;
  return copy;
}

bool SavePictureCopy(const ClipboardPictureCopy& copy, const std::wstring& path, bool jpeg) {
  if (copy.block.size() < sizeof(BITMAPINFOHEADER) || copy.pixelOffset >= copy.block.size()) return false;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(copy.block.data());
  const int width = info->bmiHeader.biWidth;
  const int height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
  const Size scaled = ScaledCaptureSize(width, height);
  BITMAPINFO target{};
  target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  target.bmiHeader.biWidth = scaled.width;
  target.bmiHeader.biHeight = -scaled.height;
  target.bmiHeader.biPlanes = 1;
  target.bmiHeader.biBitCount = 32;
  target.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (picture) {
    HGDIOBJ old = SelectObject(dc, picture);
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    ok = StretchDIBits(dc, 0, 0, scaled.width, scaled.height, 0, 0, width, height,
                       copy.block.data() + copy.pixelOffset, info, DIB_RGB_COLORS, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(dc, old);
  }
  DeleteDC(dc);
  if (ok) ok = EncodeWithWic(picture, path, jpeg);
  if (picture) DeleteObject(picture);
  return ok;
}

}  // namespace halvo::host
