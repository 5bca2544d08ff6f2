#include "core/network/api_client.h"

#include "core/network/platform_helper.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "models/json_read.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include "core/async/signal.h"

#include <coroutine>
#include <memory>
#include <utility>

namespace halvo {

Q_LOGGING_CATEGORY(lcApi, "halvo.api")

namespace {

const QString kExpired = QStringLiteral("登录已过期，请重新登录");
const QString kTimeout = QStringLiteral("请求超时，服务器响应较慢");
const QString kConnectFailed = QStringLiteral("网络连接失败，请检查网络设置");
const QString kNetwork = QStringLiteral("网络异常，请检查网络连接");
const QString kBadParams = QStringLiteral("请求参数有误，请查看 [API] 日志");
const QString kRequestFailed = QStringLiteral("请求失败");

// The text form of a reply value; none for absent, null and empty values.
std::optional<QString> textOf(const QJsonValue& v) {
  QString text;
  if (v.isString()) {
    text = v.toString();
  } else if (v.isDouble()) {
    text = json::numberText(v.toDouble());
  } else if (v.isBool()) {
    text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  }
  if (text.isEmpty()) return std::nullopt;
  return text;
}

QString queryText(const QJsonValue& v) {
  if (v.isString()) return v.toString();
  if (v.isArray() || v.isObject()) {
    return QString::fromUtf8(v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
  }
  return textOf(v).value_or(QString());
}

}  // namespace

bool ApiClient::neverSent(const ApiException& error) {
  return !error.code() && error.message() == kConnectFailed;
}

namespace {

bool isConnectionFailure(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:  // Qt's "host unreachable" and the like
      return true;
    default:
      return false;
  }
}

// A failure of the connection itself (network layer, proxy, broken framing), as opposed to the
// errors Qt derives from an HTTP status. With a status it means the reply was cut short.
bool isTransportError(QNetworkReply::NetworkError error) {
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         error == QNetworkReply::ProtocolFailure;
}

// Whether fewer bytes arrived than the reply announced. Qt now and then ends a reply whose
// connection closed in the middle of the body without any error. A body decompressed on the way
// has another length than announced, so it is not judged by this.
bool isShorterThanAnnounced(QNetworkReply* reply, qsizetype received) {
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  if (!announced.isValid()) return false;
  const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
  if (!encoding.isEmpty() && encoding != "identity") return false;
  return received < announced.toLongLong();
}

// Runs `end` when the request leaves scope, also by an exception, so the loading step and the
// count of requests in flight end before the caller sees the result or the error.
class ScopeEnd {
public:
  explicit ScopeEnd(std::function<void()> end) : end_(std::move(end)) {}
  ~ScopeEnd() {
    if (end_) end_();
  }
  ScopeEnd(const ScopeEnd&) = delete;
  ScopeEnd& operator=(const ScopeEnd&) = delete;

private:
  std::function<void()> end_;
};

// Time-outs of one call: up to `connectMs` from the moment its socket starts connecting until
// the request is on the wire, then up to `ioMs` without any progress. Time spent queued behind
// other calls to the same host (at most six run at once) is neither: such a call has not started
// connecting. Our own abort is remembered so a time-out is told apart from a cancellation by
// anyone else.
class ReplyTimer : public QObject {
public:
  ReplyTimer(QNetworkReply* reply, int connectMs, int ioMs) : QObject(reply), reply_(reply), ioMs_(ioMs) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
      timedOut_ = true;
      reply_->abort();
    });
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, connectMs] {
      if (!reply_->isFinished()) timer_.start(connectMs);
    });
    connect(reply, &QNetworkReply::requestSent, this, &ReplyTimer::progress);
    connect(reply, &QNetworkReply::encrypted, this, &ReplyTimer::progress);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
      if (sent > 0) progress();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyTimer::progress);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyTimer::progress);
    connect(reply, &QNetworkReply::finished, &timer_, &QTimer::stop);
  }
  bool timedOut() const { return timedOut_; }

private:
  void progress() {
    if (!reply_->isFinished()) timer_.start(ioMs_);
  }
  QNetworkReply* reply_;
  int ioMs_;
  QTimer timer_;
  bool timedOut_ = false;
};

