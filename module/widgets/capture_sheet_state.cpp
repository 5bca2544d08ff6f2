#include "widgets/capture_sheet_state.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QTimeZone>

#include "core/async/off_loop.h"
#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "models/json_read.h"
#include "services/desktop_screen_service.h"

namespace halvo::feature {

namespace {

constexpr const char* kNotSignedIn = "还没登录，先登录再记";
constexpr const char* kUnreadable = "截图读不出来，重新双击一次球";
constexpr const char* kNotRecognised = "这次没认出来，改两句自己写吧";
constexpr const char* kNetwork = "网络不太好，改两句自己写吧";
constexpr const char* kNotSaved = "没存上，稍后再试";

QString systemTimeZone() {
  const QByteArray id = QTimeZone::systemTimeZoneId();
  return id.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(id);
}

QString firstImageUrl(const QJsonObject& draft) {
  const QJsonArray urls = draft.value(QStringLiteral("image_urls")).toArray();
  return urls.isEmpty() ? QString() : json::text(urls.first());
}

// Feedback only tunes the recognition: sent without waiting, a failure is ignored.
Task<> sendFeedback(QPointer<Api> api, QString action, QString draftId, QString user, QString edited,
                    QString reason) {
  if (!api) co_return;
  try {
    co_await api->screenshotFeedback(action, draftId, user, edited, reason);
  } catch (const std::exception&) {
  }
}

}  // namespace

PictureFile readPicture(const QString& path) {
  const QFileInfo info(path);
  // Only a plain file: no links, devices or pipes, nothing that could block or balloon.
  if (path.isEmpty() || info.isSymLink() || !info.isFile() || info.size() <= 0 ||
      info.size() > kMaxPictureBytes)
    return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  PictureFile out;
  out.bytes = file.read(kMaxPictureBytes + 1);
  if (out.bytes.isEmpty() || out.bytes.size() > kMaxPictureBytes) return {};
  // The type comes from what the file holds, not from its name.
  QBuffer buffer(&out.bytes);
  buffer.open(QIODevice::ReadOnly);
  const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
  if (format == "jpeg" || format == "jpg")
    out.mimeType = QStringLiteral("image/jpeg");
  else if (format == "png" || format == "gif" || format == "webp" || format == "bmp")
    out.mimeType = QStringLiteral("image/") + QString::fromLatin1(format);
  if (out.mimeType.isEmpty()) out.bytes.clear();
  return out;
}

namespace {

// Stores the picture through the upload call, which answers only a link to it; "" when the file
// cannot be read or the upload gives no link (the client shows its own message for a failure).
Task<QString> uploadPicture(QPointer<Api> api, QString path, QString moruId) {
  // Awaited from a variable: GCC 12 destroys temporaries of a co_await expression twice.
  auto reading = offLoop([path] { return readPicture(path); });
  const PictureFile picture = co_await reading;
  if (!picture.ok() || !api) co_return QString();
  try {
    const QJsonObject reply =
        co_await api->uploadAvatar(moruId, QString::fromLatin1(picture.bytes.toBase64()));
    QString url = json::text(reply.value(QStringLiteral("url"))).trimmed();
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (url.isEmpty() && data.isObject())
      url = json::text(data.toObject().value(QStringLiteral("url"))).trimmed();
    co_return url;
  } catch (const std::exception&) {
    co_return QString();
  }
}

}  // namespace

ScreenCaptureSheetState::ScreenCaptureSheetState(QString imagePath_, std::function<void()> onDone,
                                                 bool autoSave_, bool quiet_, Hooks hooks, Clock* clock,
                                                 QObject* parent)
    : QObject(parent),
      imagePath(std::move(imagePath_)),
      autoSave(autoSave_),
      quiet(quiet_),
      titleCtrl(new design::TextController(QString(), this)),
      textCtrl(new design::TextController(QString(), this)),
      onDone_(std::move(onDone)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()) {}

ScreenCaptureSheetState::~ScreenCaptureSheetState() = default;

QString ScreenCaptureSheetState::brief(const QString& text) {
  static const QString marks = u("，。；,;：:！!？?\n");
  qsizetype end = 0;
  while (end < text.size() && !marks.contains(text.at(end))) ++end;
  QString piece = text.left(end).trimmed();
  if (piece.size() > 18) piece = piece.left(18) + u("…");
  return u("没认出内容：") + piece;
}

QString ScreenCaptureSheetState::nowText() { return nowText(QDateTime::currentDateTime()); }

QString ScreenCaptureSheetState::nowText(const QDateTime& at) {
  return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString ScreenCaptureSheetState::deviceName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macOS");
#else
  return QStringLiteral("Linux");
#endif
}

QString ScreenCaptureSheetState::user() const {
  return hooks_.moruId ? hooks_.moruId().trimmed() : QString();
}

void ScreenCaptureSheetState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString ScreenCaptureSheetState::statusLine() const {
  if (recognizing) return u("正在读这张截图");
  if (!failMsg.isEmpty()) return u("没认出来，自己写两句");
  return u("认好了，改两句就存");
}

QString ScreenCaptureSheetState::tagsLine() const {
  if (tags.isEmpty()) return QString();
  return u("#") + tags.split(QLatin1Char(',')).join(u("  #"));
}

bool ScreenCaptureSheetState::canRemovePicture() const {
  // The host's own capture, however the user reached the sheet with it (the desktop's captures
  // come in through the screen diary page's picker); any other picture stays where it was.
  return hooks_.isSystemCapture && hooks_.isSystemCapture(imagePath);
}

void ScreenCaptureSheetState::stopTimers() {
  run_.reset();
  ticker_.reset();
}

void ScreenCaptureSheetState::finishProgress() {
  stopTimers();
  progress = 100;
}

void ScreenCaptureSheetState::startPct() {
  stopTimers();
  runElapsedMs_ = 0;
  run_ = clock_->startPeriodic(std::chrono::milliseconds(kRunFrameMs), [this] {
    runElapsedMs_ += kRunFrameMs;
    const double v = std::min(1.0, double(runElapsedMs_) / kRunMs);
    if (!closed_) {
      progress = v * kRunShare;
      emit changed();
    }
    if (v >= 1.0) run_.reset();
  });
  ticker_ = clock_->startPeriodic(std::chrono::milliseconds(kTickMs), [this] {
    if (closed_) {
      ticker_.reset();
      return;
    }
    if (progress >= 93) return;
    progress = std::clamp(progress + (progress < 84 ? 3.0 : 1.0), 0.0, 93.0);
    emit changed();
  });
}

void ScreenCaptureSheetState::fail(const QString& text) {
  stopTimers();
  if (closed_) return;
  recognizing = false;
  progress = 100;
  failMsg = text;
  toast(text);
  emit changed();
}

void ScreenCaptureSheetState::applyDraftMaps(const QJsonObject& draft, bool fillInputs) {
  tags = json::text(draft.value(QStringLiteral("draft_tags")));
  mood = json::text(draft.value(QStringLiteral("draft_mood")));
  if (!fillInputs || userEdited) return;
  titleCtrl->setText(json::text(draft.value(QStringLiteral("draft_title"))).trimmed());
  const QString content = json::text(draft.value(QStringLiteral("draft_content"))).trimmed();
  textCtrl->setText(content.isEmpty() ? json::text(draft.value(QStringLiteral("ocr_text"))).trimmed()
                                      : content);
}

Task<> ScreenCaptureSheetState::recognize() {
  QPointer<ScreenCaptureSheetState> self(this);
  startPct();
  emit changed();
  const QString moruId = user();
  QPointer<Api> api = hooks_.api ? hooks_.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    fail(u(kNotSignedIn));
    co_return;
  }
  // Awaited from a variable: GCC 12 destroys temporaries of a co_await expression twice.
  auto reading = offLoop([path = imagePath] { return readPicture(path); });
  const PictureFile picture = co_await reading;
  if (!self) co_return;
  if (!picture.ok()) {
    fail(u(kUnreadable));
    co_return;
  }
  QStringList images;
  images << QString::fromUtf8("data:") + picture.mimeType + QString::fromUtf8(";base64,") +
                QString::fromLatin1(picture.bytes.toBase64());
  QJsonObject meta;
  meta.insert(QStringLiteral("source"), QStringLiteral("desktop"));
  meta.insert(QStringLiteral("captured_at"), nowText(clock_->now()));
  meta.insert(QStringLiteral("app_name"), u("禾沃空间"));
  meta.insert(QStringLiteral("device"), deviceName());
  meta.insert(QStringLiteral("timezone"), systemTimeZone());
  if (!api) co_return;

