#include "desktop/desktop_settings.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "desktop/desktop_constants.h"

namespace halvo {

// ---- The keys ---------------------------------------------------------------------------------
//
// Plain switches and texts: key, field, default. The remaining keys need more than a plain read
// and are handled by name in load() and their setters:
//   desktop_last_mode            ShellMode by name            full
//   desktop_default_capture_kind CaptureKind by name          diary
//   desktop_capture_scope        CaptureScope by name         full
//   desktop_last_update_check    int, ms since the epoch      0
//   desktop_font_scale           number as text, 0.7 .. 2.0   1.0
//   desktop_font_family          DesktopFont key; "" keeps    yahei
//   desktop_ball_style           int (read only)              0
//   desktop_watch_apps           JSON array of watch apps     empty (legacy migration)
//   desktop_home_widgets         comma list of module ids     empty
//   desktop_ball_pos             rectangle text               none
//   desktop_full_bounds          rectangle text, write only
//   desktop_context_title_allow  legacy comma list, read by the migration only
//   desktop_miniapp_card_hidden  bool, read and not used
//
// The awareness switches, the block-list and the watch applications are one account's consent to
// being recorded, so each user keeps their own (`core/storage/user_keys.h`): loadUser() reads the
// signed-in user's values, the setters write them.

struct DesktopSettings::BoolKey {
  const char* key;
  bool DesktopSettings::*field;
  bool fallback;
  bool perUser = false;
  // A watch on what the user does: read as off while nobody is signed in, whatever is stored
  // under the bare key (an earlier version's value: nobody's consent). The controller does not
  // turn one on then either.
  bool watch = false;
};

struct DesktopSettings::TextKey {
  const char* key;
  QString DesktopSettings::*field;
  const char* fallback;
  bool perUser = false;
};

namespace {
constexpr const char* kLastMode = "desktop_last_mode";
constexpr const char* kDefaultKind = "desktop_default_capture_kind";
constexpr const char* kCaptureScope = "desktop_capture_scope";
constexpr const char* kLastUpdateCheck = "desktop_last_update_check";
constexpr const char* kFontScale = "desktop_font_scale";
constexpr const char* kFontFamily = "desktop_font_family";
constexpr const char* kBallStyle = "desktop_ball_style";
constexpr const char* kWatchApps = "desktop_watch_apps";
constexpr const char* kHomeWidgets = "desktop_home_widgets";
constexpr const char* kBallPos = "desktop_ball_pos";
constexpr const char* kFullBounds = "desktop_full_bounds";
constexpr const char* kLegacyTitleAllow = "desktop_context_title_allow";
constexpr const char* kDefaultFontFamily = "yahei";

QString key(const char* k) { return QString::fromLatin1(k); }

// The largest side or coordinate a stored rectangle may have: the range of pixel coordinates.
constexpr double kMaxRectSide = std::numeric_limits<int>::max();

double clampFontScale(double v) {
  return std::clamp(v, DesktopSettings::kMinFontScale, DesktopSettings::kMaxFontScale);
}

QStringList commaParts(const QString& text) {
  QStringList parts;
  for (const QString& part : text.split(QLatin1Char(','))) {
    const QString p = part.trimmed();
    if (!p.isEmpty()) parts.append(p);
  }
  return parts;
}
}  // namespace

const QList<DesktopSettings::BoolKey>& DesktopSettings::boolKeys() {
  static const QList<BoolKey> keys{
      {"desktop_auto_start", &DesktopSettings::autoStart_, false},
      // Off until the user turns it on, as the privacy consent promises.
      {"desktop_clipboard_watch", &DesktopSettings::clipboardWatch_, false, true, true},
      {"desktop_always_on_top", &DesktopSettings::alwaysOnTop_, true},
      {"desktop_screen_auto_parse", &DesktopSettings::screenAutoParse_, true, true},
      {"desktop_silent_settle", &DesktopSettings::silentSettle_, true, true},
      {"desktop_auto_check_update", &DesktopSettings::autoCheckUpdate_, true},
      {"desktop_compact_content", &DesktopSettings::compactContent_, true},
      {"desktop_show_ball", &DesktopSettings::showBall_, true},
      // Sampling the foreground application (for itself or for the pace) is off until turned on.
      {"desktop_context_watch", &DesktopSettings::contextWatch_, false, true, true},
      {"desktop_context_title", &DesktopSettings::contextTitle_, false, true, true},
      {"desktop_context_pace", &DesktopSettings::contextPace_, false, true, true},
      {"desktop_jianxia_onboarding_done", &DesktopSettings::onboardingDone_, false},
      {"desktop_guide_done", &DesktopSettings::guideDone_, false},
      {"desktop_miniapp_bound", &DesktopSettings::miniappBound_, false},
      {"desktop_appearance_chosen", &DesktopSettings::appearanceChosen_, false},
  };
  return keys;
}

const QList<DesktopSettings::TextKey>& DesktopSettings::textKeys() {
  static const QList<TextKey> keys{
      {"desktop_skipped_version", &DesktopSettings::skippedVersion_, ""},
      {"desktop_context_blocklist", &DesktopSettings::contextBlocklist_, "", true},
  };
  return keys;
}

QStringList DesktopSettings::builtInBlocklist() {
  static const QStringList list{
      QStringLiteral("wechat.exe"),    QStringLiteral("weixin.exe"),  QStringLiteral("qq.exe"),
      QStringLiteral("tim.exe"),       QStringLiteral("wxwork.exe"),  QStringLiteral("dingtalk.exe"),
      QStringLiteral("feishu.exe"),    QStringLiteral("lark.exe"),    QStringLiteral("telegram.exe"),
      QStringLiteral("outlook.exe"),   QStringLiteral("mail.exe"),    QStringLiteral("thunderbird.exe"),
      QStringLiteral("1password.exe"), QStringLiteral("keepass.exe"), QStringLiteral("bitwarden.exe")};
  return list;
}

QString DesktopSettings::rectText(const QRectF& rect) {
  return QStringLiteral("%1,%2,%3,%4")
      .arg(qRound64(rect.left()))
      .arg(qRound64(rect.top()))
      .arg(qRound64(rect.width()))
      .arg(qRound64(rect.height()));
}

std::optional<QRectF> DesktopSettings::parseRect(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() < 2) return std::nullopt;
  double sides[4] = {0, 0, 0, 0};
  for (qsizetype i = 0; i < parts.size(); ++i) {
    bool ok = false;
    const double v = parts[i].trimmed().toDouble(&ok);
    // "nan", "inf" and sides beyond any screen's pixels are no rectangle either: a window cannot
    // stand there, and they would not round back into the stored text.
    if (!ok || !std::isfinite(v) || std::abs(v) > kMaxRectSide) return std::nullopt;
    if (i < 4) sides[i] = v;
  }
  return QRectF(sides[0], sides[1], sides[2], sides[3]);
}

