#include "host/linux/linux_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <cstdlib>
#include <cstring>

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include <X11/extensions/Xfixes.h>

#include "host/core/clipboard_watch.h"
#include "host/linux/x11_selection_probe.h"
#include "host/linux/x11_connection.h"

namespace halvo::host {

namespace {
// KDE's and KeePassXC's mark for content a clipboard history must not keep.
constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";
// The most bytes a text within the limit can take in any text target we accept (three per
// UTF-16 unit in UTF-8), and a closing zero some programs add.
constexpr uint64_t kClipboardTextByteLimit = 3 * uint64_t{kClipboardTextLimit} + 1;
// How long the size probe waits for the clipboard's owner (the toolkit waits 5 s for its text).
constexpr std::chrono::milliseconds kProbeTimeout{2000};
}  // namespace

LinuxClipboard::LinuxClipboard(std::function<DesktopHost*()> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

LinuxClipboard::~LinuxClipboard() { setListening(false); }

void LinuxClipboard::postUpdate() {
  // Queued, as Windows posts its update: our own write is announced inside setText, before the
  // host has marked the write as its own.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (DesktopHost* host = host_()) host->OnClipboardUpdate();
      },
      Qt::QueuedConnection);
}

bool LinuxClipboard::setListening(bool on) {
  Display* display = x11Connection().display;
  if (!on) {
    disconnect(listening_);
    if (filtering_) {
      if (display) XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboardAtom_, 0);
      qApp->removeNativeEventFilter(this);
      filtering_ = false;
    }
    return false;
  }
  if (filtering_ || listening_) return true;
  int errorBase = 0;
  if (display && XFixesQueryExtension(display, &fixesEventBase_, &errorBase)) {
    // The toolkit's own change signal trusts the new owner's timestamp, and a program whose clock
    // lags ours goes unnoticed; the server's owner-change notice does not depend on it.
    clipboardAtom_ = XInternAtom(display, "CLIPBOARD", False);
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), clipboardAtom_,
                               XFixesSetSelectionOwnerNotifyMask);
    XFlush(display);
    qApp->installNativeEventFilter(this);
    filtering_ = true;
    return true;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  // Only the clipboard proper, not the mouse selection, as the Windows clipboard.
  listening_ = connect(clipboard, &QClipboard::dataChanged, this, &LinuxClipboard::postUpdate);
  return static_cast<bool>(listening_);
}

bool LinuxClipboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || fixesEventBase_ < 0) return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != fixesEventBase_ + XFixesSelectionNotify) return false;
  // The notice's layout: type, subtype, sequence, window, owner, selection.
  const auto* bytes = reinterpret_cast<const uint8_t*>(event);
  uint32_t window = 0, selection = 0;
  memcpy(&window, bytes + 4, 4);
  memcpy(&selection, bytes + 12, 4);
  if (window != x11Connection().root || selection != clipboardAtom_) return false;
  postUpdate();
  return false;  // the toolkit keeps its own view of the clipboard up to date
}

bool LinuxClipboard::isSecret() const {
  const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
  return data && data->hasFormat(kPasswordManagerHint) &&
         data->data(kPasswordManagerHint).trimmed() == "secret";
}

ClipboardText LinuxClipboard::read() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return {};
  ClipboardText content;
  content.secret = isSecret();
  if (content.secret || !data->hasText()) return content;
  // The toolkit reads and converts the whole text before we could see its length, so another
  // program's text is measured first: one too long for the limit is never fetched.
  if (!ownsX11Clipboard()) {
    X11Connection x = x11Connection();
    if (x.display) {
      const ClipboardTextProbe probe = ProbeClipboardText(DisplayString(x.display), kProbeTimeout);
      using Outcome = ClipboardTextProbe::Outcome;
      if (probe.outcome == Outcome::NoText) return content;
      if (probe.outcome == Outcome::NoAnswer) {
        content.unanswered = true;
        return content;
      }
      if (probe.outcome == Outcome::Answered && probe.bytes > kClipboardTextByteLimit) {
        content.tooLong = true;
        return content;
      }
    }
  }
  const QString text = data->text();
  if (size_t(text.size()) > kClipboardTextLimit) {
    content.tooLong = true;
    return content;
  }
  content.text = text.toStdString();
  return content;
}

bool LinuxClipboard::ownsX11Clipboard() const {
  X11Connection x = x11Connection();
  if (!x.connection || !x.display) return true;  // nothing to ask: trust the toolkit
  const xcb_atom_t clipboard = static_cast<xcb_atom_t>(XInternAtom(x.display, "CLIPBOARD", False));
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(x.connection, xcb_get_selection_owner(x.connection, clipboard), nullptr);
  if (!reply) return false;
  const xcb_window_t owner = reply->owner;
  free(reply);
  // Every window this connection makes carries the connection's resource base.
  const xcb_setup_t* setup = xcb_get_setup(x.connection);
  return owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

bool LinuxClipboard::write(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  const quint64 generation = ++writeGeneration_;
  clipboard->setText(QString::fromStdString(text));
  if (ownsX11Clipboard()) return true;
  // The server refuses an owner whose timestamp is older than the current owner's: another program
  // took the clipboard an instant ago and the toolkit has not read that notice yet, so its clock
  // lags. Once the loop has read the pending notices the same write goes through.
  retryWrite(QString::fromStdString(text), generation, 1);
  return true;
}

void LinuxClipboard::retryWrite(const QString& text, quint64 generation, int attempt) {
  QTimer::singleShot(attempt * 20, this, [this, text, generation, attempt] {
    if (generation != writeGeneration_) return;  // a newer write replaced this one
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    clipboard->setText(text);
    if (ownsX11Clipboard()) return;
    if (attempt < kWriteAttempts) {
      retryWrite(text, generation, attempt + 1);
    } else {
      qWarning("clipboard: another program keeps the clipboard; the write was dropped");
    }
  });
}

}  // namespace halvo::host
