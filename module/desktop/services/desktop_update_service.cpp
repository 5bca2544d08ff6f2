#include "desktop/services/desktop_update_service.h"

#include "core/constants/app_version.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "desktop/desktop_bridge.h"
#include "models/json_read.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/async/off_loop.h"
#include "core/async/signal.h"

namespace halvo {

namespace {

const char* const kNoUrl = "没拿到下载地址";
const char* const kBadFile = "下载到的文件不正常";
const char* const kWrongSize = "包体大小和服务器说的不一致，已放弃";
const char* const kNoDigest = "这个版本缺少校验信息，暂时不能更新";
const char* const kUnsafeUrl = "这个版本的下载地址不安全，暂时不能更新";
const char* const kDownloadFailed = "下载失败：";
const char* const kTooLarge = "安装包大得不正常，已放弃";

bool isPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
  return !name.startsWith(QLatin1Char('.')) && plain.match(name).hasMatch();
}

bool isHexDigest(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  return hex.match(text).hasMatch();
}

// The reason text of a failed transfer.
QString reasonOf(QNetworkReply::NetworkError error, int status) {
  if (status >= 400) return QString::fromUtf8("服务器返回 ") + QString::number(status);
  switch (error) {
    case QNetworkReply::TimeoutError:
      return QString::fromUtf8("网络超时");
    case QNetworkReply::OperationCanceledError:
      return QString::fromUtf8("已取消");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      return QString::fromUtf8("连不上服务器");
    default:
      return QString::fromUtf8("网络异常");
  }
}

}  // namespace

// What the transfer and the file thread share. The file is touched only on the file thread.
struct DesktopUpdateService::Fetch {
  std::unique_ptr<QFile> file;
  std::atomic<bool> writeFailed{false};
  QString writeError;             // set on the file thread before writeFailed
  std::atomic<qint64> queued{0};  // bytes handed to the file thread and not yet written
};

qint64 DesktopUpdateService::byteLimit(qint64 announced) const {
  // The same 1 % the finished file is judged by.
  return announced > 0 ? announced + announced / 100 : maxPackageBytes_;
}

bool UpdateInfo::isInstaller() const {
  if (fileName.toLower().endsWith(QLatin1String(".exe"))) return true;
  return url.toLower().contains(QLatin1String(".exe"));
}

DesktopUpdateService::DesktopUpdateService(Api* api, DesktopBridge* bridge, Clock* clock, QString folder,
                                           QObject* parent)
    : QObject(parent),
      api_(api),
      bridge_(bridge),
      clock_(clock ? clock : Clock::system()),
      folder_(folder.isEmpty() ? packageFolder() : std::move(folder)),
      network_(new QNetworkAccessManager(this)),
      files_(std::make_unique<QThreadPool>()) {
  files_->setMaxThreadCount(1);
  // Packages of earlier runs were either installed or given up: nothing reads them again.
  files_->start([dir = folder_] {
    if (dir.isEmpty()) return;
    const auto entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) QFile::remove(entry.filePath());
  });
}

DesktopUpdateService::~DesktopUpdateService() { waitForFiles(); }

void DesktopUpdateService::waitForFiles() { files_->waitForDone(); }

QString DesktopUpdateService::currentVersion() { return appVersionNumber(); }

QString DesktopUpdateService::userAgent() { return QStringLiteral("HalvoSpace/") + currentVersion(); }

QString DesktopUpdateService::packageFolder() {
#ifdef Q_OS_WIN
  // The temporary folder is the user's own on Windows.
  return QDir(QDir::tempPath()).filePath(QLatin1String(kFolderName));
#else
  // /tmp is shared between users here; the cache folder is not.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
      .filePath(QStringLiteral("HalvoSpace/") + QLatin1String(kFolderName));
#endif
}

std::array<qint64, 3> DesktopUpdateService::parts(const QString& version) {
  static const QRegularExpression separators(QStringLiteral("[.+-]"));
  const QStringList pieces = version.split(separators);
  std::array<qint64, 3> out{0, 0, 0};
  for (int i = 0; i < 3 && i < pieces.size(); ++i) {
    bool ok = false;
    const qint64 n = pieces[i].trimmed().toLongLong(&ok);
    out[static_cast<size_t>(i)] = ok ? n : 0;
  }
  return out;
}

