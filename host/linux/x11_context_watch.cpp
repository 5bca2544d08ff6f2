#include "host/linux/x11_context_watch.h"

#include "host/linux/x11_windows.h"

#include <unistd.h>
#include <QFileInfo>
#include <QGuiApplication>

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include "host/linux/x11_connection.h"
#include "host/linux/x11_extensions.h"

namespace halvo::host {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t a = reply->atom;
  free(reply);
  return a;
}

}  // namespace

std::string ExecutableNameOfProcess(qint64 pid) {
  if (pid <= 0) return {};
  // The link names the program file itself; unreadable for other users' processes.
  QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  if (target.isEmpty()) return {};
  target.remove(QStringLiteral(" (deleted)"));
  return QFileInfo(target).fileName().toStdString();
}

X11ContextWatch::X11ContextWatch(std::function<DesktopHost*()> host, std::function<quintptr()> ownWindow,
                                 QObject* parent)
    : QObject(parent), host_(std::move(host)), ownWindow_(std::move(ownWindow)) {}

X11ContextWatch::~X11ContextWatch() { stop(); }

bool X11ContextWatch::start() {
  if (watching_) return true;
  X11Connection x = x11Connection();
  if (!x.connection) return false;
  // Add property changes to what this connection hears from the root window; the toolkit's own
  // selection on the root stays as it was.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(x.connection, xcb_get_window_attributes(x.connection, x.root), nullptr);
  if (!attributes) return false;
  uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
  free(attributes);
  xcb_change_window_attributes(x.connection, x.root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x.connection);
  qApp->installNativeEventFilter(this);
  watching_ = true;
  return true;
}

void X11ContextWatch::stop() {
  if (!watching_) return;
  if (qApp) qApp->removeNativeEventFilter(this);
  watching_ = false;
}

bool X11ContextWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
  X11Connection x = x11Connection();
  if (!x.connection || notify->window != x.root || notify->atom != atom(x.connection, "_NET_ACTIVE_WINDOW")) {
    return false;
  }
  // As the Windows hook skips the program's own process; the report itself runs later in the
  // event loop, never inside the toolkit's event dispatch.
  std::optional<X11WindowInfo> active = X11ActiveWindow();
  if (active && active->pid == getpid()) return false;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (DesktopHost* host = host_()) host->OnForegroundChanged();
      },
      Qt::QueuedConnection);
  return false;  // the toolkit follows the same property
}

std::optional<ForegroundWindow> X11ContextWatch::foreground() const {
  std::optional<X11WindowInfo> active = X11ActiveWindow();
  if (!active || active->id == ownWindow_()) return std::nullopt;
  return ForegroundWindow{ExecutableNameOfProcess(active->pid), active->title};
}

std::optional<InputTicks> X11ContextWatch::inputTicks() const {
  X11Connection x = x11Connection();
  if (!x.display) return std::nullopt;
  const X11ScreenSaverCalls* saver = X11ScreenSaver();
  int eventBase = 0, errorBase = 0;
  if (!saver || !saver->queryExtension(x.display, &eventBase, &errorBase)) return std::nullopt;
  XScreenSaverInfo* info = saver->allocInfo();
  if (!info) return std::nullopt;
  std::optional<InputTicks> ticks;
  if (saver->queryInfo(x.display, DefaultRootWindow(x.display), info)) {
    // The extension gives the idle time itself; as ticks it is "now" with the input at 0.
    ticks = InputTicks{static_cast<uint32_t>(info->idle), 0};
  }
  XFree(info);
  return ticks;
}

}  // namespace halvo::host