// A reply's body, taken piece by piece as it arrives. Reading a large body whole when the reply
// finishes copies megabytes on the event loop in one go (and pages in as much fresh memory), and
// so does reading it when a busy loop let Qt gather many deliveries into one. So the reply holds
// at most kPieceBytes at a time (Qt's network thread waits for us to read before it receives
// more), each piece is taken when it arrives, and the pieces are joined where the body is
// decoded: on a worker thread for a large one. A piece stays below the size from which the
// allocator maps fresh memory for every block (128 KB), so reading one reuses freed memory.
class ReplyBody : public QObject {
public:
  static constexpr qint64 kPieceBytes = 64 * 1024;

  ReplyBody(QNetworkReply* reply, qint64 maxBytes) : QObject(reply), reply_(reply), maxBytes_(maxBytes) {
    reply->setReadBufferSize(kPieceBytes);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyBody::take);
    // A body announced past the limit is refused before any of it is read.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
      const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
      if (announced.isValid() && announced.toLongLong() > maxBytes_) refuse();
    });
  }
  // Once the reply finished: takes what is left, then the size is the whole body's.
  void finish() { take(); }
  qsizetype size() const { return size_; }
  bool tooLarge() const { return tooLarge_; }
  QByteArrayList takePieces() { return std::exchange(pieces_, {}); }

private:
  void take() {
    for (qint64 n = reply_->bytesAvailable(); n > 0 && !tooLarge_; n = reply_->bytesAvailable()) {
      QByteArray piece = reply_->read(n);
      if (piece.isEmpty()) break;
      size_ += piece.size();
      pieces_.push_back(std::move(piece));
      if (size_ > maxBytes_) refuse();
    }
  }
  void refuse() {
    if (tooLarge_) return;
    tooLarge_ = true;
    pieces_.clear();
    reply_->abort();
  }
  QNetworkReply* reply_;
  qint64 maxBytes_;
  QByteArrayList pieces_;
  qsizetype size_ = 0;
  bool tooLarge_ = false;
};

// Reply bodies up to this size are joined and decoded on the event loop; larger ones on a
// worker thread. Parsing a 5 MB reply takes the JSON parser a few hundred milliseconds on a slow
// or busy machine, which the window must not freeze for.
constexpr qsizetype kInlineDecodeBytes = 256 * 1024;

QJsonObject replyMap(const QByteArrayList& pieces) {
  const QByteArray body = pieces.size() == 1 ? pieces.front() : pieces.join();
  return ApiClient::withGroupsOrder(ApiClient::withListAliases(ApiClient::asMap(body)), body);
}

// co_await DecodedReply(pieces, size, reply, offLoop): the reply map of the body (asMap, then
// withListAliases). A large body (any body, with `offLoop`) is joined and decoded on a worker
// thread and the coroutine
// resumes on the event loop. `guard` is the reply: when it is gone (its client was destroyed
// meanwhile) the coroutine stays suspended, as it does when a reply goes away before it finishes.
class DecodedReply {
public:
  DecodedReply(QByteArrayList pieces, qsizetype size, QNetworkReply* guard, bool offLoop)
      : pieces_(std::move(pieces)), size_(size), guard_(guard), offLoop_(offLoop) {}
  bool await_ready() const noexcept { return !offLoop_ && size_ <= kInlineDecodeBytes; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    QThreadPool::globalInstance()->start(
        [this, awaiting, pieces = std::move(pieces_), guard = guard_]() mutable {
          QJsonObject map = replyMap(pieces);
          pieces.clear();  // the body's memory goes back here, not on the event loop
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [this, awaiting, guard = std::move(guard), map = std::move(map)]() mutable {
                if (!guard) return;
                result_ = std::move(map);
                awaiting.resume();
              },
              Qt::QueuedConnection);
        });
  }
  QJsonObject await_resume() {
    if (result_) return std::move(*result_);
    return replyMap(pieces_);
  }

private:
  QByteArrayList pieces_;
  qsizetype size_;
  QPointer<QNetworkReply> guard_;
  bool offLoop_;
  std::optional<QJsonObject> result_;
};

// A request body of about this size or more is encoded on a worker thread (a picture sent as
// base64 text is megabytes of JSON).
constexpr qsizetype kInlineEncodeBytes = 256 * 1024;

