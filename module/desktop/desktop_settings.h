// Every preference of the desktop program, in memory and in the preferences store, under keys
// that begin "desktop_". One instance per process: the start-up builds it over the store and
// loads it. Each setter keeps the value, awaits the store write and then emits `changed`.
//
// The keys, their kinds and defaults are declared once, in the tables of desktop_settings.cpp.
#pragma once

#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/task.h"
#include "desktop/desktop_enums.h"
#include "desktop/desktop_watch_app.h"

namespace halvo {

class Clock;
class StorageService;

class DesktopSettings : public QObject {
  Q_OBJECT

public:
  static constexpr double kMinFontScale = 0.7;
  static constexpr double kMaxFontScale = 2.0;
  static constexpr qint64 kUpdateCheckPeriodMs = 72'000'000;  // 20 hours

  // The processes whose clipboard content and titles are never taken while they are in front,
  // when the user has not written a list of their own.
  static QStringList builtInBlocklist();

  // Rectangle text: "left,top,width,height", each rounded to a whole number.
  static QString rectText(const QRectF& rect);
  // None for "", fewer than two parts or a part that is not a finite number within the range of
  // pixel coordinates; missing sides are 0.
  static std::optional<QRectF> parseRect(const QString& text);
  // The font scale a stored text gives: its number clamped to kMinFontScale..kMaxFontScale, 1.0
  // for text that is not a number, "nan" included.
  static double fontScaleFrom(const QString& text);

  explicit DesktopSettings(StorageService* storage, Clock* clock = nullptr, QObject* parent = nullptr);

  // Reads every key from the (loaded) store. Does not notify.
  void load();
  // Each account keeps its own awareness switches, block-list and watch applications (the bare
  // keys while nobody is signed in). Reads them again when another user is signed in than at the
  // last read; notifies and answers true when a value differs.
  bool loadUser();

  ShellMode lastMode() const { return lastMode_; }
  CaptureKind defaultKind() const { return defaultKind_; }
  bool autoStart() const { return autoStart_; }
  bool clipboardWatch() const { return clipboardWatch_; }
  bool alwaysOnTop() const { return alwaysOnTop_; }
  bool screenAutoParse() const { return screenAutoParse_; }
  bool silentSettle() const { return silentSettle_; }
  bool autoCheckUpdate() const { return autoCheckUpdate_; }
  QString skippedVersion() const { return skippedVersion_; }
  qint64 lastUpdateCheck() const { return lastUpdateCheck_; }
  CaptureScope captureScope() const { return captureScope_; }
  double fontScale() const { return fontScale_; }
  QString fontFamily() const { return fontFamily_; }
  bool compactContent() const { return compactContent_; }
  int ballStyle() const { return ballStyle_; }
  bool showBall() const { return showBall_; }
  bool contextWatch() const { return contextWatch_; }
  bool contextTitle() const { return contextTitle_; }
  bool contextPace() const { return contextPace_; }
  QString contextBlocklist() const { return contextBlocklist_; }
  const DesktopWatchApps& watchApps() const { return watchApps_; }
  // The signed-in user's pinned modules (each account pins its own).
  const QStringList& homeWidgets() const;
  bool onboardingDone() const { return onboardingDone_; }
  bool guideDone() const { return guideDone_; }
  bool miniappBound() const { return miniappBound_; }
  bool appearanceChosen() const { return appearanceChosen_; }
  std::optional<QRectF> ballBounds() const { return ballBounds_; }

  // Derived values.
  bool updateCheckDue() const;
  QStringList effectiveBlocklist() const;
  QStringList contextTitleAllow() const;
  QList<DesktopWatchApp> watchShotApps() const;
  bool homeHas(const QString& id) const;
  // Whether this process (any case) is on the effective block-list.
  bool isBlocked(const QString& process) const;
  // Moves on the moment any value here may have changed (before the write is stored and
  // `changed` is told): a reader that keeps what it derived from the values (the sampler's
  // title mask per program) checks it on every use.
  quint64 revision() const { return revision_; }

  // Write and notify even when unchanged.
  Task<> setAutoStart(bool value);
  Task<> setClipboardWatch(bool value);
  Task<> setAlwaysOnTop(bool value);
  Task<> setScreenAutoParse(bool value);
  Task<> setAutoCheckUpdate(bool value);
  Task<> setSkippedVersion(QString version);
  Task<> setHomeWidgets(QStringList ids);
  Task<> toggleHomeWidget(QString id);

  // Only when the value changes.
  Task<> setLastMode(ShellMode mode);
  Task<> setDefaultKind(CaptureKind kind);
  Task<> setCaptureScope(CaptureScope scope);
  Task<> setShowBall(bool value);
  Task<> setContextWatch(bool value);
  Task<> setContextTitle(bool value);
  Task<> setContextPace(bool value);
  Task<> setContextBlocklist(QString text);
  Task<> setSilentSettle(bool value);
  Task<> setCompactContent(bool value);
  Task<> setFontFamily(QString key);
  Task<> setFontScale(double value);  // clamped first
  // Normalises the keys (trimmed, lower-case, empty skipped); nothing when equal to the current.
  Task<> setWatchApps(DesktopWatchApps apps);

  // Once: set to true only while false.
  Task<> setOnboardingDone();
  Task<> setGuideDone();
  Task<> setMiniappBound();
  Task<> setAppearanceChosen();

  // Without notification.
  Task<> saveBallBounds(QRectF rect);
  Task<> saveFullBounds(QRectF rect);
  Task<> markUpdateChecked();

signals:
  void changed();

private:
  struct BoolKey;
  struct TextKey;
  static const QList<BoolKey>& boolKeys();
  static const QList<TextKey>& textKeys();

  Task<> writeBool(bool DesktopSettings::*field, bool value, bool onlyWhenChanged);
  Task<> writeText(QString DesktopSettings::*field, QString value, bool onlyWhenChanged);
  Task<> writeOnce(bool DesktopSettings::*field);
  Task<> writeName(const char* key, QString name);
  void readUserValues();

  StorageService* storage_;
  Clock* clock_;
  // The user suffix the per-user values were read for ("" while nobody is signed in).
  QString valuesUser_;

  // The fields the key tables cover start at the tables' defaults (see the constructor).

  ShellMode lastMode_ = ShellMode::Full;
  CaptureKind defaultKind_ = CaptureKind::Diary;
  bool autoStart_;
  bool clipboardWatch_;
  bool alwaysOnTop_;
  bool screenAutoParse_;
  bool silentSettle_;
  bool autoCheckUpdate_;
  QString skippedVersion_;
  qint64 lastUpdateCheck_ = 0;
  CaptureScope captureScope_ = CaptureScope::Full;
  double fontScale_ = 1.0;
  QString fontFamily_ = QStringLiteral("yahei");
  bool compactContent_;
  int ballStyle_ = 0;
  bool showBall_;
  bool contextWatch_;
  bool contextTitle_;
  bool contextPace_;
  QString contextBlocklist_;
  DesktopWatchApps watchApps_;
  quint64 revision_ = 0;
  // Read for `homeWidgetsUser_`, again when another user is signed in.
  mutable QStringList homeWidgets_;
  mutable std::optional<QString> homeWidgetsUser_;
  bool onboardingDone_;
  bool guideDone_;
  bool miniappBound_;
  bool appearanceChosen_;
  std::optional<QRectF> ballBounds_;
};

}  // namespace halvo
