// The capture sheet's logic: one picture file sent for recognition, the recognised title and
// text offered for correction, and the save into the diary (or putting the picture aside).
// Plain logic with no drawing: the sheet binds its views to it and redraws on changed().
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

#include "core/async/task.h"

namespace halvo {
class Api;
class Clock;
class PeriodicTimer;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::feature {

// The picture as it is sent: its bytes and the image type read from its content.
struct PictureFile {
  QByteArray bytes;
  QString mimeType;  // "image/jpeg", "image/png", ...; empty when the file is no picture of ours
  bool ok() const { return !bytes.isEmpty() && !mimeType.isEmpty(); }
};

// Reads a regular file (no link, device or pipe) of 1 byte to kMaxPictureBytes whose content is
// an image. Blocking: run it off the event loop.
PictureFile readPicture(const QString& path);
inline constexpr qint64 kMaxPictureBytes = 15 * 1024 * 1024;

class ScreenCaptureSheetState : public QObject {
  Q_OBJECT
public:
  static constexpr int kRunMs = 1500;     // the first part of the progress, 0 to kRunShare
  static constexpr int kRunFrameMs = 50;  // one step of that run
  static constexpr int kTickMs = 600;     // the slow creep after it
  static constexpr double kRunShare = 68;
  static constexpr int kMinTextLength = 10;

  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<void(const QString&)> toast;
    std::function<void()> savedHaptic;
    // Whether a path is one of the host's own captures, the only pictures removed after a save.
    std::function<bool(const QString&)> isSystemCapture;
    // The system's time zone name sent with the picture.
    std::function<QString()> timeZone;
  };

  ScreenCaptureSheetState(QString imagePath, std::function<void()> onDone, bool autoSave, bool quiet,
                          Hooks hooks, Clock* clock, QObject* parent = nullptr);
  ~ScreenCaptureSheetState() override;

  // "没认出内容：" and the first clause of a service error, cut to 18 characters and "…".
  static QString brief(const QString& text);
  // Local time as "2024-05-06 07:08:09".
  static QString nowText();
  static QString nowText(const QDateTime& at);
  // The platform name sent with the picture ("Windows", "Linux", ...).
  static QString deviceName();

  // Recognition starts after the sheet's first frame.
  Task<> recognize();
  Task<> retry();
  Task<> save();
  void discard();
  void startPct();
  void fail(const QString& text);
  // Marks the inputs as the user's own: a later draft no longer fills them.
  void userTyped() { userEdited = true; }
  bool shown() const { return !closed_; }
  // The status line under the sheet's label.
  QString statusLine() const;
  // "#a  #b" of the tags, empty without tags.
  QString tagsLine() const;
  bool canRemovePicture() const;

  const QString imagePath;
  const bool autoSave;
  const bool quiet;

  double progress = 0;
  bool recognizing = true;
  bool saving = false;
  bool userEdited = false;
  QString failMsg;
  QString draftId;
  QString imageUrl;
  QString tags;
  QString mood;
  design::TextController* titleCtrl;
  design::TextController* textCtrl;

signals:
  void changed();

private:
  void stopTimers();
  void finishProgress();
  void applyDraftMaps(const QJsonObject& draft, bool fillInputs);
  void done();
  void toast(const QString& text) const;
  QString user() const;

  std::function<void()> onDone_;
  Hooks hooks_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> run_;
  std::unique_ptr<PeriodicTimer> ticker_;
  int runElapsedMs_ = 0;
  bool closed_ = false;
};

}  // namespace halvo::feature
