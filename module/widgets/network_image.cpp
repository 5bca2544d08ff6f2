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

#include <algorithm>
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
std::atomic<int> decodesRun{0};
std::atomic<int> decodesDropped{0};

// The size the decoder writes for a picture of `size` asked for at `scaled` (empty: whole): the
// JPEG decoder scales by an eighth step first (never below the size asked for), the others
// decode the whole picture and scale it afterwards.
QSize decodedSize(const QSize& size, const QSize& scaled, bool jpeg) {
  if (!jpeg || scaled.isEmpty()) return size;
  const double f = std::min(double(size.width()) / scaled.width(), double(size.height()) / scaled.height());
  const int eighths = std::clamp(int(std::ceil(8 / f)), 1, 8);
  return QSize(int((qint64(size.width()) * eighths + 7) / 8), int((qint64(size.height()) * eighths + 7) / 8));
}
}  // namespace

NetworkImageLoader::DecodeCounts NetworkImageLoader::decodeCounts() {
  return {decodedPixels.load(), refusedPictures.load(), decodesOnUiThread.load(), decodesRun.load(),
          decodesDropped.load()};
}

QImage NetworkImageLoader::decode(const QByteArray& bytes, QSize cover, QSize* told) {
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    ++decodesOnUiThread;
  ++decodesRun;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (told) *told = size;
  // A size the header does not tell cannot be bounded before decoding.
  if (!size.isValid() || size.isEmpty()) {
    ++refusedPictures;
    return QImage();
  }
  if (!cover.isValid() || cover.isEmpty()) cover = QSize(kDefaultCoverSide, kDefaultCoverSide);
  const double scale =
      std::min(1.0, std::max(double(cover.width()) / size.width(), double(cover.height()) / size.height()));
  QSize scaled;
  if (scale < 1.0)
    scaled = QSize(std::max(1, int(std::lround(size.width() * scale))),
                   std::max(1, int(std::lround(size.height() * scale))));
  const QByteArray format = reader.format();
  const bool jpeg = (format == "jpeg" || format == "jpg") && reader.supportsOption(QImageIOHandler::ScaledSize);
  const QSize written = decodedSize(size, scaled, jpeg);
  // Refused from the header when even its scaled decode would pass the bound; the reader's own
  // limit is a second guard, should a decoder allocate more than the size says.
  if (qint64(written.width()) * written.height() * 4 > kMaxDecodeBytes) {
    ++refusedPictures;
    return QImage();
  }
  reader.setAllocationLimit(int(kMaxDecodeBytes / (1024 * 1024)));
  if (scaled.isValid()) reader.setScaledSize(scaled);
  decodedPixels += qint64(written.width()) * written.height();
  return reader.read();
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
  loadPicture(
      url, context, [done = std::move(done)](const LoadedPicture& picture) { done(picture.image); }, cover);
}

void NetworkImageLoader::loadPicture(const QUrl& url, QObject* context,
                                     std::function<void(const LoadedPicture&)> done, QSize cover) {
  QPointer<QObject> guard(context);
  if (requestObserver() && !requestObserver()(url)) return;
  if (!acceptable(url)) {
    QTimer::singleShot(0, context, [done] { done(LoadedPicture()); });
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
  // Nobody wants the picture any more: the download ends with its widget, and a decode still
  // waiting for the worker is dropped before it starts (a page of large pictures left at once
  // would otherwise keep the worker busy for seconds, and the next page's pictures behind it).
  // A widget says it is going from inside its own destructor, while a pointer to it still
  // looks alive: the abort's answer must not reach it.
  auto gone = std::make_shared<std::atomic<bool>>(false);
  auto watch = std::make_shared<QMetaObject::Connection>();
  if (context) {
    QPointer<QNetworkReply> downloading(reply);
    *watch = connect(context, &QObject::destroyed, this, [downloading, gone] {
      gone->store(true);
      if (downloading) downloading->abort();
    });
  }
  const auto finish = [watch, gone, guard, done](const LoadedPicture& picture) {
    QObject::disconnect(*watch);
    if (guard && !gone->load()) done(picture);
  };
  connect(reply, &QNetworkReply::finished, this, [this, reply, body, gone, cover, finish, watch] {
    reply->deleteLater();
    if (gone->load()) {
      QObject::disconnect(*watch);
      return;
    }
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && !body->tooLarge) {
      body->bytes += reply->readAll();
      if (body->bytes.size() <= kMaxImageBytes) bytes = std::move(body->bytes);
    }
    body->bytes.clear();
    if (bytes.isEmpty()) {
      finish(LoadedPicture());
      return;
    }
    // Decoding and scaling take the worker; the answer comes back on the event loop, and only
    // while somebody still wants it.
    decoder_->start([this, bytes = std::move(bytes), cover, gone, finish]() mutable {
      LoadedPicture picture;
      picture.arrived = true;
      if (gone->load()) {
        ++decodesDropped;
      } else {
        picture.image = decode(bytes, cover, &picture.size);
      }
      bytes.clear();
      QMetaObject::invokeMethod(
          this, [finish = std::move(finish), picture = std::move(picture)] { finish(picture); },
          Qt::QueuedConnection);
    });
  });
}

ShownPicture::ShownPicture(const QUrl& url) : url_(url) {}

ShownPicture::~ShownPicture() = default;

void ShownPicture::fit(QSize cover, std::function<void(const LoadedPicture&)> done) {
  if (!url_.isValid() || cover.width() <= 0 || cover.height() <= 0 || request_ || whole_) return;
  if (asked_.isValid() && qint64(cover.width()) * 4 <= qint64(asked_.width()) * 5 &&
      qint64(cover.height()) * 4 <= qint64(asked_.height()) * 5)
    return;
  asked_ = cover;
  request_ = std::make_unique<QObject>();
  // The answer comes only while the request lives; `done` may release or ask again.
  NetworkImageLoader::instance().loadPicture(
      url_, request_.get(),
      [this, cover, done = std::move(done)](const LoadedPicture& picture) {
        request_.reset();
        // A decode is scaled to just cover what was asked: smaller both ways, it is the whole.
        const QImage& image = picture.image;
        whole_ = image.isNull() || (image.width() < cover.width() && image.height() < cover.height());
        done(picture);
      },
      cover);
}

void ShownPicture::release() {
  request_.reset();
  asked_ = QSize();
  whole_ = false;
}

}  // namespace halvo
