#include "widgets/network_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>

namespace halvo {

namespace {
std::function<bool(const QUrl&)>& requestObserver() {
  static std::function<bool(const QUrl&)> observer;
  return observer;
}

std::atomic<qint64> decodedPixels{0};
std::atomic<int> refusedPictures{0};
std::atomic<int> decodesOnUiThread{0};
}  // namespace

NetworkImageLoader::DecodeCounts NetworkImageLoader::decodeCounts() {
  return {decodedPixels.load(), refusedPictures.load(), decodesOnUiThread.load()};
}

QImage NetworkImageLoader::decode(const QByteArray& bytes, QSize cover) {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    ++decodesOnUiThread;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  // A size the header does not tell cannot be bounded before decoding.
  if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels) {
    ++refusedPictures;
    return QImage();
  }
  // The reader's own limit as a second guard, should a decoder allocate more than the size says.
  reader.setAllocationLimit(int(kMaxPixels * 8 / (1024 * 1024)));
  if (!cover.isValid() || cover.isEmpty()) cover = QSize(kDefaultCoverSide, kDefaultCoverSide);
  const double scale =
      std::min(1.0, std::max(double(cover.width()) / size.width(), double(cover.height()) / size.height()));
  if (scale < 1.0) {
    reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                               std::max(1, int(std::lround(size.height() * scale)))));
  }
  decodedPixels += qint64(size.width()) * size.height();
  QImage image = reader.read();
  return image;
}

void NetworkImageLoader::setRequestObserver(std::function<bool(const QUrl&)> observer) {
  requestObserver() = std::move(observer);
}

NetworkImageLoader& NetworkImageLoader::instance() {
  static NetworkImageLoader* loader = new NetworkImageLoader();
  return *loader;
}

NetworkImageLoader::NetworkImageLoader()
    : manager_(new QNetworkAccessManager(this)), decoder_(new QThreadPool(this)) {
  decoder_->setMaxThreadCount(1);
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

void NetworkImageLoader::load(const QUrl& url, QObject* context, std::function<void(const QImage&)> done,
                              QSize cover) {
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
  connect(reply, &QNetworkReply::finished, this, [this, reply, guard, done, body, gone, cover] {
    reply->deleteLater();
    if (!guard || *gone) return;
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && !body->tooLarge) {
      body->bytes += reply->readAll();
      if (body->bytes.size() <= kMaxImageBytes) bytes = std::move(body->bytes);
    }
    body->bytes.clear();
    if (bytes.isEmpty()) {
      done(QImage());
      return;
    }
    // Decoding and scaling take the worker; the answer comes back on the event loop, and only
    // while somebody still wants it.
    decoder_->start([this, bytes = std::move(bytes), cover, guard, done, gone]() mutable {
      QImage image = decode(bytes, cover);
      bytes.clear();
      QMetaObject::invokeMethod(
          this,
          [guard = std::move(guard), done = std::move(done), gone = std::move(gone),
           image = std::move(image)] {
            if (guard && !*gone) done(image);
          },
          Qt::QueuedConnection);
    });
  });
}

}  // namespace halvo
