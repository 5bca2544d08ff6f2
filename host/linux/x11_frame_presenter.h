// Frames shown without the toolkit's backing store: each picture is uploaded once as a pixmap on
// the X server, and showing it is two requests that need no answer (the pixmap becomes the
// background of a child window laid over the whole window, which is then cleared to it).
//
// Why: the backing store asks the X server for an answer before every paint that writes into the
// picture it shares with the server, which wakes the program a second time each frame, and a
// window whose shape grows is sent the exposes of its new parts, which wake it a third time. The
// child window takes no input (an empty input shape: the pointer, the cursor and the clicks stay
// the window's) and selects no events, so the parts a new shape uncovers are filled by the X
// server from the background, with no expose sent to the program.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <unordered_map>

namespace halvo::host {

class X11FramePresenter {
public:
  X11FramePresenter() = default;
  ~X11FramePresenter();
  X11FramePresenter(const X11FramePresenter&) = delete;
  X11FramePresenter& operator=(const X11FramePresenter&) = delete;

  // Shows `frame` (device pixels, RGB32, the size of the window) over the X window `window`.
  // False where it cannot (no X11, a pixel layout the server does not take, no input shapes):
  // the caller paints as usual.
  bool show(uint32_t window, const QImage& frame);
  // The toolkit draws the window itself again: the frames' window goes, its pixels show.
  void withdraw();
  // The X window was made anew (the frames' window went with the old one).
  void forgetWindow();
  // The pictures uploaded so far are of no more use (what is drawn changed).
  void dropFrames();
  bool showing() const { return mapped_; }
  // Pictures uploaded to the X server, and frames shown.
  int uploads() const { return uploads_; }
  int shown() const { return shown_; }
  // At most this many pictures are kept on the X server (a turn of the floating ball's aura is
  // 27 frames): past it they are all dropped and uploaded again as shown.
  static constexpr size_t kMaxPixmaps = 64;

private:
  bool prepare(uint32_t window, QSize size);
  uint32_t upload(const QImage& frame);

  bool unsupported_ = false;
  uint32_t parent_ = 0;
  uint32_t child_ = 0;
  QSize childSize_;
  uint8_t depth_ = 0;
  uint32_t gc_ = 0;
  bool mapped_ = false;
  std::unordered_map<qint64, uint32_t> pixmaps_;
  int uploads_ = 0;
  int shown_ = 0;
};

}  // namespace halvo::host
