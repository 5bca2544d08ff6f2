#include "host/linux/x11_selection_probe.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace halvo::host {

namespace {

using Clock = std::chrono::steady_clock;

// The text targets we understand, in the order we ask for them. Every one holds at most three
// bytes per UTF-16 unit of the text.
constexpr std::array<const char*, 6> kTextTargets{
    "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain", "COMPOUND_TEXT"};
constexpr uint32_t kMaxTargets = 1024;

struct Reply {
  template <typename T>
  static std::unique_ptr<T, decltype(&std::free)> of(T* p) {
    return {p, &std::free};
  }
};

class Probe {
public:
  Probe(const std::string& display, Clock::time_point deadline) : deadline_(deadline) {
    int screenNumber = 0;
    c_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!c_ || xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    ok_ = true;
  }
  ~Probe() {
    // Closing the connection takes the window and its property with it; an owner waiting to
    // send an incremental transfer's first part sees the window go.
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return ok_; }

  std::vector<xcb_atom_t> atoms(const std::vector<const char*>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* n : names) cookies.push_back(xcb_intern_atom(c_, 0, static_cast<uint16_t>(strlen(n)), n));
    std::vector<xcb_atom_t> out;
    for (auto cookie : cookies) {
      auto reply = Reply::of(xcb_intern_atom_reply(c_, cookie, nullptr));
      out.push_back(reply ? reply->atom : XCB_ATOM_NONE);
    }
    return out;
  }

  // Asks the owner to convert the selection to `target` into our property; the property it
  // names in its answer (XCB_ATOM_NONE: refused), or nullopt without an answer in time.
  std::optional<xcb_atom_t> convert(xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property) {
    xcb_convert_selection(c_, window_, selection, target, property, XCB_CURRENT_TIME);
    for (;;) {
      xcb_flush(c_);
      while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
        auto event = Reply::of(raw);
        if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notify->requestor == window_ && notify->selection == selection && notify->target == target)
          return notify->property;
      }
      if (xcb_connection_has_error(c_)) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }

  // The property's head: at most `longs` 32-bit units of its value, nothing deleted.
  auto property(xcb_atom_t property, uint32_t longs) {
    return Reply::of(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
  }
  void remove(xcb_atom_t property) {
    xcb_delete_property(c_, window_, property);
    xcb_flush(c_);
  }

private:
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  bool ok_ = false;
  Clock::time_point deadline_;
};

}  // namespace

ClipboardTextProbe ProbeClipboardText(const std::string& display, std::chrono::milliseconds timeout) {
  using Outcome = ClipboardTextProbe::Outcome;
  ClipboardTextProbe out;
  Probe probe(display, Clock::now() + timeout);
  if (!probe.ok()) return out;
  std::vector<const char*> names{"CLIPBOARD", "TARGETS", "INCR", "HALVO_CLIPBOARD_PROBE"};
  names.insert(names.end(), kTextTargets.begin(), kTextTargets.end());
  const std::vector<xcb_atom_t> atoms = probe.atoms(names);
  for (xcb_atom_t a : atoms) {
    if (a == XCB_ATOM_NONE) return out;
  }
  const xcb_atom_t clipboard = atoms[0], targets = atoms[1], incr = atoms[2], slot = atoms[3];

  // Which text the owner offers.
  std::optional<xcb_atom_t> answer = probe.convert(clipboard, targets, slot);
  if (!answer) {
    out.outcome = Outcome::NoAnswer;
    return out;
  }
  if (*answer == XCB_ATOM_NONE) {
    // No owner at all, or one that lists no targets: the toolkit has the last word on the latter.
    return out;
  }
  xcb_atom_t target = XCB_ATOM_NONE;
  {
    auto list = probe.property(slot, kMaxTargets);
    if (!list || list->type == incr || list->format != 32) return out;
    const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    for (size_t i = 0; i < kTextTargets.size() && target == XCB_ATOM_NONE; ++i) {
      for (int k = 0; k < count; ++k) {
        if (offered[k] == atoms[4 + i]) target = atoms[4 + i];
      }
    }
    probe.remove(slot);
  }
  if (target == XCB_ATOM_NONE) {
    out.outcome = Outcome::NoText;
    return out;
  }

  // How much of it there is: the property's length, not its bytes.
  answer = probe.convert(clipboard, target, slot);
  if (!answer) {
    out.outcome = Outcome::NoAnswer;
    return out;
  }
  if (*answer == XCB_ATOM_NONE) return out;
  auto head = probe.property(slot, 1);
  if (!head) return out;
  if (head->type == incr) {
    // The announced size; the transfer itself begins only when we delete the property, which
    // we never do.
    if (xcb_get_property_value_length(head.get()) < 4) return out;
    uint32_t announced = 0;
    memcpy(&announced, xcb_get_property_value(head.get()), 4);
    out.bytes = announced;
    out.incremental = true;
  } else {
    out.bytes = uint64_t(xcb_get_property_value_length(head.get())) + head->bytes_after;
    probe.remove(slot);
  }
  out.outcome = Outcome::Answered;
  return out;
}

}  // namespace halvo::host