double DesktopSettings::fontScaleFrom(const QString& text) {
  bool ok = false;
  const double scale = text.trimmed().toDouble(&ok);
  // "nan" reads as a number but passes any clamp untouched.
  return ok && !std::isnan(scale) ? clampFontScale(scale) : 1.0;
}

DesktopSettings::DesktopSettings(StorageService* storage, Clock* clock, QObject* parent)
    : QObject(parent), storage_(storage), clock_(clock ? clock : Clock::system()) {
  for (const BoolKey& k : boolKeys()) this->*k.field = k.fallback;
  for (const TextKey& k : textKeys()) this->*k.field = QString::fromUtf8(k.fallback);
}

void DesktopSettings::load() {
  ++revision_;
  for (const BoolKey& k : boolKeys())
    if (!k.perUser) this->*k.field = storage_->getBool(key(k.key), k.fallback);
  for (const TextKey& k : textKeys())
    if (!k.perUser) this->*k.field = storage_->getString(key(k.key), QString::fromUtf8(k.fallback));
  readUserValues();

  lastMode_ = shellModeFromName(storage_->getString(key(kLastMode))).value_or(ShellMode::Full);
  defaultKind_ = captureKindFromName(storage_->getString(key(kDefaultKind))).value_or(CaptureKind::Diary);
  captureScope_ = captureScopeFromName(storage_->getString(key(kCaptureScope))).value_or(CaptureScope::Full);
  lastUpdateCheck_ = storage_->getInt(key(kLastUpdateCheck));
  ballStyle_ = static_cast<int>(storage_->getInt(key(kBallStyle)));

  fontScale_ = fontScaleFrom(storage_->getString(key(kFontScale)));

  const QString family = storage_->getString(key(kFontFamily));
  fontFamily_ = family.isEmpty() ? QString::fromLatin1(kDefaultFontFamily) : family;

  homeWidgetsUser_.reset();

  ballBounds_ = parseRect(storage_->getString(key(kBallPos)));
}