bool DesktopUpdateService::newer(const QString& version, const QString& than) {
  return parts(version) > parts(than);
}

QString DesktopUpdateService::absolute(const QString& url, const QUrl& serviceBase) {
  const QString text = url.trimmed();
  if (text.isEmpty()) return text;
  if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"))) return text;
  QString origin =
      serviceBase.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
          .toString();
  while (origin.endsWith(QLatin1Char('/'))) origin.chop(1);
  return text.startsWith(QLatin1Char('/')) ? origin + text : origin + QLatin1Char('/') + text;
}

std::optional<UpdateInfo> DesktopUpdateService::infoFrom(const QJsonObject& reply, const QString& skipped,
                                                         const QString& current, const QUrl& serviceBase) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QJsonObject root = data.isObject() ? data.toObject() : reply;
  const QJsonValue latestValue = root.value(QStringLiteral("latest"));
  if (!latestValue.isObject()) return std::nullopt;
  const QJsonObject latest = latestValue.toObject();

  UpdateInfo info;
  info.version = json::text(latest.value(QStringLiteral("version"))).trimmed();
  if (info.version.isEmpty() || !newer(info.version, current)) return std::nullopt;
  info.url =
      absolute(json::firstText(latest, {QStringLiteral("download_url"), QStringLiteral("url")}), serviceBase);
  if (info.url.isEmpty()) return std::nullopt;
  info.mandatory = latest.value(QStringLiteral("mandatory")) == QJsonValue(true) ||
                   latest.value(QStringLiteral("force")) == QJsonValue(true);
  if (!info.mandatory && !skipped.isEmpty() && info.version == skipped) return std::nullopt;
  const auto size = json::first(latest, {QStringLiteral("file_size"), QStringLiteral("size")});
  info.size = size ? json::integer(*size).value_or(0) : 0;
  info.sha256 = json::text(latest.value(QStringLiteral("sha256"))).trimmed();
  info.notes = json::firstText(latest, {QStringLiteral("changelog"), QStringLiteral("notes")}).trimmed();
  info.fileName = json::text(latest.value(QStringLiteral("file_name"))).trimmed();
  return info;
}

QString DesktopUpdateService::refusalOf(const UpdateInfo& info) {
  if (!isHexDigest(info.sha256)) return QString::fromUtf8(kNoDigest);
  if (!acceptableUrl(QUrl(info.url))) return QString::fromUtf8(kUnsafeUrl);
  return QString();
}

bool DesktopUpdateService::acceptableUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host().toLower();
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString DesktopUpdateService::packageFileName(const UpdateInfo& info) {
  QString name = info.fileName;
  name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
  if (isPlainName(name)) return name;
  const QString ext = info.isInstaller() ? QStringLiteral(".exe") : QStringLiteral(".zip");
  const QString ours = QStringLiteral("halvo-") + info.version + ext;
  return isPlainName(ours) ? ours : QStringLiteral("halvo-update") + ext;
}

bool DesktopUpdateService::isPe(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.read(2) == QByteArrayLiteral("MZ");
}

QString DesktopUpdateService::sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return QString();
  return QString::fromLatin1(hash.result().toHex());
}

Task<std::optional<UpdateInfo>> DesktopUpdateService::check(QString skipped) {
  if (checking_) co_return latest_;
  checking_ = true;
  error_.clear();
  std::optional<UpdateInfo> found;
  try {
    const QJsonObject reply = co_await api_->desktopLatest();
    found = infoFrom(reply, skipped, currentVersion(), api_->client()->baseUrl());
  } catch (const std::exception&) {
    // A failed check is quiet: the next one may get through.
  }
  if (found) {
    const QString refusal = refusalOf(*found);
    if (!refusal.isEmpty()) {
      error_ = refusal;
      found.reset();
    }
  }
  latest_ = found;
  checking_ = false;
  if (found) emit changed();
  co_return found;
}

