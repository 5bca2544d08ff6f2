#include "host/core/clipboard_watch.h"

#include <cstring>
#include <system_error>

#include "host/core/capture_files.h"
#include "host/core/desktop_host.h"
#include "host/core/fs_path.h"
#include "host/core/screen_capture.h"
#include "host/core/utf16_text.h"

namespace halvo::host {

using channel::Map;

namespace {

constexpr uint32_t kPlainHeaderSize = 40;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCompressionAlphaBitFields = 6;
constexpr uint64_t kMaxDimension = 1u << 16;  // far beyond any screen; keeps the sums small

template <typename T>
T readLittleEndian(const uint8_t* p) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return value;
}

}  // namespace

std::optional<DibHeader> ReadDibHeader(const uint8_t* data, size_t size) {
  if (!data || size < kPlainHeaderSize) return std::nullopt;
  DibHeader h;
  h.headerSize = readLittleEndian<uint32_t>(data);
  if (h.headerSize < kPlainHeaderSize || h.headerSize > size) return std::nullopt;
  h.width = static_cast<int32_t>(readLittleEndian<uint32_t>(data + 4));
  h.height = static_cast<int32_t>(readLittleEndian<uint32_t>(data + 8));
  h.planes = readLittleEndian<uint16_t>(data + 12);
  h.bitCount = readLittleEndian<uint16_t>(data + 14);
  h.compression = readLittleEndian<uint32_t>(data + 16);
  h.sizeImage = readLittleEndian<uint32_t>(data + 20);
  h.coloursUsed = readLittleEndian<uint32_t>(data + 32);
  return h;
}

std::optional<size_t> DibPixelOffset(const DibHeader& h, size_t size) {
  if (h.headerSize < kPlainHeaderSize || h.headerSize > size) return std::nullopt;
  if (h.planes != 1 || h.width <= 0 || h.height == 0) return std::nullopt;
  uint64_t width = static_cast<uint64_t>(h.width);
  uint64_t height = h.height < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(h.height))
                                 : static_cast<uint64_t>(h.height);
  if (width > kMaxDimension || height > kMaxDimension) return std::nullopt;
  switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }
  // Compressed pixel data (run lengths, embedded JPEG or PNG) has no size we can check here.
  bool bitFields = h.compression == kCompressionBitFields || h.compression == kCompressionAlphaBitFields;
  if (h.compression != kCompressionRgb && !bitFields) return std::nullopt;
  if (bitFields && h.bitCount != 16 && h.bitCount != 32) return std::nullopt;

  uint64_t colours = h.coloursUsed;
  if (colours == 0 && h.bitCount <= 8) colours = uint64_t{1} << h.bitCount;
  if (colours > 256) return std::nullopt;
  uint64_t offset = h.headerSize + 4 * colours;
  // The masks follow a plain header; the later header versions hold them inside.
  if (bitFields && h.headerSize == kPlainHeaderSize)
    offset += h.compression == kCompressionBitFields ? 12 : 16;

  uint64_t stride = ((width * h.bitCount + 31) / 32) * 4;
  uint64_t pixels = stride * height;
  if (offset > size || pixels > size - offset) return std::nullopt;
  return static_cast<size_t>(offset);
}

std::string SaveClipboardCapture(const std::string& folder,
                                 const std::function<bool(const std::string& temp, bool jpeg)>& write) {
  if (folder.empty()) return {};
  const std::string path = ReserveCapturePath(folder, LocalTimeNow());
  bool jpeg = IsJpegPath(path);
  return WriteCaptureFile(path, [&](const std::string& temp) { return write(temp, jpeg); }) ? path
                                                                                            : std::string();
}

// --- The host's side -------------------------------------------------------------------------

void DesktopHost::SetClipboardWatch(bool on) {
  if (!hasWindow() || clipboardListenerOn_ == on) return;
  if (on) {
    clipboardListenerOn_ = platform_->setClipboardListener(true);
  } else {
    platform_->setClipboardListener(false);
    clipboardListenerOn_ = false;
    lastClipboardText_.clear();
  }
}

void DesktopHost::SetClipboardText(const std::string& text) {
  if (!hasWindow()) return;
  if (platform_->writeClipboardText(text)) {
    ownClipboardWrite_ = true;
    lastClipboardText_ = text;
  }
}

void DesktopHost::OnClipboardUpdate() {
  if (!clipboardListenerOn_ || !hasWindow()) return;
  if (ownClipboardWrite_) {
    ownClipboardWrite_ = false;
    return;
  }
  ClipboardText content = platform_->readClipboardText();
  // A password manager's copy is not ours to see, as text or as a picture; a text past the
  // limit, or one its owner did not hand over, is not reported either (and no picture is asked
  // of an owner that does not answer).
  if (content.secret || content.tooLong || content.unanswered) return;
  if (content.text.empty()) {
    // Decoded and encoded away from the UI thread: reported by OnClipboardImageSaved.
    platform_->startClipboardImageSave();
    return;
  }
  if (utf16Length(content.text) > kClipboardTextLimit || content.text == lastClipboardText_) return;
  lastClipboardText_ = content.text;
  SendEventWithArgs("onClipboard", Map{{"text", content.text}});
}

void DesktopHost::OnClipboardImageSaved(const std::string& path) {
  if (path.empty()) return;
  if (!clipboardListenerOn_ || !hasWindow()) {
    // The watch went off (or the window) while the picture was encoded: the file we just wrote
    // is nobody's.
    std::error_code ec;
    std::filesystem::remove(FsPath(path), ec);
    return;
  }
  SendEventWithArgs("onClipboardImage", Map{{"path", path}});
}

}  // namespace halvo::host