void DesktopSettings::readUserValues() {
  ++revision_;
  valuesUser_ = userKey(*storage_, QString());
  const bool nobody = valuesUser_.isEmpty();
  for (const BoolKey& k : boolKeys()) {
    if (!k.perUser) continue;
    // With nobody signed in nobody has agreed to be watched: the bare key is left for its owner.
    this->*k.field = k.watch && nobody ? false : readUserBool(*storage_, key(k.key), k.fallback);
  }
  for (const TextKey& k : textKeys()) {
    if (!k.perUser) continue;
    const QString value = readUserString(*storage_, key(k.key));
    this->*k.field =
        storage_->containsKey(userKey(*storage_, key(k.key))) ? value : QString::fromUtf8(k.fallback);
  }

  watchApps_ = DesktopWatchApps::decode(readUserString(*storage_, key(kWatchApps)));
  // The older list of applications whose titles are kept is its owner's from before values were
  // per user (user_keys.h): it fills that account's list when empty, and nobody else's.
  const QString legacy = watchApps_.isEmpty()
                             ? takeFromBefore(*storage_, key(kLegacyTitleAllow)).value_or(QString())
                             : QString();
  if (!legacy.isEmpty()) {
    for (const QString& part : legacy.split(QLatin1Char(','))) {
      const QString process = part.trimmed().toLower();
      if (process.isEmpty()) continue;
      watchApps_.insert(process, DesktopWatchApp{process, ContextApp::prettyName(process), true, false, 10});
    }
    if (!watchApps_.isEmpty())
      storage_->setString(userKey(*storage_, key(kWatchApps)), watchApps_.encode());  // not awaited
  }
}

bool DesktopSettings::loadUser() {
  if (userKey(*storage_, QString()) == valuesUser_) return false;
  const auto snapshot = [this] {
    QStringList values;
    for (const BoolKey& k : boolKeys())
      if (k.perUser) values << QString::number(this->*k.field);
    for (const TextKey& k : textKeys())
      if (k.perUser) values << this->*k.field;
    values << watchApps_.encode();
    return values;
  };
  const QStringList before = snapshot();
  readUserValues();
  if (snapshot() == before) return false;
  emit changed();
  return true;
}

// ---- Derived values ---------------------------------------------------------------------------

bool DesktopSettings::updateCheckDue() const {
  return clock_->nowMs() - lastUpdateCheck_ > kUpdateCheckPeriodMs;
}

QStringList DesktopSettings::effectiveBlocklist() const {
  if (contextBlocklist_.isEmpty()) return builtInBlocklist();
  QStringList list;
  for (const QString& p : commaParts(contextBlocklist_)) list.append(p.toLower());
  return list;
}

bool DesktopSettings::isBlocked(const QString& process) const {
  const QString p = process.trimmed().toLower();
  return !p.isEmpty() && effectiveBlocklist().contains(p);
}

QStringList DesktopSettings::contextTitleAllow() const {
  QStringList list;
  for (const auto& e : watchApps_) {
    if (e.app.title) list.append(e.app.process);
  }
  return list;
}

