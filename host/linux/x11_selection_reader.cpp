#include "host/linux/x11_selection_reader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace halvo::host {

namespace {

using Clock = std::chrono::steady_clock;

// The text targets we understand, in the order we ask for them. Every one holds at most three
// bytes per UTF-16 unit of the text.
constexpr std::array<const char*, 6> kTextTargets{
    "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain", "COMPOUND_TEXT"};
// KDE's and KeePassXC's mark for content a clipboard history must not keep.
constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";
constexpr uint32_t kMaxTargets = 1024;
// The head of a picture handed to the size check: every common format's header fits.
constexpr size_t kPictureHead = 64 * 1024;

template <typename T>
std::unique_ptr<T, decltype(&std::free)> owned(T* p) {
  return {p, &std::free};
}

class Session {
public:
  Session(const std::string& display, const SelectionReadLimits& limits, const std::atomic<bool>& cancel)
      : limits_(limits), cancel_(cancel), end_(Clock::now() + limits.whole) {
    int screenNumber = 0;
    c_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (!c_ || xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return;
    window_ = xcb_generate_id(c_);
    // Property changes: the parts of an incremental transfer arrive as new values.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    ok_ = true;
  }
  ~Session() {
    // Closing the connection takes the window and its property with it; an owner waiting to
    // send an incremental transfer's next part sees the window go.
    if (c_) xcb_disconnect(c_);
  }
  bool ok() const { return ok_; }

  std::vector<xcb_atom_t> atoms(const std::vector<std::string>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const std::string& n : names)
      cookies.push_back(xcb_intern_atom(c_, 0, uint16_t(n.size()), n.c_str()));
    std::vector<xcb_atom_t> out;
    for (auto cookie : cookies) {
      auto reply = owned(xcb_intern_atom_reply(c_, cookie, nullptr));
      out.push_back(reply ? reply->atom : XCB_ATOM_NONE);
    }
    return out;
  }

  bool hasOwner(xcb_atom_t selection) {
    auto reply = owned(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr));
    return reply && reply->owner != XCB_NONE;
  }

  // Asks the owner to convert the selection to `target` into our property; the property it
  // names in its answer (XCB_ATOM_NONE: refused), or nullopt without an answer in time.
  std::optional<xcb_atom_t> convert(xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property) {
    xcb_convert_selection(c_, window_, selection, target, property, XCB_CURRENT_TIME);
    std::optional<xcb_atom_t> answer;
    wait([&](const xcb_generic_event_t* event) {
      if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
      const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
      if (notify->requestor != window_ || notify->selection != selection || notify->target != target)
        return false;
      answer = notify->property;
      return true;
    });
    return answer;
  }

  struct Value {
    bool answered = false;
    bool tooLong = false;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::vector<uint8_t> bytes;
  };

  // The value the owner put on our property, whole or in parts, never more than `limit` bytes;
  // `head` sees the first bytes once (false: stop there).
  Value read(xcb_atom_t property, xcb_atom_t incr, uint64_t limit,
             const std::function<bool(const std::vector<uint8_t>&)>& head = {}) {
    Value out;
    auto first = owned(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!first) return out;
    if (first->type == incr) {
      // The announced size is a lower bound: past the limit, the transfer is never started
      // (it begins only when we delete the property).
      uint32_t announced = 0;
      if (xcb_get_property_value_length(first.get()) >= 4)
        memcpy(&announced, xcb_get_property_value(first.get()), 4);
      if (announced > limit) {
        out.answered = out.tooLong = true;
        return out;
      }
      bool headSeen = !head;
      remove(property);
      for (;;) {
        if (!waitNewValue(property)) return out;  // the owner stopped answering
        auto part = owned(xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
            nullptr));
        xcb_flush(c_);  // the deletion asks the owner for the next part
        if (!part) return out;
        const int length = xcb_get_property_value_length(part.get());
        if (length == 0) break;
        out.type = part->type;
        if (out.bytes.size() + size_t(length) > limit) {
          out.answered = out.tooLong = true;
          return out;
        }
        const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(part.get()));
        out.bytes.insert(out.bytes.end(), data, data + length);
        if (!headSeen && (out.bytes.size() >= kPictureHead)) {
          headSeen = true;
          if (!head(out.bytes)) {
            out.answered = out.tooLong = true;
            return out;
          }
        }
      }
      if (!headSeen && !head(out.bytes)) {
        out.answered = out.tooLong = true;
        return out;
      }
      out.answered = true;
      return out;
    }
    const uint64_t size = uint64_t(xcb_get_property_value_length(first.get())) + first->bytes_after;
    if (size > limit) {
      out.answered = out.tooLong = true;
      remove(property);
      return out;
    }
    if (head && size > 0) {
      auto start = owned(
          xcb_get_property_reply(c_,
                                 xcb_get_property(c_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                  uint32_t(std::min<uint64_t>(size, kPictureHead) + 3) / 4),
                                 nullptr));
      if (!start) return out;
      const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(start.get()));
      if (!head(std::vector<uint8_t>(data, data + xcb_get_property_value_length(start.get())))) {
        out.answered = out.tooLong = true;
        remove(property);
        return out;
      }
    }
    auto whole = owned(xcb_get_property_reply(
        c_,
        xcb_get_property(c_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t((size + 3) / 4)),
        nullptr));
    xcb_flush(c_);
    if (!whole) return out;
    const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(whole.get()));
    out.bytes.assign(data, data + xcb_get_property_value_length(whole.get()));
    out.type = whole->type;
    out.answered = true;
    return out;
  }

  // The targets the owner offers; empty when it lists none.
  std::vector<xcb_atom_t> targets(xcb_atom_t selection, xcb_atom_t targetsAtom, xcb_atom_t slot,
                                  xcb_atom_t incr, bool& answered) {
    answered = false;
    std::optional<xcb_atom_t> answer = convert(selection, targetsAtom, slot);
    if (!answer) return {};
    answered = true;
    if (*answer == XCB_ATOM_NONE) return {};
    auto list = owned(xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, slot, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTargets), nullptr));
    xcb_flush(c_);
    if (!list || list->type == incr || list->format != 32) return {};
    const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(list.get()));
    return {offered, offered + xcb_get_property_value_length(list.get()) / 4};
  }

  void remove(xcb_atom_t property) {
    xcb_delete_property(c_, window_, property);
    xcb_flush(c_);
  }

