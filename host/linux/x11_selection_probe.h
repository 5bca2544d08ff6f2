// The clipboard text's size, asked of its owner before anything is read: on a connection of
// our own, the owner is asked for its targets and then to put the text on a window of ours,
// and only the length of what it put there (or the size it announces for an incremental
// transfer) is read. An incremental transfer is never started and a direct one never fetched,
// so a copy of tens of megabytes costs us a few small requests.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace halvo::host {

struct ClipboardTextProbe {
  enum class Outcome {
    Answered,     // `bytes` holds the size
    NoText,       // the clipboard has no owner or offers no text
    NoAnswer,     // the owner did not answer in time
    Unavailable,  // no display, or an owner that does not follow the protocol: ask the toolkit
  };
  Outcome outcome = Outcome::Unavailable;
  // The text's size in bytes; for an incremental transfer the owner's announced lower bound.
  uint64_t bytes = 0;
  bool incremental = false;
};

// `display` is the X display's name ("" for $DISPLAY).
ClipboardTextProbe ProbeClipboardText(const std::string& display, std::chrono::milliseconds timeout);

}  // namespace halvo::host