QList<DesktopWatchApp> DesktopSettings::watchShotApps() const {
  QList<DesktopWatchApp> list;
  for (const auto& e : watchApps_) {
    if (e.app.shots) list.append(e.app);
  }
  return list;
}

const QStringList& DesktopSettings::homeWidgets() const {
  const QString user = userKey(*storage_, key(kHomeWidgets));
  if (homeWidgetsUser_ != user) {
    const QString widgets = readUserString(*storage_, key(kHomeWidgets));
    homeWidgets_ = widgets.isEmpty() ? QStringList() : commaParts(widgets);
    homeWidgetsUser_ = user;
  }
  return homeWidgets_;
}

bool DesktopSettings::homeHas(const QString& id) const { return homeWidgets().contains(id); }

// ---- Setters ----------------------------------------------------------------------------------

namespace {
// Where a table's field is stored: under the signed-in user's key for the values kept per user.
template <typename Field>
QString storeKey(const StorageService& storage, const QList<Field>& keys, auto DesktopSettings::*field) {
  for (const auto& k : keys) {
    if (k.field == field) return k.perUser ? userKey(storage, key(k.key)) : key(k.key);
  }
  return QString();
}
}  // namespace

Task<> DesktopSettings::writeBool(bool DesktopSettings::*field, bool value, bool onlyWhenChanged) {
  if (onlyWhenChanged && this->*field == value) co_return;
  this->*field = value;
  ++revision_;
  QPointer<DesktopSettings> self(this);
  co_await storage_->setBool(storeKey(*storage_, boolKeys(), field), value);
  if (self) emit changed();
}

Task<> DesktopSettings::writeText(QString DesktopSettings::*field, QString value, bool onlyWhenChanged) {
  if (onlyWhenChanged && this->*field == value) co_return;
  this->*field = value;
  ++revision_;
  QPointer<DesktopSettings> self(this);
  co_await storage_->setString(storeKey(*storage_, textKeys(), field), value);
  if (self) emit changed();
}

Task<> DesktopSettings::writeOnce(bool DesktopSettings::*field) {
  if (this->*field) co_return;
  co_await writeBool(field, true, true);
}

Task<> DesktopSettings::writeName(const char* k, QString name) {
  // The storage may finish this write while it is being torn down, after the settings.
  QPointer<DesktopSettings> self(this);
  co_await storage_->setString(key(k), name);
  if (self) emit changed();
}

Task<> DesktopSettings::setAutoStart(bool v) { return writeBool(&DesktopSettings::autoStart_, v, false); }
Task<> DesktopSettings::setClipboardWatch(bool v) {
  return writeBool(&DesktopSettings::clipboardWatch_, v, false);
}
Task<> DesktopSettings::setAlwaysOnTop(bool v) { return writeBool(&DesktopSettings::alwaysOnTop_, v, false); }
Task<> DesktopSettings::setScreenAutoParse(bool v) {
  return writeBool(&DesktopSettings::screenAutoParse_, v, false);
}
Task<> DesktopSettings::setAutoCheckUpdate(bool v) {
  return writeBool(&DesktopSettings::autoCheckUpdate_, v, false);
}
Task<> DesktopSettings::setSkippedVersion(QString v) {
  return writeText(&DesktopSettings::skippedVersion_, std::move(v), false);
}

Task<> DesktopSettings::setShowBall(bool v) { return writeBool(&DesktopSettings::showBall_, v, true); }
Task<> DesktopSettings::setContextWatch(bool v) {
  return writeBool(&DesktopSettings::contextWatch_, v, true);
}
Task<> DesktopSettings::setContextTitle(bool v) {
  return writeBool(&DesktopSettings::contextTitle_, v, true);
}
Task<> DesktopSettings::setContextPace(bool v) { return writeBool(&DesktopSettings::contextPace_, v, true); }
Task<> DesktopSettings::setSilentSettle(bool v) {
  return writeBool(&DesktopSettings::silentSettle_, v, true);
}
Task<> DesktopSettings::setCompactContent(bool v) {
  return writeBool(&DesktopSettings::compactContent_, v, true);
}
Task<> DesktopSettings::setContextBlocklist(QString text) {
  return writeText(&DesktopSettings::contextBlocklist_, std::move(text), true);
}

