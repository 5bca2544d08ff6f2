#include "desktop/services/screen_recognition_service.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "models/json_read.h"
#include "services/auth_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimeZone>

#include "core/async/delay.h"
#include "core/async/off_loop.h"

namespace halvo {

ScreenRecognitionService::ScreenRecognitionService(Api* api, AuthService* auth, Clock* clock, QObject* parent)
    : DesktopScreenService(parent),
      api_(api),
      auth_(auth),
      clock_(clock ? clock : Clock::system()),
      logPool_(std::make_unique<QThreadPool>()) {
  logPool_->setMaxThreadCount(1);
}

ScreenRecognitionService::~ScreenRecognitionService() { waitForLog(); }

void ScreenRecognitionService::waitForLog() { logPool_->waitForDone(); }

QString ScreenRecognitionService::moruId() const { return auth_ ? auth_->moruId() : QString(); }

QString ScreenRecognitionService::now() const {
  return clock_->now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ScreenRecognitionService::timeZoneName() const {
  // The capture time is local time; the zone that goes with it is the system's.
  const QByteArray id = QTimeZone::systemTimeZoneId();
  return id.isEmpty() ? QStringLiteral("Asia/Shanghai") : QString::fromUtf8(id);
}

QString ScreenRecognitionService::mimeTypeOf(const QString& path) {
  const QString lower = path.toLower();
  if (lower.endsWith(QLatin1String(".png"))) return QStringLiteral("image/png");
  if (lower.endsWith(QLatin1String(".webp"))) return QStringLiteral("image/webp");
  return QStringLiteral("image/jpeg");
}

QString ScreenRecognitionService::dataUrlOf(const QString& path) {
  const QFileInfo info(path);
  // Only a plain file of ours: no links, devices or pipes, nothing that could block or balloon.
  if (info.isSymLink() || !info.isFile() || info.size() <= 0 || info.size() > kMaxImageBytes)
    return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = file.read(kMaxImageBytes + 1);
  if (bytes.isEmpty() || bytes.size() > kMaxImageBytes) return QString();
  return QStringLiteral("data:") + mimeTypeOf(path) + QStringLiteral(";base64,") +
         QString::fromLatin1(bytes.toBase64());
}

QString ScreenRecognitionService::logFilePath() {
  const QString base = qEnvironmentVariable("LOCALAPPDATA");
  if (base.isEmpty()) return QString();
  return QDir(base).filePath(QStringLiteral("HalvoSpace/") + QLatin1String(kLogFileName));
}

QString ScreenRecognitionService::logLine(const QDateTime& at, const QString& message) {
  return QLatin1Char('[') + at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("] ") +
         message + QLatin1Char('\n');
}

void ScreenRecognitionService::appendLog(const QString& path, const QString& line) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return;
  if (info.exists() && info.size() > kMaxLogBytes) {
    const QString previous = path + QStringLiteral(".1");
    QFile::remove(previous);
    QFile::rename(path, previous);
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(line.toUtf8());
  file.flush();
}

void ScreenRecognitionService::log(const QString& message) {
  const QString path = logFilePath();
  if (path.isEmpty()) return;
  const QString line = logLine(clock_->now(), message);
  logPool_->start([path, line] { appendLog(path, line); });
}

Task<std::optional<ScreenDraft>> ScreenRecognitionService::createDraft(QString appName, QString imagePath,
                                                                       QString windowTitle, bool asked) {
  const QString user = moruId();
  if (user.isEmpty()) {
    log(QString::fromUtf8("createDraft 放弃：moruId 为空（没登录？）"));
    co_return std::nullopt;
  }
  if (!asked && uploadAllowed_ && !uploadAllowed_()) {
    log(QString::fromUtf8("createDraft 放弃：截图自动识别已关闭"));
    co_return std::nullopt;
  }
  QStringList images;
  if (!imagePath.isEmpty()) {
    auto reading = offLoop([path = imagePath] { return dataUrlOf(path); });
    const QString url = co_await reading;
    if (!url.isEmpty()) images << url;
  }
  if (images.isEmpty()) {
    log(QString::fromUtf8("createDraft 放弃：读不出图片（") + imagePath +
        QString::fromUtf8("）且没有文字提示"));
    co_return std::nullopt;
  }

  const QString title = titleMask_ ? titleMask_(windowTitle, appName) : QString();
  QJsonObject meta;
  meta.insert(QStringLiteral("source"), QStringLiteral("desktop"));
  meta.insert(QStringLiteral("captured_at"), now());
  meta.insert(QStringLiteral("app_name"), appName.isEmpty() ? QString::fromUtf8(kProductName) : appName);
  meta.insert(QStringLiteral("window_title"), title);
  meta.insert(QStringLiteral("user_hint"), QString());
  meta.insert(QStringLiteral("device"), QStringLiteral("Windows"));
  meta.insert(QStringLiteral("timezone"), timeZoneName());

  QJsonObject reply;
  try {
    reply = co_await api_->screenshotDraft(images, meta, user);
  } catch (const ApiException& e) {
    log(QString::fromUtf8("createDraft 抛异常：") + e.message());
    throw;
  } catch (const std::exception& e) {
    log(QString::fromUtf8("createDraft 抛异常：") + QString::fromUtf8(e.what()));
    throw;
  }

  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (data.isObject()) {
    ScreenDraft draft = ScreenDraft::fromJson(data.toObject());
    log(QString::fromUtf8("createDraft 成功：draftId=") + draft.draftId + QStringLiteral(" status=") +
        draft.status + QStringLiteral(" hasText=") +
        (draft.hasText() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" model=") +
        draft.modelUsed + QStringLiteral(" err=") + draft.errorMsg);
    co_return draft;
  }
  const auto printed = [&reply](const char* key) {
    const QJsonValue v = reply.value(QLatin1String(key));
    return (v.isUndefined() || v.isNull()) ? QStringLiteral("null") : json::text(v);
  };
  log(QString::fromUtf8("createDraft 响应里没有 data 对象：code=") + printed("code") +
      QStringLiteral(" msg=") + printed("msg"));
  co_return std::nullopt;
}

Task<std::optional<ScreenDraft>> ScreenRecognitionService::pollDraft(QString draftId) {
  if (moruId().isEmpty() || draftId.isEmpty()) co_return std::nullopt;
  const QString path = QStringLiteral("/diary_v2/screenshot/draft/") + ApiClient::pathSegment(draftId);
  for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
    co_await delay(clock_, kPollInterval);
    const QString user = moruId();
    if (user.isEmpty()) co_return std::nullopt;  // signed out while waiting
    ApiGetOptions options;
    options.params.insert(QStringLiteral("moru_id"), user);
    options.silent = true;
    options.timeoutMs = kPollTimeoutMs;
    try {
      const QJsonObject reply = co_await api_->client()->get(path, options);
      const QJsonValue data = reply.value(QStringLiteral("data"));
      if (!data.isObject()) continue;
      ScreenDraft draft = ScreenDraft::fromJson(data.toObject());
      if (!draft.processing()) co_return draft;
    } catch (const std::exception&) {
      // A failed poll is skipped; the next one may get through.
    }
  }
  co_return std::nullopt;
}

Task<QString> ScreenRecognitionService::confirm(QString content, QString draftId, QString imageUrl,
                                                QString mood, QString tags, QString title) {
  const QString user = moruId();
  const QString text = content.trimmed();
  if (user.isEmpty() || text.size() < kMinContentLength) co_return QString();
  const QJsonObject reply =
      co_await api_->screenshotConfirm(text, draftId, imageUrl, mood.trimmed(), user,
                                       QStringLiteral("desktop"), tags.trimmed(), title.trimmed());
  // The client let the reply through, so the service took the entry: never report it as lost,
  // or the caller would save it a second time.
  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QString id =
      data.isObject() ? json::text(data.toObject().value(QStringLiteral("diary_id"))) : QString();
  co_return id.isEmpty() ? QStringLiteral("ok") : id;
}

Task<> ScreenRecognitionService::feedback(QString action, QString draftId, QString editedContent,
                                          QString reason) {
  const QString user = moruId();
  if (user.isEmpty() || draftId.isEmpty()) co_return;
  try {
    co_await api_->screenshotFeedback(action, draftId, user, editedContent, reason);
  } catch (const std::exception&) {
    // Feedback only tunes the recognition; losing one report is harmless.
  }
}

Task<QString> ScreenRecognitionService::submitDirect(QString content, QString tags, QString title,
                                                     QString imageUrl, QString mood) {
  const QString user = moruId();
  const QString text = content.trimmed();
  if (user.isEmpty() || text.size() < kMinContentLength) co_return QString();
  try {
    const QJsonObject reply = co_await api_->submitDiaryV2(user, text, mood, tags, imageUrl, false, title);
    const QJsonValue data = reply.value(QStringLiteral("data"));
    const QString id =
        data.isObject() ? json::text(data.toObject().value(QStringLiteral("diary_id"))) : QString();
    co_return id.isEmpty() ? QStringLiteral("ok") : id;
  } catch (const std::exception&) {
    co_return QString();
  }
}

Task<QString> ScreenRecognitionService::submitInBackground(QString content, QString tags, QString title) {
  const QString user = moruId();
  const QString text = content.trimmed();
  if (user.isEmpty() || text.size() < kMinContentLength) co_return QString();
  QJsonObject reply;
  try {
    reply = co_await api_->submitDiaryV2(user, text, QString(), tags, QString(), false, title, true);
  } catch (const ApiException& error) {
    if (surelyNotSaved(error)) co_return QString();
    throw;
  } catch (const std::exception&) {
    co_return QString();
  }
  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QString id =
      data.isObject() ? json::text(data.toObject().value(QStringLiteral("diary_id"))) : QString();
  co_return id.isEmpty() ? QStringLiteral("ok") : id;
}

}  // namespace halvo