// About the encoded size of a value, from its text alone: cheap, and enough to tell a picture
// from a form.
qsizetype textSizeOf(const QJsonValue& v) {
  if (v.isString()) return v.toString().size();
  qsizetype n = 8;
  if (v.isArray()) {
    for (const QJsonValue& item : v.toArray()) n += textSizeOf(item);
  } else if (v.isObject()) {
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) n += it.key().size() + textSizeOf(it.value());
  }
  return n;
}

// co_await EncodedBody(data, guard): the compact JSON of `data`, encoded on a worker thread
// when large. Like DecodedReply, the coroutine stays suspended when `guard` (the client) is gone.
class EncodedBody {
public:
  EncodedBody(QJsonObject data, QObject* guard) : data_(std::move(data)), guard_(guard) {}
  bool await_ready() const noexcept { return textSizeOf(data_) < kInlineEncodeBytes; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    QThreadPool::globalInstance()->start([this, awaiting, data = std::move(data_), guard = guard_]() mutable {
      QByteArray bytes = QJsonDocument(data).toJson(QJsonDocument::Compact);
      data = QJsonObject();
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [this, awaiting, guard = std::move(guard), bytes = std::move(bytes)]() mutable {
            if (!guard) return;
            result_ = std::move(bytes);
            awaiting.resume();
          },
          Qt::QueuedConnection);
    });
  }
  QByteArray await_resume() {
    if (result_) return std::move(*result_);
    return QJsonDocument(data_).toJson(QJsonDocument::Compact);
  }

private:
  QJsonObject data_;
  QPointer<QObject> guard_;
  std::optional<QByteArray> result_;
};

}  // namespace

QUrl ApiClient::defaultBaseUrl() {
  const QString setting = qEnvironmentVariable(kBaseUrlVariable).trimmed();
  if (!setting.isEmpty()) {
    if (auto url = acceptableBaseUrl(setting)) return *url;
    qCWarning(lcApi) << kBaseUrlVariable << "is not an https address (nor http on this machine); ignored";
  }
  return QUrl(QString::fromLatin1(kProductionBaseUrl));
}

std::optional<QUrl> ApiClient::acceptableBaseUrl(const QString& text) {
  QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return url;
  if (scheme == QLatin1String("http")) {
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || QHostAddress(host).isLoopback()) return url;
  }
  return std::nullopt;
}

