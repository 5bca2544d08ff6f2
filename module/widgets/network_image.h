// Images from the network for the shared views: one manager with a disk cache for the whole
// module. Only http(s) addresses are fetched; nothing else (file:, UNC paths) is ever read.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QThreadPool;

namespace halvo {

// What a load gives: the picture at the size asked for, or a null image on failure; the picture's
// own size as its header tells it (invalid when the header could not be read or nothing came);
// and whether its bytes came, so that a null image with `arrived` is a picture that came but
// cannot be shown (too large to decode within the bound, or broken), not one that is missing.
struct LoadedPicture {
  QImage image;
  QSize size;
  bool arrived = false;
  bool undecodable() const { return arrived && image.isNull(); }
};

class NetworkImageLoader : public QObject {
  Q_OBJECT
public:
  // No picture the views show comes near this; a larger body is dropped as it arrives.
  static constexpr qint64 kMaxImageBytes = 16LL * 1024 * 1024;
  // The most memory one decode may take (its pixels at four bytes each). A picture is decoded at
  // the size it is shown: a JPEG is scaled while it is decoded (by a half, a quarter or an eighth,
  // then to the size asked for), so a photo of any size costs little more than its shown size; a
  // format without scaled decoding (PNG, BMP, ...) is decoded whole first. A picture whose decode
  // would pass this, as its header tells before anything is decoded, is refused (a 24 MP PNG
  // takes 94 MB; a few kilobytes of PNG can claim 6,000 x 6,000).
  static constexpr qint64 kMaxDecodeBytes = 128LL * 1024 * 1024;
  // What a picture is scaled down to cover when the caller names no size of its own.
  static constexpr int kDefaultCoverSide = 2048;

  static NetworkImageLoader& instance();
  // Calls `done` on the event loop with the image, or a null image on any failure (also a body
  // past kMaxImageBytes or a picture whose decode would pass kMaxDecodeBytes). The picture is
  // decoded off the UI thread and scaled down, keeping its aspect, to the smallest size that
  // still covers `cover` (device pixels; empty = kDefaultCoverSide square; a height of 1 covers
  // the width alone); it is never scaled up. When `context` is destroyed first the download is
  // cancelled, a decode still waiting for the worker is dropped before it starts, and `done` is
  // never called.
  void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
            QSize cover = QSize());
  // The same, with the picture's own size and whether its bytes came.
  void loadPicture(const QUrl& url, QObject* context, std::function<void(const LoadedPicture&)> done,
                   QSize cover = QSize());
  static bool acceptable(const QUrl& url);
  // The decoding step alone, as load runs it on its worker: reads the size from the header,
  // refuses an unreadable size or a decode past kMaxDecodeBytes, decodes scaled down to cover
  // `cover`. `size`, when given, gets the size the header tells (invalid when it tells none).
  static QImage decode(const QByteArray& bytes, QSize cover, QSize* size = nullptr);
  // Work done so far, for the tests: pixels the decoder wrote (a JPEG's at the scale it was
  // decoded at, any other picture's whole), pictures refused by their header, decodes that ran on
  // the UI thread, decodes that ran, and decodes dropped because their page had gone.
  struct DecodeCounts {
    qint64 pixels = 0;
    int refused = 0;
    int onUiThread = 0;
    int decodes = 0;
    int dropped = 0;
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

// A picture fetched for a widget at the size the widget shows it: asked for once the widget has
// its size (call fit from its resize event), and again, larger, only when the widget grows past a
// quarter more than was asked and the picture has more pixels to give. A widget that lets go of
// its pixels (scrolled far away) calls release: a load on its way is cancelled (its download
// aborted, its decode dropped before it starts) and the next fit asks again.
class ShownPicture {
public:
  explicit ShownPicture(const QUrl& url);
  ~ShownPicture();
  // `cover`: the device pixels the picture must cover (a height of 1: the width alone). `done`
  // gets what NetworkImageLoader::loadPicture gives, while this object lives and the load has
  // not been released.
  void fit(QSize cover, std::function<void(const LoadedPicture&)> done);
  void release();
  QSize asked() const { return asked_; }
  bool loading() const { return request_ != nullptr; }

private:
  QUrl url_;
  QSize asked_;
  // The context of the load on its way: deleting it cancels the load.
  std::unique_ptr<QObject> request_;
  bool whole_ = false;  // the last answer was the whole picture (or a failure): nothing more to ask
};

}  // namespace halvo
