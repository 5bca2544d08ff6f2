#include "desktop/widgets/ball/window_cover.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include "desktop/widgets/ball/window_cover_win.h"
#endif
#ifdef HALVO_HAS_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace halvo::desktop {

bool rectCovered(const QRect& target, const std::vector<QRect>& above) {
  if (target.isEmpty()) return false;
  QRegion left(target);
  for (const QRect& r : above) {
    left -= r;
    if (left.isEmpty()) return true;
  }
  return false;
}

namespace {

#ifdef HALVO_HAS_XCB
template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> own(T* reply) {
  return XcbReply<T>(reply, &std::free);
}

// The root window's children in stacking order (bottom first) are the top-level windows, or
// the window manager's frames around them: find the one that holds ours, then the viewable ones
// above it.
bool x11Covered(const QWindow* handle) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return false;
  xcb_connection_t* c = x11->connection();
  xcb_window_t top = static_cast<xcb_window_t>(handle->winId());
  xcb_window_t root = XCB_NONE;
  for (int depth = 0; depth < 16; ++depth) {
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
    if (!tree) return false;
    root = tree->root;
    if (tree->parent == root || tree->parent == XCB_NONE) break;
    top = tree->parent;
  }
  auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  int index = 0;
  while (index < count && children[index] != top) ++index;
  if (index == count) return false;
  auto ownGeometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
  if (!ownGeometry) return false;
  const int ownBorder = ownGeometry->border_width;
  const QRect target(ownGeometry->x, ownGeometry->y, ownGeometry->width + 2 * ownBorder,
                     ownGeometry->height + 2 * ownBorder);
  // Ask for every window above at once, then read the answers.
  struct Pending {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
  };
  std::vector<Pending> pending;
  for (int i = index + 1; i < count; ++i)
    pending.push_back({xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i])});
  std::vector<QRect> above;
  for (const Pending& p : pending) {
    auto attributes = own(xcb_get_window_attributes_reply(c, p.attributes, nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, p.geometry, nullptr));
    if (!attributes || !geometry) continue;
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
      continue;
    }
    const int border = geometry->border_width;
    above.emplace_back(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
  }
  return rectCovered(target, above);
}

// The root window's substructure: every top-level window (or window manager's frame) mapped,
// unmapped, configured (moved, resized, restacked), reparented or destroyed. Selected on the root
// in addition to what the toolkit already selects there (an event mask is per client).
class StackingWatch : public QAbstractNativeEventFilter {
public:
  static StackingWatch* instance() {
    static StackingWatch* watch = []() -> StackingWatch* {
      auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
      if (!x11 || !x11->connection() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
      xcb_connection_t* c = x11->connection();
      const xcb_setup_t* setup = xcb_get_setup(c);
      xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
      if (!screens.rem) return nullptr;
      const xcb_window_t root = screens.data->root;
      auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
      if (!attributes) return nullptr;
      const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
      xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
      xcb_flush(c);
      auto* w = new StackingWatch(root);  // for the process's life, as the connection
      qGuiApp->installNativeEventFilter(w);
      return w;
    }();
    return watch;
  }

  void add(QObject* context, std::function<void()> changed) {
    watchers_.push_back({QPointer<QObject>(context), std::move(changed)});
  }
  int changes() const { return changes_; }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t parent = XCB_NONE;
    switch (event->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY:
        parent = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->event;
        break;
      case XCB_MAP_NOTIFY:
        parent = reinterpret_cast<const xcb_map_notify_event_t*>(event)->event;
        break;
      case XCB_UNMAP_NOTIFY:
        parent = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->event;
        break;
      case XCB_CIRCULATE_NOTIFY:
        parent = reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->event;
        break;
      case XCB_DESTROY_NOTIFY:
        parent = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->event;
        break;
      case XCB_REPARENT_NOTIFY:
        parent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->event;
        break;
      default:
        return false;
    }
    if (parent != root_) return false;  // a window's own structure, which the toolkit handles
    ++changes_;
    if (!pending_) {
      // A window dragged across the screen sends dozens a second: one call for the burst.
      pending_ = true;
      QTimer::singleShot(0, qGuiApp, [this] { notify(); });
    }
    return false;  // the toolkit sees it too
  }

private:
  explicit StackingWatch(xcb_window_t root) : root_(root) {}
  void notify() {
    pending_ = false;
    std::erase_if(watchers_, [](const auto& w) { return w.first.isNull(); });
    const auto watchers = watchers_;
    for (const auto& [context, changed] : watchers)
      if (context) changed();
  }

  xcb_window_t root_;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers_;
  bool pending_ = false;
  int changes_ = 0;
};
#endif

}  // namespace

bool watchStacking(QObject* context, std::function<void()> changed) {
#ifdef HALVO_HAS_XCB
  if (StackingWatch* watch = StackingWatch::instance()) {
    watch->add(context, std::move(changed));
    return true;
  }
#else
  (void)context;
  (void)changed;
#endif
  return false;
}

int stackingChanges() {
#ifdef HALVO_HAS_XCB
  if (StackingWatch* watch = StackingWatch::instance()) return watch->changes();
#endif
  return 0;
}

bool coveredByOtherWindows(const QWidget* widget) {
  const QWidget* window = widget ? widget->window() : nullptr;
  const QWindow* handle = window ? window->windowHandle() : nullptr;
  if (!handle || !handle->isVisible()) return false;
#ifdef Q_OS_WIN
  ScreenRect own;
  std::vector<ScreenRect> above;
  if (!windowsAboveOf(reinterpret_cast<void*>(handle->winId()), &own, &above)) return false;
  std::vector<QRect> rects;
  rects.reserve(above.size());
  for (const ScreenRect& r : above)
    rects.emplace_back(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  return rectCovered(QRect(QPoint(own.left, own.top), QPoint(own.right - 1, own.bottom - 1)), rects);
#elif defined(HALVO_HAS_XCB)
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
  return x11Covered(handle);
#else
  return false;
#endif
}

}  // namespace halvo::desktop