ApiClient::ApiClient(StorageService* storage, CredentialStore* credentials, QObject* parent)
    : QObject(parent),
      storage_(storage),
      credentials_(credentials),
      transport_(new QNetworkAccessManager(this)),
      baseUrl_(defaultBaseUrl()) {
  // Never follow a redirect from https to http; TLS errors are left as errors (no handler
  // ignores them).
  transport_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

ApiClient::~ApiClient() = default;

Task<QJsonObject> ApiClient::post(const QString& path, const QJsonObject& data, ApiPostOptions options) {
  return request(path, data, QStringLiteral("POST"), options.showLoading, options.silent, options.timeoutMs,
                 options.decodeOffLoop);
}

Task<QJsonObject> ApiClient::get(const QString& path, ApiGetOptions options) {
  return request(path, options.params, QStringLiteral("GET"), false, options.silent, options.timeoutMs);
}

QMap<QString, QString> ApiClient::headers() const {
  QMap<QString, QString> h;
  h.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  const QString token = credentials_ ? credentials_->token() : QString();
  if (!token.isEmpty()) h.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
  h.insert(QStringLiteral("source"), PlatformHelper::sourceHeader());
  return h;
}

Task<QJsonObject> ApiClient::request(QString path, QJsonObject data, QString method, bool showLoading,
                                     bool silent, std::optional<int> timeoutMs, bool decodeOffLoop) {
  method = method.toUpper();
  ++inFlight_;
  const ScopeEnd inFlight([this] { --inFlight_; });
  std::unique_ptr<ScopeEnd> loading;
  if (showLoading) {
    this->showLoading();
    loading = std::make_unique<ScopeEnd>([this] { hideLoading(); });
  }

  QString base = baseUrl_.toString(QUrl::FullyEncoded);
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  QUrl url(base + path, QUrl::TolerantMode);
  const bool queryMethod =
      method == QLatin1String("GET") || method == QLatin1String("DELETE") || method == QLatin1String("HEAD");
  if (queryMethod && !data.isEmpty()) {
    QUrlQuery query;
    for (auto it = data.begin(); it != data.end(); ++it) {
      // Pre-encoded so '+', '&', '=' and '#' in a value reach the service as themselves.
      query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                         QString::fromLatin1(QUrl::toPercentEncoding(queryText(it.value()))));
    }
    url.setQuery(query);
  }
  if (!url.isValid()) fail(kNetwork, silent);

  QNetworkRequest req(url);
  const auto hdrs = headers();
  for (auto it = hdrs.begin(); it != hdrs.end(); ++it)
    req.setRawHeader(it.key().toLatin1(), it.value().toUtf8());
  // Our own timers enforce the time-outs (connect separately from send/receive). They rely on
  // HTTP/1.1 telling when a request is on the wire, so HTTP/2 multiplexing stays off.
  req.setTransferTimeout(0);
  req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

  // The session this request goes out under: a 401 answering it may end that session only, never
  // one begun after it (another user signed in while the request was on the wire).
  const SessionKey sentUnder = sessionKey();
  QByteArray payload;
  if (!queryMethod) {
    EncodedBody encoding(std::move(data), this);
    payload = co_await encoding;
  }

  emit requestStarted(method, path, timeoutMs.value_or(kDefaultTimeoutMs));
  QNetworkReply* raw = nullptr;
  if (method == QLatin1String("GET")) {
    raw = transport_->get(req);
  } else if (queryMethod) {
    raw = transport_->sendCustomRequest(req, method.toLatin1());
  } else {
    raw = transport_->sendCustomRequest(req, method.toLatin1(), payload);
  }
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw,
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  auto* timer = new ReplyTimer(raw, connectTimeoutMs_, timeoutMs.value_or(kDefaultTimeoutMs));
  auto* body = new ReplyBody(raw, kMaxReplyBytes);

  co_await awaitFinished(reply.get());

  const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
  if (timer->timedOut()) {
    qCWarning(lcApi) << method << path << "timed out";
    fail(kTimeout, silent);
  }
  if (body->tooLarge()) {
    qCWarning(lcApi) << method << path << "reply larger than" << kMaxReplyBytes << "bytes; dropped";
    fail(kRequestFailed, silent);
  }
  const auto error = reply->error();
  const bool hasStatus = status >= 1 && status <= 599;
  body->finish();
  const qsizetype bodySize = body->size();
  if (!hasStatus || isTransportError(error)) {
    // Without a status nothing was answered; with one, the connection broke in the middle of
    // the reply: a network failure either way, never a refusal by the service.
    qCWarning(lcApi) << method << path << "transport error" << error;
    fail(!hasStatus && isConnectionFailure(error) ? kConnectFailed : kNetwork, silent);
  }
  // A HEAD reply and 204/304 announce a length without carrying a body.
  const bool bodyExpected = method != QLatin1String("HEAD") && status != 204 && status != 304;
  if (bodyExpected && isShorterThanAnnounced(reply.get(), bodySize)) {
    qCWarning(lcApi) << method << path << "reply cut short";
    fail(kNetwork, silent);
  }

  const QJsonObject map = co_await DecodedReply(body->takePieces(), bodySize, reply.get(), decodeOffLoop);
  if (status < 200 || status > 299) {
    qCWarning(lcApi) << method << path << "status" << status;
    if (status == 401) {
      // A stale answer to a session already over says nothing about the one now signed in.
      const bool current = sentUnder.stillCurrent(sessionKey());
      if (current) handleUnauthorized();
      fail(kExpired, silent || !current, 401, QString(), map);
    }
    const QJsonValue detail = map.value(QStringLiteral("detail"));
    const QString message = (!detail.isUndefined() && !detail.isNull()) ? kBadParams : errorMessage(status);
    fail(message, silent, status, QString(), map);
  }

  const QJsonValue code = map.value(QStringLiteral("code"));
  const bool ok =
      (code.isDouble() && (code.toDouble() == 0 || code.toDouble() == 200)) ||
      (map.value(QStringLiteral("success")).isBool() && map.value(QStringLiteral("success")).toBool());
  if (!ok) {
    const QString message = textOf(map.value(QStringLiteral("message")))
                                .value_or(textOf(map.value(QStringLiteral("msg"))).value_or(kRequestFailed));
    const QString detail = textOf(map.value(QStringLiteral("error"))).value_or(QString()).trimmed();
    qCInfo(lcApi) << method << path << "refused by the service";
    fail(message, silent, status, detail, map);
  }
  co_return map;
}

