// Work the toolkit does once per process, before its first text and its first picture: loading
// the system's font configuration and font list, reading which image codecs its plug-ins offer,
// making the global pool's threads and, on X11 and Wayland, connecting to the session bus. Left
// to the first page, it all lies between the start and that page's first frame; started on a
// thread of its own as the app module loads, it is done by the time the page needs it. It is all
// guarded by the toolkit's own locks, so a page that comes sooner only waits for what is left.
#pragma once

#include <thread>

namespace halvo::engine {

class ToolkitWarmUp {
public:
  // Needs the application object. Does nothing where the toolkit's font list is not known to
  // load safely off the main thread (Windows).
  ToolkitWarmUp();
  // Waits for the thread (a few milliseconds at most).
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

private:
  std::thread thread_;
};

}  // namespace halvo::engine