Task<> DesktopSettings::setOnboardingDone() { return writeOnce(&DesktopSettings::onboardingDone_); }
Task<> DesktopSettings::setGuideDone() { return writeOnce(&DesktopSettings::guideDone_); }
Task<> DesktopSettings::setMiniappBound() { return writeOnce(&DesktopSettings::miniappBound_); }
Task<> DesktopSettings::setAppearanceChosen() { return writeOnce(&DesktopSettings::appearanceChosen_); }

Task<> DesktopSettings::setLastMode(ShellMode mode) {
  if (mode == lastMode_) co_return;
  lastMode_ = mode;
  co_await writeName(kLastMode, shellModeName(mode));
}

Task<> DesktopSettings::setDefaultKind(CaptureKind kind) {
  if (kind == defaultKind_) co_return;
  defaultKind_ = kind;
  co_await writeName(kDefaultKind, captureKindName(kind));
}

Task<> DesktopSettings::setCaptureScope(CaptureScope scope) {
  if (scope == captureScope_) co_return;
  captureScope_ = scope;
  co_await writeName(kCaptureScope, captureScopeName(scope));
}

Task<> DesktopSettings::setFontFamily(QString family) {
  if (family == fontFamily_) co_return;
  fontFamily_ = family;
  co_await writeName(kFontFamily, family);
}

Task<> DesktopSettings::setFontScale(double value) {
  const double v = clampFontScale(value);
  if (v == fontScale_) co_return;
  fontScale_ = v;
  co_await writeName(kFontScale, QString::number(v));
}

Task<> DesktopSettings::setHomeWidgets(QStringList ids) {
  const QString user = userKey(*storage_, key(kHomeWidgets));
  homeWidgets_ = ids;
  homeWidgetsUser_ = user;
  QPointer<DesktopSettings> self(this);
  co_await storage_->setString(user, ids.join(QLatin1Char(',')));
  if (self) emit changed();
}

Task<> DesktopSettings::toggleHomeWidget(QString id) {
  QStringList ids = homeWidgets();
  if (ids.contains(id)) {
    ids.removeAll(id);
  } else {
    ids.append(id);
  }
  co_await setHomeWidgets(ids);
}

Task<> DesktopSettings::setWatchApps(DesktopWatchApps apps) {
  DesktopWatchApps normalised;
  for (const auto& e : apps) {
    const QString k = e.key.trimmed().toLower();
    if (k.isEmpty()) continue;
    normalised.insert(k, e.app.process == k ? e.app : e.app.copyWith(k));
  }
  bool same = normalised.size() == watchApps_.size();
  for (const auto& e : normalised) {
    if (!same) break;
    const DesktopWatchApp* old = watchApps_.find(e.key);
    same = old && old->title == e.app.title && old->shots == e.app.shots &&
           old->intervalMin == e.app.intervalMin && old->name == e.app.name;
  }
  if (same) co_return;
  watchApps_ = normalised;
  ++revision_;
  QPointer<DesktopSettings> self(this);
  co_await storage_->setString(userKey(*storage_, key(kWatchApps)), watchApps_.encode());
  if (self) emit changed();
}

Task<> DesktopSettings::saveBallBounds(QRectF rect) {
  ballBounds_ = rect;
  co_await storage_->setString(key(kBallPos), rectText(rect));
}

Task<> DesktopSettings::saveFullBounds(QRectF rect) {
  co_await storage_->setString(key(kFullBounds), rectText(rect));
}

Task<> DesktopSettings::markUpdateChecked() {
  lastUpdateCheck_ = clock_->nowMs();
  co_await storage_->setInt(key(kLastUpdateCheck), lastUpdateCheck_);
}

}  // namespace halvo
