// Images from the network for the shared views: one manager with a disk cache for the whole
// module. Only http(s) addresses are fetched; nothing else (file:, UNC paths) is ever read.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QThreadPool;

namespace halvo {

class NetworkImageLoader : public QObject {
  Q_OBJECT
public:
  // No picture the views show comes near this; a larger body is dropped as it arrives.
  static constexpr qint64 kMaxImageBytes = 16LL * 1024 * 1024;
  // A few kilobytes of a compressed picture can claim any size: past this many pixels (as the
  // header says, before anything is decoded) the picture is refused. 4096 x 4096 keeps a
  // 12-megapixel phone photo and holds one decode under 64 MB.
  static constexpr qint64 kMaxPixels = 4096LL * 4096;
  // What a picture is scaled down to cover when the caller names no size of its own: no view
  // shows a network picture larger than this.
  static constexpr int kDefaultCoverSide = 2048;

  static NetworkImageLoader& instance();
  // Calls `done` on the event loop with the image, or a null image on any failure (also a body
  // past kMaxImageBytes or a picture past kMaxPixels). The picture is decoded off the UI thread
  // and scaled down, keeping its aspect, to the smallest size that still covers `cover` (device
  // pixels; empty = kDefaultCoverSide square); it is never scaled up. When `context` is
  // destroyed first the download is cancelled and `done` is never called.
  void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
            QSize cover = QSize());
  static bool acceptable(const QUrl& url);
  // The decoding step alone, as load runs it on its worker: reads the size from the header,
  // refuses past kMaxPixels or an unreadable size, decodes scaled down to cover `cover`.
  static QImage decode(const QByteArray& bytes, QSize cover);
  // Work done so far, for the tests: pixels the decoder was let loose on (the picture's full
  // size as its header gives it), pictures refused by their header, decodes that ran on the UI
  // thread.
  struct DecodeCounts {
    qint64 pixels = 0;
    int refused = 0;
    int onUiThread = 0;
  };
  static DecodeCounts decodeCounts();
  // Sees every address the loader is asked for, before anything is checked or fetched; false
  // keeps it from being fetched (the fuzz targets stay off the network). None by default.
  static void setRequestObserver(std::function<bool(const QUrl&)> observer);

private:
  NetworkImageLoader();
  QNetworkAccessManager* manager_;
  // One worker: pictures decode one after another, so a page of large ones holds one decode's
  // memory at a time.
  QThreadPool* decoder_;
};

}  // namespace halvo
