#include "host/linux/x11_frame_presenter.h"

#include <QSysInfo>

#include <algorithm>
#include <cstdlib>
#include <memory>

// X11 headers last: their macros (None, Bool, ...) would break Qt's.
#include "host/linux/x11_connection.h"
#include "host/linux/x11_extensions.h"

namespace halvo::host {

namespace {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> own(T* reply) {
  return XcbReply<T>(reply, &std::free);
}

// Input shapes came with version 1.1 of the shape extension; asked once per process.
bool hasInputShapes(Display* display) {
  static const bool has = [display] {
    const X11ShapeCalls* shape = X11Shape();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!shape || !shape->queryExtension(display, &event, &error)) return false;
    if (!shape->queryVersion(display, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 1);
  }();
  return has;
}

// Whether a QImage of 32-bit pixels (0xffRRGGBB in the machine's byte order) is what the X
// server reads for a window of `depth` and `visual`: 32 bits a pixel, red, green and blue in the
// usual masks, and the machine's byte order.
bool takesRgb32(xcb_connection_t* c, uint8_t depth, xcb_visualid_t visual) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian) return false;
  bool format = false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == depth) format = it.data->bits_per_pixel == 32;
  }
  if (!format) return false;
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d)) {
      if (d.data->depth != depth) continue;
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id != visual) continue;
        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
               v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
      }
    }
  }
  return false;
}

}  // namespace

X11FramePresenter::~X11FramePresenter() {
  const X11Connection x = x11Connection();
  if (!x.connection) return;
  dropFrames();
  if (gc_) xcb_free_gc(x.connection, gc_);
  if (child_) xcb_destroy_window(x.connection, child_);
  xcb_flush(x.connection);
}

bool X11FramePresenter::prepare(uint32_t window, QSize size) {
  const X11Connection x = x11Connection();
  if (unsupported_ || !x.connection || !x.display || !window) return false;
  xcb_connection_t* c = x.connection;
  if (child_ && parent_ != window) forgetWindow();
  if (!child_) {
    // Once per X window: a few answers from the server, none per frame.
    if (!hasInputShapes(x.display)) {
      unsupported_ = true;
      return false;
    }
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!geometry || !attributes) return false;
    if (!takesRgb32(c, geometry->depth, attributes->visual)) {
      unsupported_ = true;
      return false;
    }
    if (depth_ != geometry->depth && gc_) {
      // Pictures of another depth cannot be the new window's background.
      dropFrames();
      xcb_free_gc(c, gc_);
      gc_ = 0;
    }
    depth_ = geometry->depth;
    parent_ = window;
    child_ = xcb_generate_id(c);
    // No events at all: its exposes are filled from its background by the server itself.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, child_, window, 0, 0, uint16_t(std::max(1, size.width())),
                      uint16_t(std::max(1, size.height())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values);
    childSize_ = size;
    mapped_ = false;
    // An empty input shape: for the pointer it is not there, the window under it gets it all.
    X11Shape()->combineRectangles(x.display, child_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(x.display);
  }
  if (size != childSize_) {
    const uint32_t extent[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(c, child_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
    childSize_ = size;
  }
  if (!gc_) {
    gc_ = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_pixmap_t scratch = xcb_generate_id(c);
    xcb_create_pixmap(c, depth_, scratch, window, 1, 1);
    xcb_create_gc(c, gc_, scratch, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    xcb_free_pixmap(c, scratch);
  }
  return true;
}

uint32_t X11FramePresenter::upload(const QImage& frame) {
  xcb_connection_t* c = x11Connection().connection;
  if (auto it = pixmaps_.find(frame.cacheKey()); it != pixmaps_.end()) return it->second;
  if (pixmaps_.size() >= kMaxPixmaps) dropFrames();
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, depth_, pixmap, parent_, uint16_t(frame.width()), uint16_t(frame.height()));
  // In bands of rows that fit a request (the request's own header is 24 bytes).
  const size_t rowBytes = size_t(frame.width()) * 4;
  const size_t maxBytes = size_t(xcb_get_maximum_request_length(c)) * 4 - 24;
  const int rowsPerRequest = std::max(1, int(maxBytes / rowBytes));
  for (int y = 0; y < frame.height(); y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, frame.height() - y);
    if (frame.bytesPerLine() == qsizetype(rowBytes)) {
      xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(frame.width()), uint16_t(rows), 0,
                    int16_t(y), 0, depth_, uint32_t(rowBytes * size_t(rows)), frame.constScanLine(y));
    } else {
      for (int r = 0; r < rows; ++r) {
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(frame.width()), 1, 0,
                      int16_t(y + r), 0, depth_, uint32_t(rowBytes), frame.constScanLine(y + r));
      }
    }
  }
  pixmaps_.emplace(frame.cacheKey(), pixmap);
  ++uploads_;
  return pixmap;
}

bool X11FramePresenter::show(uint32_t window, const QImage& frame) {
  if (frame.isNull() || frame.format() != QImage::Format_RGB32) return false;
  if (!prepare(window, frame.size())) return false;
  xcb_connection_t* c = x11Connection().connection;
  const uint32_t pixmap = upload(frame);
  xcb_change_window_attributes(c, child_, XCB_CW_BACK_PIXMAP, &pixmap);
  if (mapped_) {
    // Filled with its new background, no expose sent (the last argument).
    xcb_clear_area(c, 0, child_, 0, 0, 0, 0);
  } else {
    xcb_map_window(c, child_);
    mapped_ = true;
  }
  xcb_flush(c);
  ++shown_;
  return true;
}

void X11FramePresenter::withdraw() {
  if (!mapped_) return;
  mapped_ = false;
  const X11Connection x = x11Connection();
  if (!x.connection || !child_) return;
  xcb_unmap_window(x.connection, child_);
  xcb_flush(x.connection);
}

void X11FramePresenter::forgetWindow() {
  // Destroyed by the X server with its parent: its id is not ours to free again.
  child_ = 0;
  parent_ = 0;
  mapped_ = false;
}

void X11FramePresenter::dropFrames() {
  const X11Connection x = x11Connection();
  if (x.connection) {
    for (const auto& [key, pixmap] : pixmaps_) xcb_free_pixmap(x.connection, pixmap);
  }
  pixmaps_.clear();
}

}  // namespace halvo::host
