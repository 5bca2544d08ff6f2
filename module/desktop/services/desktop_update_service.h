// Keeps the desktop program current: asks the service for the newest Windows build, downloads
// its package with progress into a private folder, verifies it and hands it to the host, which
// starts the installer or copies an archive over the program folder (the caller then quits).
//
// Only a release that names its SHA-256 and an https address is offered. The download goes
// through a client of its own (no service headers), follows only https redirects, and is written
// and hashed off the event loop. The announced digest travels with the package to the host,
// which checks it once more before it runs or unpacks anything.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"

class QJsonObject;
class QNetworkAccessManager;
class QThreadPool;

namespace halvo {

class Api;
class Clock;
class DesktopBridge;

struct UpdateInfo {
  QString version;  // trimmed, never empty
  QString url;      // absolute
  bool mandatory = false;
  qint64 size = 0;  // announced bytes; 0 when unknown
  QString notes;
  QString fileName;  // as the service gives it
  QString sha256;    // as the service gives it

  bool isInstaller() const;
  bool hasNotes() const { return !notes.trimmed().isEmpty(); }
};

class DesktopUpdateService : public QObject {
  Q_OBJECT

public:
  static constexpr qint64 kMinPackageBytes = 65536;
  static constexpr std::chrono::milliseconds kReceiveTimeout{480000};
  static constexpr int kMaxRedirects = 5;
  static constexpr const char* kFolderName = "HalvoSpaceUpdate";
  // A package whose size was not announced is cut off here.
  static constexpr qint64 kMaxPackageBytes = 1024LL * 1024 * 1024;
  // Bytes read from the network at a time, and at most waiting for the file thread.
  static constexpr qint64 kReadPieceBytes = 256 * 1024;
  static constexpr qint64 kMaxQueuedBytes = 4 * 1024 * 1024;

  // `folder` is where packages go; empty for the default (packageFolder()).
  DesktopUpdateService(Api* api, DesktopBridge* bridge, Clock* clock = nullptr, QString folder = {},
                       QObject* parent = nullptr);
  ~DesktopUpdateService() override;

  const std::optional<UpdateInfo>& latest() const { return latest_; }
  bool checking() const { return checking_; }
  double progress() const { return progress_; }
  const QString& downloadedPath() const { return downloadedPath_; }
  const QString& error() const { return error_; }
  const QString& folder() const { return folder_; }

  // A newer build than the running one, or none (also on any failure; never raises). A release
  // that is not offered for safety leaves its reason in error().
  Task<std::optional<UpdateInfo>> check(QString skipped);
  // Downloads `latest` and verifies it; true when it lies on disk (downloadedPath()).
  Task<bool> download(std::function<void(double)> onProgress = {});
  // Hands the downloaded package to the host; true when the host started it.
  Task<bool> apply();

  // Waits until the start-up clean-up and file work so far have ended (tests).
  void waitForFiles();

  // The version this program reports and compares against.
  static QString currentVersion();
  static QString userAgent();
  // Three numeric pieces of a version text ("1.8.0-beta" gives 1, 8, 0).
  static std::array<qint64, 3> parts(const QString& version);
  static bool newer(const QString& version, const QString& than);
  // `url` made absolute against the service origin.
  static QString absolute(const QString& url, const QUrl& serviceBase);
  // The release in a reply, or none when it offers nothing newer than `current` (not skipped).
  static std::optional<UpdateInfo> infoFrom(const QJsonObject& reply, const QString& skipped,
                                            const QString& current, const QUrl& serviceBase);
  // Why a release may not be offered ("" when it may): no digest, no https address.
  static QString refusalOf(const UpdateInfo& info);
  // An https address, or an http one on this machine (the local stand-in service and tests).
  static bool acceptableUrl(const QUrl& url);
  // The name the package is saved under: the service's name when it is plain, else our own.
  static QString packageFileName(const UpdateInfo& info);
  // Whether the file begins with "MZ" (a Windows executable). Blocking.
  static bool isPe(const QString& path);
  // Lower-case hex SHA-256 of a file; empty when it cannot be read. Blocking.
  static QString sha256Of(const QString& path);
  // How many bytes a download may bring before it is abandoned, given the announced size (0 for
  // none).
  qint64 byteLimit(qint64 announced) const;
  // The limit without an announced size (kMaxPackageBytes unless a test sets a smaller one).
  void setMaxPackageBytes(qint64 bytes) { maxPackageBytes_ = bytes; }
  // The default package folder: per user, never shared with other users.
  static QString packageFolder();

signals:
  void changed();

private:
  struct Fetch;
  Task<bool> fetch(QUrl url, QString path, qint64 announced, std::function<void(double)> onProgress);
  void fail(const QString& text) { error_ = text; }

  Api* api_;
  DesktopBridge* bridge_;
  Clock* clock_;
  QString folder_;
  QNetworkAccessManager* network_;
  std::unique_ptr<QThreadPool> files_;  // one thread: clean-up, writes and hashing in order

  qint64 maxPackageBytes_ = kMaxPackageBytes;
  std::optional<UpdateInfo> latest_;
  bool checking_ = false;
  double progress_ = 0;
  QString downloadedPath_;
  QString downloadedSha256_;
  QString error_;
};

}  // namespace halvo