void ApiClient::fail(const QString& message, bool silent, std::optional<int> code, const QString& detail,
                     std::optional<QJsonObject> data) const {
  toast(message, silent);
  throw ApiException(message, code, detail, std::move(data));
}

void ApiClient::toast(const QString& text, bool silent) const {
  if (!silent && onToast) onToast(text);
}

void ApiClient::showLoading() {
  if (loadingCount_ == 0 && onShowLoading) onShowLoading(QStringLiteral("加载中..."));
  ++loadingCount_;
}

void ApiClient::hideLoading() {
  loadingCount_ = std::max(0, loadingCount_ - 1);
  if (loadingCount_ == 0 && onHideLoading) onHideLoading();
}

ApiClient::SessionKey ApiClient::sessionKey() const {
  return {storage_ ? storage_->getString(QStringLiteral("moru_id")) : QString(),
          credentials_ ? credentials_->token() : QString()};
}

void ApiClient::handleUnauthorized() {
  if (storage_) {
    storage_->remove(QStringLiteral("moru_token"));
    storage_->remove(QStringLiteral("moru_id"));
  }
  if (credentials_) credentials_->removeToken();
  if (onUnauthorized) onUnauthorized();
}

QString ApiClient::errorMessage(int status) {
  switch (status) {
    case 400:
      return QStringLiteral("请求参数错误");
    case 401:
      return kExpired;
    case 403:
      return QStringLiteral("没有权限访问");
    case 404:
      return QStringLiteral("请求的资源不存在");
    case 429:
      return QStringLiteral("操作太频繁，请稍后再试");
    case 500:
      return QStringLiteral("服务器内部错误");
    case 502:
      return QStringLiteral("网关错误");
    case 503:
      return QStringLiteral("服务不可用，请稍后再试");
    default:
      return kNetwork;
  }
}

QJsonObject ApiClient::asMap(const QByteArray& body) {
  if (body.isEmpty()) return QJsonObject();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error == QJsonParseError::NoError && doc.isObject()) return doc.object();
  return QJsonObject{{QStringLiteral("raw"), QString::fromUtf8(body)}};
}

QJsonObject ApiClient::withListAliases(QJsonObject reply) {
  const auto dataIt = reply.constFind(QStringLiteral("data"));
  if (dataIt == reply.constEnd() || !dataIt->isObject()) return reply;
  QJsonObject data = dataIt->toObject();
  QString listKey;
  int lists = 0;
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
    if (it->isArray()) {
      ++lists;
      listKey = it.key();
    }
  }
  if (lists != 1) return reply;
  const QJsonValue list = data.value(listKey);  // shared, not copied
  bool changed = false;
  for (const char* alias : {"items", "list", "records", "rows"}) {
    const QString key = QLatin1String(alias);
    if (!data.contains(key)) {
      data.insert(key, list);
      changed = true;
    }
  }
  if (changed) reply.insert(QStringLiteral("data"), data);
  return reply;
}

QJsonObject ApiClient::withGroupsOrder(QJsonObject reply, const QByteArray& body) {
  const QString groups = QStringLiteral("groups");
  const QString orderKey = QLatin1String(json::kGroupsOrderKey);
  auto file = [&](QJsonObject& map, QStringList path) {
    if (!map.value(groups).isObject()) return false;
    map.insert(orderKey, QJsonArray::fromStringList(json::keysInDocumentOrder(body, path << groups)));
    return true;
  };
  file(reply, {});
  const auto dataIt = reply.constFind(QStringLiteral("data"));
  if (dataIt != reply.constEnd() && dataIt->isObject()) {
    QJsonObject data = dataIt->toObject();
    if (file(data, {QStringLiteral("data")})) reply.insert(QStringLiteral("data"), data);
  }
  return reply;
}

QString ApiClient::pathSegment(const QString& value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace halvo