  QJsonObject reply;
  std::optional<ApiException> refused;
  bool otherError = false;
  try {
    reply = co_await api->screenshotDraft(images, meta, moruId);
  } catch (const ApiException& e) {
    refused = e;
  } catch (const std::exception&) {
    otherError = true;
  }
  if (!self) co_return;
  if (otherError) {
    fail(u(kNetwork));
    co_return;
  }
  if (refused) {
    const QJsonObject body = refused->data().value_or(QJsonObject());
    const QJsonObject draft = body.value(QStringLiteral("data")).toObject();
    const QString id = json::text(draft.value(QStringLiteral("draft_id"))).trimmed();
    const QString status = json::text(draft.value(QStringLiteral("status"))).trimmed();
    const QString url = firstImageUrl(draft);
    if (!url.isEmpty() && !closed_) imageUrl = url;
    if (!id.isEmpty()) {
      if (!closed_) {
        draftId = status == QLatin1String("failed") ? QString() : id;
        applyDraftMaps(draft, false);
      }
      const QString error = json::text(draft.value(QStringLiteral("error_msg"))).trimmed();
      fail(error.isEmpty() ? u(kNotRecognised) : brief(error));
      co_return;
    }
    const std::optional<int> code = refused->code();
    if (!code || *code < 400)
      fail(u(kNetwork));
    else
      fail(u("服务器这会儿有点忙（") + QString::number(*code) + u("），改两句自己写吧"));
    co_return;
  }

  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QJsonObject draft = data.isObject() ? data.toObject() : QJsonObject();
  const QString id = json::text(draft.value(QStringLiteral("draft_id")));
  const QString error = json::text(draft.value(QStringLiteral("error_msg")));
  const QString url = firstImageUrl(draft);
  if (!url.isEmpty() && !closed_) imageUrl = url;
  if (id.isEmpty() || !error.isEmpty()) {
    fail(u(kNotRecognised));
    co_return;
  }
  if (closed_) co_return;
  draftId = id;
  applyDraftMaps(draft, true);
  failMsg.clear();
  recognizing = false;
  finishProgress();
  emit changed();
  if (autoSave) {
    // After the next frame, so the filled sheet shows once before it closes.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!closed_ && textCtrl->text().trimmed().size() > kMinTextLength - 1) save();
        },
        Qt::QueuedConnection);
  }
}