private:
  bool waitNewValue(xcb_atom_t property) {
    return wait([&](const xcb_generic_event_t* event) {
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      return notify->window == window_ && notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
    });
  }

  // Reads events until `match` takes one; false when the owner took longer than a request (or
  // the whole read) may, the connection broke or the read was called off.
  template <typename Match>
  bool wait(Match match) {
    const Clock::time_point deadline = std::min(Clock::now() + limits_.perRequest, end_);
    for (;;) {
      xcb_flush(c_);
      while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
        auto event = owned(raw);
        if (match(event.get())) return true;
      }
      if (xcb_connection_has_error(c_) || cancel_) return false;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      // In short slices, so a read called off ends soon.
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
  bool ok_ = false;
  SelectionReadLimits limits_;
  const std::atomic<bool>& cancel_;
  Clock::time_point end_;  // the whole read's deadline
};

bool contains(const std::vector<xcb_atom_t>& list, xcb_atom_t a) {
  return a != XCB_ATOM_NONE && std::find(list.begin(), list.end(), a) != list.end();
}

bool validUtf8(const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = b[i];
    size_t n = 0;
    if (c < 0x80) {
      n = 0;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
    } else {
      return false;
    }
    if (b.size() - i - 1 < n) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

std::string latin1ToUtf8(const std::vector<uint8_t>& b) {
  std::string out;
  out.reserve(b.size());
  for (uint8_t c : b) {
    if (c < 0x80) {
      out.push_back(char(c));
    } else {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The secret mark's value, when the owner offers it.
bool markedSecret(Session& s, xcb_atom_t clipboard, xcb_atom_t hint, xcb_atom_t slot, xcb_atom_t incr,
                  const std::vector<xcb_atom_t>& offered) {
  if (!contains(offered, hint)) return false;
  std::optional<xcb_atom_t> answer = s.convert(clipboard, hint, slot);
  // An owner that will not say what its mark holds is taken at its mark.
  if (!answer || *answer == XCB_ATOM_NONE) return true;
  Session::Value value = s.read(*answer, incr, 64);
  std::string text(value.bytes.begin(), value.bytes.end());
  while (!text.empty() && (text.back() == '\0' || isspace(static_cast<unsigned char>(text.back()))))
    text.pop_back();
  size_t start = 0;
  while (start < text.size() && isspace(static_cast<unsigned char>(text[start]))) ++start;
  return text.substr(start) == "secret";
}

}  // namespace

ClipboardTextRead ReadClipboardTextFrom(const std::string& display, const SelectionReadLimits& limits,
                                        const std::atomic<bool>& cancel) {
  using Outcome = ClipboardTextRead::Outcome;
  ClipboardTextRead out;
  Session s(display, limits, cancel);
  if (!s.ok()) return out;
  std::vector<std::string> names{"CLIPBOARD", "TARGETS", "INCR", "HALVO_CLIPBOARD_READ",
                                 kPasswordManagerHint};
  names.insert(names.end(), kTextTargets.begin(), kTextTargets.end());
  const std::vector<xcb_atom_t> atoms = s.atoms(names);
  if (std::count(atoms.begin(), atoms.end(), XCB_ATOM_NONE) > 0) return out;
  const xcb_atom_t clipboard = atoms[0], targets = atoms[1], incr = atoms[2], slot = atoms[3],
                   hint = atoms[4];
  const xcb_atom_t utf8 = atoms[5], utf8Mime = atoms[6], latin1 = atoms[7];

  out.outcome = Outcome::NoText;
  if (!s.hasOwner(clipboard)) return out;
  bool answered = false;
  std::vector<xcb_atom_t> offered = s.targets(clipboard, targets, slot, incr, answered);
  if (!answered) {
    out.outcome = Outcome::NoAnswer;
    return out;
  }
  if (markedSecret(s, clipboard, hint, slot, incr, offered)) {
    out.outcome = Outcome::Secret;
    return out;
  }
  // An owner that lists no targets is asked for the plain text forms directly.
  std::vector<xcb_atom_t> candidates;
  for (size_t i = 0; i < kTextTargets.size(); ++i) {
    if (offered.empty() ? (atoms[5 + i] == utf8 || atoms[5 + i] == latin1) : contains(offered, atoms[5 + i]))
      candidates.push_back(atoms[5 + i]);
  }
  if (candidates.empty()) {
    // Something else is offered (a picture, files): the caller may ask for the picture.
    out.picture = !offered.empty();
    return out;
  }
  for (xcb_atom_t target : candidates) {
    ++out.textFetches;
    std::optional<xcb_atom_t> answer = s.convert(clipboard, target, slot);
    if (!answer) {
      out.outcome = Outcome::NoAnswer;
      return out;
    }
    if (*answer == XCB_ATOM_NONE) continue;  // refused: the next form
    Session::Value value = s.read(*answer, incr, limits.bytes);
    if (!value.answered) {
      out.outcome = Outcome::NoAnswer;
      return out;
    }
    if (value.tooLong) {
      out.outcome = Outcome::TooLong;
      return out;
    }
    std::vector<uint8_t>& b = value.bytes;
    while (!b.empty() && b.back() == 0) b.pop_back();  // a closing zero some programs add
    // UTF-8 as asked, or as the owner's answer says; Latin-1 for STRING and for anything that is
    // not UTF-8 at all.
    const bool latin1Form =
        value.type == latin1 || (value.type != utf8 && target != utf8Mime && !validUtf8(b));
    out.text = latin1Form || !validUtf8(b) ? latin1ToUtf8(b) : std::string(b.begin(), b.end());
    out.outcome = Outcome::Text;
    return out;
  }
  return out;
}

ClipboardPictureRead ReadClipboardPictureFrom(
    const std::string& display, const SelectionReadLimits& limits, const std::vector<std::string>& mimeTypes,
    const std::function<bool(const std::vector<uint8_t>&, const std::string&)>& acceptHead,
    const std::atomic<bool>& cancel) {
  ClipboardPictureRead out;
  Session s(display, limits, cancel);
  if (!s.ok()) return out;
  std::vector<std::string> names{"CLIPBOARD", "TARGETS", "INCR", "HALVO_CLIPBOARD_READ",
                                 kPasswordManagerHint};
  names.insert(names.end(), mimeTypes.begin(), mimeTypes.end());
  const std::vector<xcb_atom_t> atoms = s.atoms(names);
  if (std::count(atoms.begin(), atoms.begin() + 5, XCB_ATOM_NONE) > 0) return out;
  const xcb_atom_t clipboard = atoms[0], targets = atoms[1], incr = atoms[2], slot = atoms[3],
                   hint = atoms[4];
  bool answered = false;
  const std::vector<xcb_atom_t> offered = s.targets(clipboard, targets, slot, incr, answered);
  if (!answered || offered.empty()) return out;
  if (markedSecret(s, clipboard, hint, slot, incr, offered)) {
    out.secret = true;
    return out;
  }
  for (size_t i = 0; i < mimeTypes.size(); ++i) {
    const xcb_atom_t target = atoms[5 + i];
    if (!contains(offered, target)) continue;
    std::optional<xcb_atom_t> answer = s.convert(clipboard, target, slot);
    if (!answer) return out;
    if (*answer == XCB_ATOM_NONE) continue;
    const std::string& type = mimeTypes[i];
    Session::Value value = s.read(*answer, incr, limits.bytes,
                                  [&](const std::vector<uint8_t>& head) { return acceptHead(head, type); });
    if (!value.answered) return out;
    if (value.tooLong) {
      out.tooLarge = true;
      return out;
    }
    out.ok = !value.bytes.empty();
    out.bytes = std::move(value.bytes);
    out.mimeType = type;
    return out;
  }
  return out;
}

}  // namespace halvo::host
