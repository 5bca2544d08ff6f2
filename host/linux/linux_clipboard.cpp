#include "host/linux/linux_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "host/linux/qt_capture_source.h"

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include <X11/extensions/Xfixes.h>

#include "host/core/capture_files.h"
#include "host/core/clipboard_watch.h"
#include "host/linux/x11_connection.h"
#include "host/linux/x11_selection_reader.h"

namespace halvo::host {

namespace {
// KDE's and KeePassXC's mark for content a clipboard history must not keep.
constexpr const char* kPasswordManagerHint = "x-kde-passwordManagerHint";
// The most bytes a text within the limit can take in any text target we accept (three per
// UTF-16 unit in UTF-8), and a closing zero some programs add.
constexpr uint64_t kClipboardTextByteLimit = 3 * uint64_t{kClipboardTextLimit} + 1;
// How long the reader waits for each answer of the clipboard's owner (the toolkit's own wait).
constexpr std::chrono::milliseconds kOwnerAnswerLimit{5000};
// How long a whole read may take, all its answers and parts together.
constexpr std::chrono::milliseconds kReadLimit{15000};

// The picture forms we ask for, in this order, where the image reader knows them.
std::vector<std::string> pictureTypes() {
  const QList<QByteArray> known = QImageReader::supportedMimeTypes();
  std::vector<std::string> out;
  for (const char* type :
       {"image/png", "image/jpeg", "image/bmp", "image/x-bmp", "image/tiff", "image/webp", "image/gif"}) {
    if (known.contains(QByteArray(type))) out.push_back(type);
  }
  return out;
}

bool onUiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

bool withinPixelBound(const QSize& size) {
  return !size.isValid() || uint64_t(size.width()) * uint64_t(size.height()) <= kClipboardPicturePixelLimit;
}

// The size its header announces is within our bound (unknown: the decode's own bound holds).
bool headWithinBound(const std::vector<uint8_t>& head) {
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(head.data()), qsizetype(head.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return withinPixelBound(reader.size());
}

struct PictureSave {
  std::string path;
  uint64_t pixels = 0;
  bool onUiThread = false;
};

// Decodes (scaled while decoding where the format allows it), scales and encodes the picture
// into a new capture file; a picture past the pixel bound is refused from its header.
PictureSave savePicture(const std::vector<uint8_t>& bytes, const std::string& folder) {
  PictureSave out;
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(int(kClipboardPicturePixelLimit * 4 / (1024 * 1024)) + 1);
  const QSize size = reader.size();
  if (!withinPixelBound(size)) return out;
  if (size.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
    const Size target = ScaledCaptureSize(size.width(), size.height());
    if (target != Size{size.width(), size.height()}) reader.setScaledSize(QSize(target.width, target.height));
  }
  const QImage image = reader.read();
  if (image.isNull()) return out;
  // The decoder's work is the picture's own size, whatever it was scaled to while decoding.
  const QSize decoded = size.isValid() ? size : image.size();
  out.pixels = uint64_t(decoded.width()) * uint64_t(decoded.height());
  out.onUiThread = onUiThread();
  out.path = SaveClipboardCapture(folder, [&](const std::string& temp, bool jpeg) {
    return QtCaptureSource::SaveImage(image, temp, jpeg);
  });
  return out;
}

ClipboardText fromRead(const ClipboardTextRead& r) {
  using Outcome = ClipboardTextRead::Outcome;
  ClipboardText content;
  switch (r.outcome) {
    case Outcome::Text: {
      const QString text = QString::fromUtf8(r.text.data(), qsizetype(r.text.size()));
      if (size_t(text.size()) > kClipboardTextLimit) {
        content.tooLong = true;
      } else {
        content.text = text.toStdString();
      }
      break;
    }
    case Outcome::Secret:
      content.secret = true;
      break;
    case Outcome::TooLong:
      content.tooLong = true;
      break;
    case Outcome::NoAnswer:
    case Outcome::Unavailable:
      content.unanswered = true;
      break;
    case Outcome::NoText:
      content.unanswered = !r.picture;  // nothing there at all: no picture to ask for either
      break;
  }
  return content;
}

}  // namespace

LinuxClipboard::LinuxClipboard(std::function<DesktopHost*()> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

LinuxClipboard::~LinuxClipboard() {
  setListening(false);
  for (Lane* lane : {&texts_, &pictures_}) {
    if (lane->running) *lane->running = true;
    if (lane->reader.joinable()) lane->reader.join();
  }
}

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
  uint32_t window = 0, owner = 0, selection = 0;
  memcpy(&window, bytes + 4, 4);
  memcpy(&owner, bytes + 8, 4);
  memcpy(&selection, bytes + 12, 4);
  if (window != x11Connection().root || selection != clipboardAtom_) return false;
  if (owner == XCB_NONE) return false;  // the owner went: nothing was copied
  if (ownWindow(owner)) {
    postUpdate();  // our own write: the toolkit has it in memory
  } else {
    readText();
  }
  return false;  // the toolkit keeps its own view of the clipboard up to date
}

std::string LinuxClipboard::displayName() const {
  Display* display = x11Connection().display;
  return display ? DisplayString(display) : std::string();
}

void LinuxClipboard::readText() {
  enqueue(Job{true, [this, display = displayName()](const std::atomic<bool>& cancel) -> std::function<void()> {
                const ClipboardTextRead r = ReadClipboardTextFrom(
                    display, {kOwnerAnswerLimit, kClipboardTextByteLimit, kReadLimit}, cancel);
                return [this, r] {
                  work_.textFetches += r.textFetches;
                  current_ = fromRead(r);
                  if (DesktopHost* host = host_()) host->OnClipboardUpdate();
                  current_.reset();
                };
              }});
}

bool LinuxClipboard::startPictureSave(const std::string& folder) {
  if (folder.empty()) return false;
  if (fixesEventBase_ < 0 || ownsX11Clipboard()) {
    // Without X11, or our own content: the toolkit holds it.
    const std::string path = savePictureNow(folder);
    QMetaObject::invokeMethod(
        this,
        [this, path] {
          if (DesktopHost* host = host_()) host->OnClipboardImageSaved(path);
        },
        Qt::QueuedConnection);
    return true;
  }
  enqueue(
      Job{false, [this, display = displayName(), folder, types = pictureTypes()](
                     const std::atomic<bool>& cancel) -> std::function<void()> {
            const ClipboardPictureRead r = ReadClipboardPictureFrom(
                display, {kOwnerAnswerLimit, kClipboardPictureByteLimit, kReadLimit}, types,
                [](const std::vector<uint8_t>& head, const std::string&) { return headWithinBound(head); },
                cancel);
            PictureSave saved;
            if (r.ok && !r.secret) saved = savePicture(r.bytes, folder);
            return [this, saved] {
              if (!saved.path.empty()) {
                ++work_.picturesSaved;
                work_.picturesOnUiThread += saved.onUiThread;
                work_.pixelsDecoded += saved.pixels;
              }
              if (DesktopHost* host = host_()) host->OnClipboardImageSaved(saved.path);
            };
          }});
  return true;
}

std::string LinuxClipboard::savePictureNow(const std::string& folder) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || folder.empty() || isSecret()) return {};
  // The encoded form the owner offers, so its size is checked before anything is decoded.
  for (const std::string& type : pictureTypes()) {
    const QString mime = QString::fromStdString(type);
    if (!data->hasFormat(mime)) continue;
    const QByteArray bytes = data->data(mime);
    if (bytes.isEmpty() || uint64_t(bytes.size()) > kClipboardPictureByteLimit) continue;
    const PictureSave saved = savePicture(std::vector<uint8_t>(bytes.begin(), bytes.end()), folder);
    if (saved.path.empty()) return {};
    ++work_.picturesSaved;
    work_.picturesOnUiThread += saved.onUiThread;
    work_.pixelsDecoded += saved.pixels;
    return saved.path;
  }
  return {};
}