Task<> ScreenCaptureSheetState::retry() {
  if (recognizing || saving) co_return;
  recognizing = true;
  progress = 0;
  failMsg.clear();
  draftId.clear();
  imageUrl.clear();
  tags.clear();
  mood.clear();
  emit changed();
  co_await recognize();
}

Task<> ScreenCaptureSheetState::save() {
  QPointer<ScreenCaptureSheetState> self(this);
  if (saving || closed_) co_return;
  if (recognizing) {
    toast(u("还在认字，稍等一下"));
    co_return;
  }
  const QString text = textCtrl->text().trimmed();
  if (text.size() < kMinTextLength) {
    toast(u("正文太短了，再补两句（至少 10 字）"));
    co_return;
  }
  const QString title = titleCtrl->text().trimmed();
  const QString moruId = user();
  QPointer<Api> api = hooks_.api ? hooks_.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    toast(u("登录状态失效了，重新登录再试"));
    co_return;
  }
  saving = true;
  emit changed();
  // Without an address from the recognition the picture is uploaded first. When that fails the
  // entry is still saved, but the capture file is then the only copy of the picture: it stays.
  QString url = imageUrl;
  if (url.isEmpty()) {
    url = co_await uploadPicture(api, imagePath, moruId);
    if (!self) co_return;
    if (!closed_) imageUrl = url;  // a second try of the save does not upload it again
  }
  const bool pictureStored = !url.isEmpty();
  const QString draft = draftId;
  const QString moodNow = mood;
  const QString tagsNow = tags;
  const bool edited = userEdited;
  const QString source = QString::fromUtf8("desktop");

  bool saved = false;
  bool mayResend = true;
  if (!draft.isEmpty()) {
    try {
      co_await api->screenshotConfirm(text, draft, url, moodNow, moruId, source, tagsNow, title);
      // A reply the client let through is a saved entry, with or without a diary id: sending
      // the text again would save it twice.
      saved = true;
    } catch (const ApiException& e) {
      // Only a refusal by the service says nothing was saved; a time-out or a broken
      // connection may have saved it, so the text is not sent a second way.
      mayResend = DesktopScreenService::refusedByService(e);
    } catch (const std::exception&) {
      mayResend = false;
    }
    if (saved) {
      const QString action = edited ? QStringLiteral("edit") : QStringLiteral("accept");
      sendFeedback(api, action, draft, moruId, edited ? text : QString(), QString());
    }
  }
  if (!saved && mayResend && api) {
    try {
      co_await api->submitDiaryV2(moruId, text, moodNow, tagsNow, url, false, title);
      saved = true;
    } catch (const std::exception&) {
    }
  }
  if (!self) co_return;
  if (!saved) {
    if (!closed_) {
      saving = false;
      toast(u(kNotSaved));
      emit changed();
    }
    co_return;
  }
  if (closed_) co_return;
  if (pictureStored && canRemovePicture()) QFile::remove(imagePath);
  if (hooks_.savedHaptic) hooks_.savedHaptic();
  const auto toastHook = hooks_.toast;
  const bool silentSave = quiet;
  done();
  if (!silentSave && toastHook) toastHook(u("已存进手记"));
}

void ScreenCaptureSheetState::discard() {
  if (closed_) return;
  const QString moruId = user();
  if (!draftId.isEmpty() && !moruId.isEmpty() && hooks_.api) {
    sendFeedback(hooks_.api(), QStringLiteral("discard"), draftId, moruId, QString(),
                 QStringLiteral("user_discard"));
  }
  done();
}

void ScreenCaptureSheetState::done() {
  closed_ = true;
  stopTimers();
  emit changed();
  // The creator usually closes the sheet here, which may delete this state: nothing after it.
  const auto onDone = onDone_;
  if (onDone) onDone();
}

}  // namespace halvo::feature
