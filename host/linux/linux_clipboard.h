// The clipboard on Linux: change notices while the watch is on (the X server's owner-change
// notices through XFixes, as Windows' clipboard listener; QClipboard's signal without X11), the
// text and whether its source marked it secret, the host's own writes, and the copied picture.
//
// Another program's clipboard is read on a thread of its own with a connection of its own, once
// per change (x11_selection_reader.h): the owner may take seconds to answer, and the toolkit's
// own read would wait for it on the thread that draws the window. The host hears of the change
// (OnClipboardUpdate) once the text is in; a picture is fetched, decoded, scaled and encoded on
// that thread too, when the host asks for it, and reported through OnClipboardImageSaved.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "host/core/desktop_host.h"

namespace halvo::host {

class LinuxClipboard : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
public:
  explicit LinuxClipboard(std::function<DesktopHost*()> host, QObject* parent = nullptr);
  ~LinuxClipboard() override;

  bool setListening(bool on);
  // What the last read brought, while the host hears of it; the toolkit's own copy for our write.
  ClipboardText read() const;
  bool write(const std::string& text);
  // True when the clipboard's content is marked as a password manager's secret.
  bool isSecret() const;
  // Saves the clipboard's picture as a capture file in `folder` away from the UI thread; the host
  // hears of the path (empty: none saved) through OnClipboardImageSaved.
  bool startPictureSave(const std::string& folder);
  // The same, waited for (the channel's own `clipboardImage`).
  std::string savePictureNow(const std::string& folder);

  // What the clipboard cost, counted for the tests: the owner's conversions of the text, the
  // pictures decoded and encoded, and how many of those ran on the UI thread.
  struct Work {
    int textFetches = 0;
    int picturesSaved = 0;
    int picturesOnUiThread = 0;
    uint64_t pixelsDecoded = 0;
  };
  Work work() const { return work_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  struct Job {
    bool text = false;
    // Runs on the lane's thread, called off by `cancel`; what it returns runs on the UI thread
    // after it.
    std::function<std::function<void()>(const std::atomic<bool>& cancel)> run;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  };
  // Texts and pictures are read on lanes of their own, one read at a time each: a picture that
  // takes its time never holds up the text of the next copy.
  struct Lane {
    std::deque<Job> jobs;
    std::shared_ptr<std::atomic<bool>> running;  // the running read's flag, null when idle
    std::thread reader;
  };
  void postUpdate();
  // Whether the X server names one of our windows as the clipboard's owner (true without X11).
  bool ownsX11Clipboard() const;
  bool ownWindow(uint32_t window) const;
  void retryWrite(const QString& text, quint64 generation, int attempt);
  void enqueue(Job job);
  void runNext(Lane& lane);
  void readText();
  std::string displayName() const;

  static constexpr int kWriteAttempts = 5;
  quint64 writeGeneration_ = 0;

  std::function<DesktopHost*()> host_;
  QMetaObject::Connection listening_;
  bool filtering_ = false;
  int fixesEventBase_ = -1;
  unsigned long clipboardAtom_ = 0;

  std::optional<ClipboardText> current_;  // the text read, while the host hears of it
  Lane texts_;
  Lane pictures_;
  Work work_;
};

}  // namespace halvo::host