void LinuxClipboard::enqueue(Job job) {
  Lane& lane = job.text ? texts_ : pictures_;
  // A read still running is for an earlier copy: its owner no longer holds the clipboard, and
  // one that sends slowly must not hold up this one. It is called off (a picture's ends with no
  // file), and so are pictures still waiting: the newest request reads what is there now.
  if (lane.running) *lane.running = true;
  if (job.text) {
    // Changes that come while a read runs are one read of the latest content.
    if (!lane.jobs.empty()) return;
  } else {
    for (Job& waiting : lane.jobs) *waiting.cancel = true;
  }
  lane.jobs.push_back(std::move(job));
  runNext(lane);
}

void LinuxClipboard::runNext(Lane& lane) {
  if (lane.running || lane.jobs.empty()) return;
  Job job = std::move(lane.jobs.front());
  lane.jobs.pop_front();
  lane.running = job.cancel;
  if (lane.reader.joinable()) lane.reader.join();
  lane.reader = std::thread([this, &lane, text = job.text, run = std::move(job.run), cancel = job.cancel] {
    std::function<void()> finish = run(*cancel);
    // Dropped with this object when it goes first (its destructor waits for the thread).
    QMetaObject::invokeMethod(
        this,
        [this, &lane, text, cancel, finish] {
          if (lane.reader.joinable()) lane.reader.join();
          lane.running.reset();
          // A text read called off for a later copy says nothing: the later read will.
          if (!(text && *cancel)) finish();
          runNext(lane);
        },
        Qt::QueuedConnection);
  });
}

bool LinuxClipboard::isSecret() const {
  const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
  return data && data->hasFormat(kPasswordManagerHint) &&
         data->data(kPasswordManagerHint).trimmed() == "secret";
}

ClipboardText LinuxClipboard::read() const {
  if (current_) return *current_;
  // Our own write (its text is in the toolkit's memory), or no X11 to read from.
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return {};
  ClipboardText content;
  content.secret = isSecret();
  if (content.secret || !data->hasText()) return content;
  const QString text = data->text();
  if (size_t(text.size()) > kClipboardTextLimit) {
    content.tooLong = true;
    return content;
  }
  content.text = text.toStdString();
  return content;
}

bool LinuxClipboard::ownWindow(uint32_t window) const {
  X11Connection x = x11Connection();
  if (!x.connection) return true;
  // Every window this connection makes carries the connection's resource base.
  const xcb_setup_t* setup = xcb_get_setup(x.connection);
  return window != XCB_NONE && (window & ~setup->resource_id_mask) == setup->resource_id_base;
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
  return ownWindow(owner);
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
