// Images from the network for the shared views: one manager with a disk cache for the whole
// module. Only http(s) addresses are fetched; nothing else (file:, UNC paths) is ever read.
#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace halvo {

class NetworkImageLoader : public QObject {
  Q_OBJECT
public:
  // No picture the views show comes near this; a larger body is dropped as it arrives.
  static constexpr qint64 kMaxImageBytes = 16LL * 1024 * 1024;

  static NetworkImageLoader& instance();
  // Calls `done` on the event loop with the image, or a null image on any failure (also a body
  // past kMaxImageBytes). When `context` is destroyed first the download is cancelled and `done`
  // is never called.
  void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done);
  static bool acceptable(const QUrl& url);
  // Sees every address the loader is asked for, before anything is checked or fetched; false
  // keeps it from being fetched (the fuzz targets stay off the network). None by default.
  static void setRequestObserver(std::function<bool(const QUrl&)> observer);

private:
  NetworkImageLoader();
  QNetworkAccessManager* manager_;
};

}  // namespace halvo
