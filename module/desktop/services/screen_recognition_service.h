// The screenshot-to-diary back end: uploads a capture for recognition, waits for a draft the
// service is still writing, confirms a draft into a diary entry, reports what the user did with a
// draft and saves plain text straight into the diary. It keeps no state of its own; every call
// reads the user number afresh, and nothing is sent while it is empty.
//
// Each recognition request leaves one line in the screen-diary log (paths and errors only).
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "services/desktop_screen_service.h"

class QThreadPool;

namespace halvo {

class Api;
class ApiException;
class AuthService;
class Clock;

class ScreenRecognitionService : public DesktopScreenService {
  Q_OBJECT

public:
  static constexpr int kPollAttempts = 20;
  static constexpr std::chrono::milliseconds kPollInterval{2000};
  static constexpr int kPollTimeoutMs = 30000;
  static constexpr int kMinContentLength = 10;
  // Captures are screen images of a few megabytes; anything larger is not a capture of ours.
  static constexpr qint64 kMaxImageBytes = 15 * 1024 * 1024;
  // The log is rotated to "screen_diary.log.1" once it passes this size.
  static constexpr qint64 kMaxLogBytes = 1024 * 1024;
  static constexpr const char* kLogFileName = "screen_diary.log";
  static constexpr const char* kProductName = "禾沃笺匣";

  ScreenRecognitionService(Api* api, AuthService* auth, Clock* clock = nullptr, QObject* parent = nullptr);
  ~ScreenRecognitionService() override;

  // Image uploads happen only while this answers true (the "recognise captures" switch); unset
  // means allowed.
  void setUploadAllowed(std::function<bool()> allowed) { uploadAllowed_ = std::move(allowed); }
  // Turns a window title into what may leave the machine for that application (empty for none);
  // unset means no title is sent at all.
  void setTitleMask(std::function<QString(const QString& title, const QString& app)> mask) {
    titleMask_ = std::move(mask);
  }

  // Uploads the image for recognition; none when signed out, uploads are off (unless the user
  // asked for this picture) or the image cannot be read. A failed request is logged and raised
  // again.
  Task<std::optional<ScreenDraft>> createDraft(QString appName, QString imagePath, QString windowTitle = {},
                                               bool asked = false) override;
  // Polls a draft the service is still writing; a settled draft, or none after 20 polls. Never
  // raises.
  Task<std::optional<ScreenDraft>> pollDraft(QString draftId) override;
  // The new diary id; "ok" when the service took it without naming one; empty when nothing was
  // sent (signed out, content under 10 characters). A failed request is raised.
  Task<QString> confirm(QString content, QString draftId, QString imageUrl, QString mood, QString tags,
                        QString title) override;
  // Reports "accept", "edit" or "discard" for a draft; failures are ignored.
  Task<> feedback(QString action, QString draftId, QString editedContent = {}, QString reason = {}) override;
  // The new diary id, "ok" when a reply that did not fail carries none, or empty (not sent, or
  // failed: the client has shown its message). Never raises.
  Task<QString> submitDirect(QString content, QString tags = {}, QString title = {}, QString imageUrl = {},
                             QString mood = {}) override;
  Task<QString> submitInBackground(QString content, QString tags, QString title) override;

  // "data:<mime>;base64,<bytes>" of a regular, non-empty file of at most kMaxImageBytes; empty
  // otherwise. Blocking: run it off the event loop.
  static QString dataUrlOf(const QString& path);
  static QString mimeTypeOf(const QString& path);
  // "<LOCALAPPDATA>/HalvoSpace/screen_diary.log"; empty when the variable is not set.
  static QString logFilePath();
  // One log line: "[" local ISO time "] " message, line feed.
  static QString logLine(const QDateTime& at, const QString& message);
  // Appends a line to the log, rotating it past kMaxLogBytes. Blocking; errors are ignored.
  static void appendLog(const QString& path, const QString& line);

  // Waits until every log line written so far is on disk (tests and exit).
  void waitForLog();

private:
  QString moruId() const;
  QString now() const;
  QString timeZoneName() const;
  void log(const QString& message);

  Api* api_;
  AuthService* auth_;
  Clock* clock_;
  std::function<bool()> uploadAllowed_;
  std::function<QString(const QString&, const QString&)> titleMask_;
  std::unique_ptr<QThreadPool> logPool_;  // one thread: lines stay in order
};

}  // namespace halvo