Task<bool> DesktopUpdateService::download(std::function<void(double)> onProgress) {
  if (!latest_ || latest_->url.isEmpty()) {
    fail(QString::fromUtf8(kNoUrl));
    co_return false;
  }
  const UpdateInfo info = *latest_;
  progress_ = 0;
  error_.clear();
  const QString refusal = refusalOf(info);
  if (!refusal.isEmpty()) {
    fail(refusal);
    co_return false;
  }

  const QString path = QDir::toNativeSeparators(QDir(folder_).filePath(packageFileName(info)));
  // Calls with arguments by value are started outside the co_await (see offLoop() on GCC 12).
  Task<bool> fetched = fetch(QUrl(info.url), path, info.size, std::move(onProgress));
  if (!co_await fetched) co_return false;

  struct Written {
    qint64 size = -1;
    QString digest;
  };
  auto measuring = offLoop(
      [file = path] {
        return Written{QFileInfo(file).size(), sha256Of(file)};
      },
      files_.get());
  const Written written = co_await measuring;
  if (written.size <= kMinPackageBytes) {
    fail(QString::fromUtf8(kBadFile));
    co_return false;
  }
  // More than 1 % away from the announced size, counted in whole bytes.
  if (info.size > 0 && std::abs(written.size - info.size) * 100 > info.size) {
    fail(QString::fromUtf8(kWrongSize));
    co_return false;
  }
  if (written.digest.isEmpty() || written.digest.compare(info.sha256, Qt::CaseInsensitive) != 0) {
    fail(QString::fromUtf8(kBadFile));
    co_return false;
  }
  downloadedPath_ = path;
  downloadedSha256_ = info.sha256.toLower();
  co_return true;
}

Task<bool> DesktopUpdateService::fetch(QUrl url, QString path, qint64 announced,
                                       std::function<void(double)> onProgress) {
  auto state = std::make_shared<Fetch>();
  // Lambdas below refer to locals only: GCC 12 mishandles a coroutine parameter captured by a lambda.
  const std::function<void(double)> report = std::move(onProgress);
  const QString target = path;
  auto preparing = offLoop(
      [state, file = target, dir = folder_]() -> QString {
        if (!QDir().mkpath(dir)) return QString::fromUtf8("建不了下载文件夹");
#ifndef Q_OS_WIN
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
        if (QFileInfo::exists(file) && !QFile::remove(file)) return QString::fromUtf8("旧的安装包删不掉");
        state->file = std::make_unique<QFile>(file);
        if (!state->file->open(QIODevice::WriteOnly | QIODevice::Truncate)) return state->file->errorString();
        return QString();
      },
      files_.get());
  const QString prepared = co_await preparing;
  if (!prepared.isEmpty()) {
    fail(QString::fromUtf8(kDownloadFailed) + prepared);
    co_return false;
  }

  QNetworkRequest request(url);
  // A client of its own: the user agent and nothing of the service's (no token, no source).
  request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  request.setTransferTimeout(0);  // our own receive time-out on the module's clock
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network_->get(request),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  QNetworkReply* raw = reply.get();
  // Qt holds at most this much of the body; while the file thread is behind we stop reading,
  // so a server faster than the disk waits instead of filling memory.
  raw->setReadBufferSize(kReadPieceBytes);
  const qint64 limit = byteLimit(announced);
  qint64 received = 0;
  bool tooLarge = false;

  bool timedOut = false;
  bool unsafeRedirect = false;
  std::unique_ptr<PeriodicTimer> timeout;
  const auto restartTimeout = [&] {
    timeout = clock_->startPeriodic(kReceiveTimeout, [&timedOut, raw] {
      if (timedOut || raw->isFinished()) return;
      timedOut = true;
      raw->abort();
    });
  };
  restartTimeout();

  QObject::connect(raw, &QNetworkReply::redirected, raw, [&, raw](const QUrl& target) {
    // Every hop must stay on https (or on this machine); otherwise the download ends here.
    if (acceptableUrl(raw->url().resolved(target))) {
      emit raw->redirectAllowed();
    } else {
      unsafeRedirect = true;
      raw->abort();
    }
  });
  const auto refuse = [&tooLarge, raw] {
    if (tooLarge) return;
    tooLarge = true;
    raw->abort();
  };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&, raw] {
    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limit) refuse();
  });
  // Called again on the loop each time the file thread has written a piece; a call that comes
  // after the transfer ended finds `wake` gone and does nothing.
  std::function<void()> drain;
  auto wake = std::make_shared<std::function<void()>>([&drain] { drain(); });
  drain = [&, raw, weakWake = std::weak_ptr<std::function<void()>>(wake)] {
    while (!tooLarge && state->queued < kMaxQueuedBytes && raw->bytesAvailable() > 0) {
      const QByteArray chunk = raw->read(kReadPieceBytes);
      if (chunk.isEmpty()) break;
      received += chunk.size();
      if (received > limit) {
        refuse();
        break;
      }
      state->queued += chunk.size();
      files_->start([state, chunk, weakWake] {
        if (!state->writeFailed && state->file && state->file->write(chunk) != chunk.size()) {
          state->writeError = state->file->errorString();
          state->writeFailed = true;
        }
        state->queued -= chunk.size();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weakWake] {
              if (const auto w = weakWake.lock()) (*w)();
            },
            Qt::QueuedConnection);
      });
    }
  };
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
    restartTimeout();
    drain();
  });
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [&](qint64 got, qint64 total) {
    restartTimeout();
    if (total <= 0) total = announced;
    if (total <= 0) return;
    progress_ = std::clamp(static_cast<double>(got) / static_cast<double>(total), 0.0, 1.0);
    if (report) report(progress_);
    emit changed();
  });

  co_await awaitFinished(raw);
  timeout.reset();
  // What Qt still holds once the transfer ended, handed over whole: nothing more can arrive.
  while (!timedOut && !unsafeRedirect && !tooLarge && raw->error() == QNetworkReply::NoError &&
         raw->bytesAvailable() > 0) {
    drain();
    if (!tooLarge && raw->bytesAvailable() > 0) {
      // The file thread is behind: wait until it has written what it holds.
      auto settling = offLoop([] {}, files_.get());
      co_await settling;
    }
  }
  wake.reset();

  auto closing = offLoop(
      [state]() -> QString {
        if (state->file) {
          if (!state->file->flush() && !state->writeFailed) {
            state->writeError = state->file->errorString();
            state->writeFailed = true;
          }
          state->file->close();
        }
        return state->writeFailed ? state->writeError : QString();
      },
      files_.get());
  const QString writeError = co_await closing;

  const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QString reason;
  if (tooLarge) {
    fail(QString::fromUtf8(announced > 0 ? kWrongSize : kTooLarge));
    co_return false;
  }
  if (timedOut) {
    reason = QString::fromUtf8("网络超时");
  } else if (unsafeRedirect) {
    reason = QString::fromUtf8("跳转到了不安全的地址");
  } else if (raw->error() != QNetworkReply::NoError || status >= 400) {
    reason = reasonOf(raw->error(), status);
  } else if (!writeError.isEmpty()) {
    reason = writeError;
  }
  if (!reason.isEmpty()) {
    fail(QString::fromUtf8(kDownloadFailed) + reason);
    co_return false;
  }
  co_return true;
}

