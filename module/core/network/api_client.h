// The one HTTP JSON client of the service. It fixes for every call how a request goes out
// (headers, time-outs, query or body), how a reply is judged (the envelope rule), which text the
// user sees for each failure, when that text is toasted, the expired-session clean-up and the
// shared loading overlay.
#pragma once

#include "core/network/api_exception.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "core/async/task.h"

class QNetworkAccessManager;

namespace halvo {

class CredentialStore;
class StorageService;

struct ApiPostOptions {
  bool showLoading = true;
  bool silent = false;           // no toast on failure
  std::optional<int> timeoutMs;  // send and receive; the connect time-out stays 30 s
  // The reply is decoded on a worker thread whatever its size: a reply that grows with the
  // user's records (a whole list) costs the event loop the same at any length.
  bool decodeOffLoop = false;
};

struct ApiGetOptions {
  QJsonObject params;
  bool silent = false;
  std::optional<int> timeoutMs;
};

class ApiClient : public QObject {
  Q_OBJECT

public:
  static constexpr int kDefaultTimeoutMs = 30000;
  // No reply of the service comes near this; a larger one is dropped as it arrives (the request
  // fails with "请求失败") instead of filling memory.
  static constexpr qint64 kMaxReplyBytes = 32LL * 1024 * 1024;
  // Compiled-in production root; HALVO_API_BASE overrides it for development and tests.
  static constexpr const char* kProductionBaseUrl = "https://api.halvo.space";
  static constexpr const char* kBaseUrlVariable = "HALVO_API_BASE";
  static QUrl defaultBaseUrl();
  // An https root, or an http root on this machine (the local stand-in service and tests);
  // none for anything else, so a stray setting can never send a session in the clear.
  static std::optional<QUrl> acceptableBaseUrl(const QString& text);

  // `credentials` holds the bearer token; without it no Authorization header is sent.
  explicit ApiClient(StorageService* storage, CredentialStore* credentials = nullptr,
                     QObject* parent = nullptr);
  ~ApiClient() override;

  Task<QJsonObject> post(const QString& path, const QJsonObject& data, ApiPostOptions options = {});
  Task<QJsonObject> get(const QString& path, ApiGetOptions options = {});
  // Raises ApiException for every failure; the reply map is the whole envelope.
  Task<QJsonObject> request(QString path, QJsonObject data, QString method, bool showLoading, bool silent,
                            std::optional<int> timeoutMs, bool decodeOffLoop = false);

  // Hooks set once by the start-up code; until then the client shows nothing.
  std::function<void()> onUnauthorized;
  std::function<void(const QString&)> onShowLoading;
  std::function<void()> onHideLoading;
  std::function<void(const QString&)> onToast;

  int loadingCount() const { return loadingCount_; }
  // Requests begun and not yet answered, failed or dropped.
  int requestsInFlight() const { return inFlight_; }
  QUrl baseUrl() const { return baseUrl_; }
  void setBaseUrl(const QUrl& url) { baseUrl_ = url; }
  int connectTimeoutMs() const { return connectTimeoutMs_; }
  void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
  QNetworkAccessManager* transport() const { return transport_; }

  static QString errorMessage(int status);
  // Whether a failed request never reached the service (no connection could be made), so that
  // sending it again cannot make a second copy of anything.
  static bool neverSent(const ApiException& error);
  static QJsonObject asMap(const QByteArray& body);
  static QJsonObject withListAliases(QJsonObject reply);
  // A "groups" map of the reply or of its "data" map gets the order in which `body` writes its
  // keys filed beside it (json::kGroupsOrderKey): the service orders a letter list's groups.
  static QJsonObject withGroupsOrder(QJsonObject reply, const QByteArray& body);
  // A value placed into a path (an id from a reply) as one percent-encoded segment.
  static QString pathSegment(const QString& value);

  QMap<QString, QString> headers() const;

signals:
  // Every request as it leaves, with its send/receive time-out (for diagnostics and tests;
  // no body and no query, which may carry the user number).
  void requestStarted(const QString& method, const QString& path, int timeoutMs);

public:
  // The toast step of a failure that is found before anything is sent (unless silent).
  void reportFailure(const QString& text, bool silent) const { toast(text, silent); }

private:
  // Who a request was sent for: the user number and the bearer token at the time. A token not yet
  // read from the keychain when the request left does not make the answer stale.
  struct SessionKey {
    QString user;
    QString token;
    bool isSession() const { return !user.isEmpty(); }
    bool stillCurrent(const SessionKey& now) const {
      return isSession() && user == now.user && (token.isEmpty() || token == now.token);
    }
  };
  SessionKey sessionKey() const;
  void showLoading();
  void hideLoading();
  void handleUnauthorized();
  void toast(const QString& text, bool silent) const;
  [[noreturn]] void fail(const QString& message, bool silent, std::optional<int> code = std::nullopt,
                         const QString& detail = QString(),
                         std::optional<QJsonObject> data = std::nullopt) const;

  StorageService* storage_;
  CredentialStore* credentials_;
  QNetworkAccessManager* transport_;
  QUrl baseUrl_;
  int connectTimeoutMs_ = kDefaultTimeoutMs;
  int loadingCount_ = 0;
  int inFlight_ = 0;
};

}  // namespace halvo
