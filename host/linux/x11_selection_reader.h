// The clipboard read from its owner on a connection of our own, away from the UI thread: the
// owner may take seconds to answer (or never), and the toolkit's own read waits for it on the
// thread that draws the window.
//
// The text is fetched once: its targets, the secret mark, then the first text target we know,
// whole or in parts (INCR), and never past the byte limit: a direct answer past it is not read
// (only its length), an incremental one past its announced size is never started. The picture
// is fetched the same way, its size read from its header before anything is decoded.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvo::host {

struct SelectionReadLimits {
  std::chrono::milliseconds perRequest{5000};  // each answer (and each part) of the owner
  uint64_t bytes = 0;                          // the most bytes taken
  // The whole read, every answer and part together: an owner that sends its parts slowly (a byte
  // every few seconds, each part in time) is given up at this.
  std::chrono::milliseconds whole{15000};
};

struct ClipboardTextRead {
  enum class Outcome {
    Text,         // `text` holds it (UTF-8)
    NoText,       // no owner, or one that offers no text
    Secret,       // the owner marked its content as a password manager's secret
    TooLong,      // more bytes than the limit: nothing of it was read
    NoAnswer,     // the owner did not answer in time
    Unavailable,  // no display
  };
  Outcome outcome = Outcome::Unavailable;
  std::string text;
  bool picture = false;  // the owner offers a picture (NoText)
  int textFetches = 0;   // conversions of the text asked of the owner
};

// `display` is the X display's name ("" for $DISPLAY); `cancel` ends a wait early.
ClipboardTextRead ReadClipboardTextFrom(const std::string& display, const SelectionReadLimits& limits,
                                        const std::atomic<bool>& cancel);

struct ClipboardPictureRead {
  bool ok = false;
  std::vector<uint8_t> bytes;  // the encoded picture as the owner gave it
  std::string mimeType;        // "image/png", ...
  bool secret = false;
  bool tooLarge = false;  // past the byte limit, or `acceptHead` refused its first bytes
};

// `mimeTypes` in the order we prefer them; `acceptHead` sees the first bytes that arrive (at
// least the header of any common format) and refuses a picture whose size is past our bound
// before the rest is fetched.
ClipboardPictureRead ReadClipboardPictureFrom(
    const std::string& display, const SelectionReadLimits& limits, const std::vector<std::string>& mimeTypes,
    const std::function<bool(const std::vector<uint8_t>&, const std::string&)>& acceptHead,
    const std::atomic<bool>& cancel);

}  // namespace halvo::host