Task<bool> DesktopUpdateService::apply() {
  if (downloadedPath_.isEmpty()) co_return false;
  const QString path = downloadedPath_;
  const QString sha256 = downloadedSha256_;
  error_.clear();
  // The file may have changed since it was verified: check it again before the host sees it.
  auto hashing = offLoop([file = path] { return sha256Of(file); }, files_.get());
  const QString digest = co_await hashing;
  if (digest.isEmpty() || digest != sha256) {
    fail(QString::fromUtf8(kBadFile));
    co_return false;
  }
  bool installer = path.toLower().endsWith(QLatin1String(".exe"));
  if (!installer) {
    auto peeking = offLoop([file = path] { return isPe(file); }, files_.get());
    installer = co_await peeking;
  }
  if (installer) {
    bool started = false;
    if (bridge_) {
      Task<bool> run = bridge_->runInstaller(path, sha256);
      started = co_await run;
    }
    if (!started) fail(QString::fromUtf8("启动安装程序失败"));
    co_return started;
  }
  AppDirResult dir;
  if (bridge_) dir = co_await bridge_->appDir();
  if (dir.dir.isEmpty() || dir.exe.isEmpty()) {
    fail(QString::fromUtf8("定位不到安装目录"));
    co_return false;
  }
  Task<bool> unpack = bridge_->applyUpdate(path, dir.dir, dir.exe, sha256);
  const bool started = co_await unpack;
  if (!started) fail(QString::fromUtf8("解压或启动更新程序失败"));
  co_return started;
}

}  // namespace halvo
