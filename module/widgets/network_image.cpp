#include "widgets/network_image.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace halvo {

NetworkImageLoader& NetworkImageLoader::instance() {
  static NetworkImageLoader* loader = new NetworkImageLoader();
  return *loader;
}

NetworkImageLoader::NetworkImageLoader() : manager_(new QNetworkAccessManager(this)) {
  auto* cache = new QNetworkDiskCache(manager_);
  cache->setCacheDirectory(
      QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("images"));
  cache->setMaximumCacheSize(64LL * 1024 * 1024);
  manager_->setCache(cache);
  // Never from https down to http.
  manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

bool NetworkImageLoader::acceptable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void NetworkImageLoader::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done) {
  QPointer<QObject> guard(context);
  if (!acceptable(url)) {
    QTimer::singleShot(0, context, [done] { done(QImage()); });
    return;
  }
  QNetworkRequest req(url);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  req.setTransferTimeout(30000);
  QNetworkReply* reply = manager_->get(req);
  connect(reply, &QNetworkReply::finished, this, [reply, guard, done] {
    reply->deleteLater();
    if (!guard) return;
    QImage img;
    if (reply->error() == QNetworkReply::NoError) img.loadFromData(reply->readAll());
    done(img);
  });
}

}  // namespace halvo
