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
  static NetworkImageLoader& instance();
  // Calls `done` on the event loop with the image, or a null image on any failure.
  // `context` ends the request's interest when it is destroyed.
  void load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done);
  static bool acceptable(const QUrl& url);

private:
  NetworkImageLoader();
  QNetworkAccessManager* manager_;
};

}  // namespace halvo
