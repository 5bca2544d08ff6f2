// A library preloaded into the start-up probe (LD_PRELOAD) that writes, on the probe's timeline
// (standard error, the same clock as its own lines, HALVO_PROBE_T0), a line for each request of
// the main thread to the X server that the first frame can do without:
//   x11 round-trip         every wait for a reply (the thread sleeps until the server answers)
//   x11 query-pointer      the pointer's place asked (QCursor::pos)
//   x11 cursor             a cursor put on a window (the cursor theme is read first)
//   x11 configure          a window moved or resized
//   x11 frame              the window tree walked for a frame around the window
//   x11 atom               an atom's number waited for (its answer was not in yet)
// Only the calls made through the toolkit's plug-in are seen (calls inside libxcb are not).
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

bool onMainThread() { return syscall(SYS_gettid) == getpid(); }

void say(const char* what) {
  if (!onMainThread()) return;
  static const long long t0 = [] {
    const char* v = std::getenv("HALVO_PROBE_T0");
    return v ? std::atoll(v) : 0LL;
  }();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const double ms = static_cast<double>(ts.tv_sec * 1000000000LL + ts.tv_nsec - t0) / 1e6;
  std::fprintf(stderr, "%8.1f x11 %s\n", ms, what);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
  static auto real =
      next<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>("xcb_wait_for_reply");
  say("round-trip");
  return real(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
  static auto real =
      next<void* (*)(xcb_connection_t*, uint64_t, xcb_generic_error_t**)>("xcb_wait_for_reply64");
  say("round-trip");
  return real(c, request, e);
}

xcb_generic_error_t* xcb_request_check(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  static auto real =
      next<xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t)>("xcb_request_check");
  say("round-trip");
  return real(c, cookie);
}

xcb_intern_atom_reply_t* xcb_intern_atom_reply(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie,
                                               xcb_generic_error_t** e) {
  static auto real =
      next<xcb_intern_atom_reply_t* (*)(xcb_connection_t*, xcb_intern_atom_cookie_t, xcb_generic_error_t**)>(
          "xcb_intern_atom_reply");
  // An answer already in is taken as the real call would take it.
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
    if (e)
      *e = error;
    else
      free(error);
    return static_cast<xcb_intern_atom_reply_t*>(reply);
  }
  say("atom");
  return real(c, cookie, e);
}

xcb_query_pointer_cookie_t xcb_query_pointer(xcb_connection_t* c, xcb_window_t window) {
  static auto real =
      next<xcb_query_pointer_cookie_t (*)(xcb_connection_t*, xcb_window_t)>("xcb_query_pointer");
  say("query-pointer");
  return real(c, window);
}

xcb_query_tree_cookie_t xcb_query_tree(xcb_connection_t* c, xcb_window_t window) {
  static auto real = next<xcb_query_tree_cookie_t (*)(xcb_connection_t*, xcb_window_t)>("xcb_query_tree");
  say("frame");
  return real(c, window);
}

xcb_void_cookie_t xcb_configure_window(xcb_connection_t* c, xcb_window_t window, uint16_t mask,
                                       const void* values) {
  static auto real = next<xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t, uint16_t, const void*)>(
      "xcb_configure_window");
  say("configure");
  return real(c, window, mask, values);
}

xcb_void_cookie_t xcb_change_window_attributes(xcb_connection_t* c, xcb_window_t window, uint32_t mask,
                                               const void* values) {
  static auto real = next<xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t, uint32_t, const void*)>(
      "xcb_change_window_attributes");
  if (mask & XCB_CW_CURSOR) say("cursor");
  return real(c, window, mask, values);
}

}  // extern "C"
