#include "widgets/network_image.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace halvo {

namespace {
std::function<bool(const QUrl&)>& requestObserver() {
  static std::function<bool(const QUrl&)> observer;
  return observer;
}
}  // namespace

void NetworkImageLoader::setRequestObserver(std::function<bool(const QUrl&)> observer) {
  requestObserver() = std::move(observer);
}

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
  if (requestObserver() && !requestObserver()(url)) return;
  if (!acceptable(url)) {
    QTimer::singleShot(0, context, [done] { done(QImage()); });
    return;
  }
  QNetworkRequest req(url);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  req.setTransferTimeout(30000);
  QNetworkReply* reply = manager_->get(req);
  // The body is taken as it arrives, a bounded piece at a time, so a server that never stops
  // sending is cut off at the limit instead of filling memory.
  constexpr qint64 kPieceBytes = 64 * 1024;
  reply->setReadBufferSize(kPieceBytes);
  struct Body {
    QByteArray bytes;
    bool tooLarge = false;
  };
  auto body = std::make_shared<Body>();
  const auto refuse = [reply, body] {
    if (body->tooLarge) return;
    body->tooLarge = true;
    body->bytes.clear();
    reply->abort();
  };
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse] {
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > kMaxImageBytes) refuse();
  });
  connect(reply, &QNetworkReply::readyRead, reply, [reply, body, refuse] {
    while (!body->tooLarge && reply->bytesAvailable() > 0) {
      body->bytes += reply->read(reply->bytesAvailable());
      if (body->bytes.size() > kMaxImageBytes) refuse();
    }
  });
  // Nobody wants the picture any more: the download ends with its widget.
  // A widget says it is going from inside its own destructor, while a pointer to it still
  // looks alive: the abort's answer must not reach it.
  auto gone = std::make_shared<bool>(false);
  if (context)
    connect(context, &QObject::destroyed, reply, [reply, gone] {
      *gone = true;
      reply->abort();
    });
  connect(reply, &QNetworkReply::finished, this, [reply, guard, done, body, gone] {
    reply->deleteLater();
    if (!guard || *gone) return;
    QImage img;
    if (reply->error() == QNetworkReply::NoError && !body->tooLarge) {
      body->bytes += reply->readAll();
      if (body->bytes.size() <= kMaxImageBytes) img.loadFromData(body->bytes);
    }
    body->bytes.clear();
    done(img);
  });
}

}  // namespace halvo
