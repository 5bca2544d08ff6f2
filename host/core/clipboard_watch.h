// The clipboard watch: text copies reported once each (a repeat of the last text, or the host's
// own write, is not news), images saved as capture files, secret content never reported.
// Also the check of a clipboard bitmap's header against the bytes that carry it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace halvo::host {

// UTF-16 code units; a longer text is not reported.
inline constexpr size_t kClipboardTextLimit = 5000;
// A copied picture of more pixels is not saved: its size is read from its header before it is
// decoded. 67 million: a screenshot of the largest screens (an 8K screen is 33 million, two side
// by side 66 million; a 24 MP photo fits well), 256 MB decoded.
inline constexpr uint64_t kClipboardPicturePixelLimit = uint64_t{1} << 26;
// The most bytes of an encoded picture taken from another program.
inline constexpr uint64_t kClipboardPictureByteLimit = uint64_t{32} << 20;

// The fields of a device-independent bitmap's header that decide where its pixels are.
struct DibHeader {
  uint32_t headerSize = 0;  // 40 for the plain header, 108 / 124 for the later versions
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down rows
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0 plain RGB, 3 bit-field masks, 6 alpha bit-field masks
  uint32_t sizeImage = 0;
  uint32_t coloursUsed = 0;
};

// Reads the header fields from the start of the block (little-endian); nullopt when the block
// is too short for the header it announces.
std::optional<DibHeader> ReadDibHeader(const uint8_t* data, size_t size);

// Where the pixels begin in a packed bitmap block of `size` bytes: after the header, the colour
// table and, for a plain header with bit-field compression, the three masks. nullopt when the
// header is not one we can draw safely or the block is too short for the pixels it announces,
// so a forged or cut header never makes us read past the block.
std::optional<size_t> DibPixelOffset(const DibHeader& header, size_t size);

// Writes a clipboard picture as a new capture file in `folder` (a name of its own, written under
// a temporary name first so a failed encode leaves no file). `write(temp, jpeg)` encodes; the
// result is the new file's path, or empty text.
std::string SaveClipboardCapture(const std::string& folder,
                                 const std::function<bool(const std::string& temp, bool jpeg)>& write);

}  // namespace halvo::host
