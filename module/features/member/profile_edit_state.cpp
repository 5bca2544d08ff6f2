#include "features/member/profile_edit_state.h"

#include <QJsonObject>
#include <QPointer>

#include "core/network/api.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "services/auth_service.h"

namespace halvo::member {

namespace {
QString text(const QJsonObject& map, const char* key) {
  return reflection::textForm(map.value(QString::fromLatin1(key)));
}
}  // namespace

ProfileEditState::ProfileEditState(AccountHooks hooks, Clock* clock, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), clock_(clock ? clock : Clock::system()) {}

ProfileEditState::~ProfileEditState() = default;

int ProfileEditState::avatarIdOf(const QJsonObject& profile, int cachedId) {
  bool ok = false;
  const int id =
      reflection::textForm(profile.value(QStringLiteral("avatar_id")), u("0")).trimmed().toInt(&ok);
  if (ok && id >= 1 && id <= 4) return id;
  if (cachedId >= 1 && cachedId <= 4) return cachedId;
  return 1;
}

bool ProfileEditState::plausibleEmail(const QString& trimmed) {
  return trimmed.size() >= 5 && trimmed.indexOf(QLatin1Char('@')) > 0;
}

QString ProfileEditState::codeLabel() const {
  if (countdown > 0) return QString::number(countdown) + u("s");
  return sendingCode ? u("发送中") : u("发验证码");
}

Task<> ProfileEditState::load() {
  const AccountHooks h = hooks_;
  QPointer<ProfileEditState> self(this);
  AuthService* auth = h.auth ? h.auth() : nullptr;
  const int cachedId = auth && auth->user() ? auth->user()->avatarId : 0;
  Api* api = h.api ? h.api() : nullptr;
  const QString moruId = h.moruId ? h.moruId() : QString();
  loading = true;
  loadFailed = false;
  emit changed();
  bool filled = false;
  try {
    if (!api) throw std::runtime_error("no service");
    const QJsonObject reply = co_await api->getUserInfo(moruId);
    if (!self) co_return;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    QJsonObject profile;
    if (data.isUndefined()) {
      profile = reply;
    } else if (data.isObject()) {
      profile = data.toObject();
    } else {
      throw std::runtime_error("profile is not a map");
    }
    const QJsonValue nick = profile.value(QStringLiteral("nickname"));
    nicknameInput.setText(
        (nick.isUndefined() ? text(profile, "user_name") : reflection::textForm(nick)).left(kNicknameLimit));
    boundEmail = text(profile, "email");
    phoneInput.setText(text(profile, "phone"));
    cityInput.setText(text(profile, "city"));
    flowerNameInput.setText(text(profile, "flower_name"));
    animalInput.setText(text(profile, "animal"));
    knowLikeInput.setText(text(profile, "know_like"));
    knowSkillInput.setText(text(profile, "know_skill"));
    avatarId = avatarIdOf(profile, cachedId);
    filled = true;
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  loadFailed = !filled;
  loading = false;
  emit changed();
}

Task<> ProfileEditState::save() {
  const AccountHooks h = hooks_;
  if (!canSave()) co_return;
  const QString nickname = nicknameInput.text().trimmed();
  if (nickname.isEmpty()) {
    h.say(u("昵称不能为空"));
    co_return;
  }
  const QString moruId = h.moruId ? h.moruId() : QString();
  if (moruId.isEmpty()) {
    h.say(QString::fromUtf8(Api::kSignedOutMessage));
    co_return;
  }
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  // Found now, while the page is surely there: the hook reads the page, which may be gone
  // (closed, or torn down with the shell at sign-out) when the reply comes.
  const QPointer<AuthService> auth = h.auth ? h.auth() : nullptr;
  QPointer<ProfileEditState> self(this);
  saving = true;
  emit changed();
  QJsonObject changes{{QStringLiteral("nickname"), nickname},
                      {QStringLiteral("phone"), phoneInput.text().trimmed()},
                      {QStringLiteral("city"), cityInput.text().trimmed()},
                      {QStringLiteral("flower_name"), flowerNameInput.text().trimmed()},
                      {QStringLiteral("animal"), animalInput.text().trimmed()},
                      {QStringLiteral("know_like"), knowLikeInput.text().trimmed()},
                      {QStringLiteral("know_skill"), knowSkillInput.text().trimmed()}};
  QJsonObject body{{QStringLiteral("moru_id"), moruId}};
  for (auto it = changes.begin(); it != changes.end(); ++it) body.insert(it.key(), it.value());
  body.insert(QStringLiteral("avatar_emoji"), QString());
  body.insert(QStringLiteral("avatar_id"), avatarId);
  changes.insert(QStringLiteral("avatar_id"), avatarId);
  bool saved = false;
  QString failure;
  try {
    co_await api->updateUserInfo(body);
    saved = true;
  } catch (const std::exception& e) {
    failure = me::failureText(e);
  }
  // The profile saved is this user's: it is kept only while this user is still signed in.
  const bool sameUser = auth && auth->moruId() == moruId;
  if (saved && sameUser) auth->patchUserInfo(changes);
  if (!self) co_return;
  h.say(saved ? u("已保存") : failure);
  saving = false;
  emit changed();
  if (saved && h.close) h.close();
}

Task<> ProfileEditState::sendEmailCode() {
  const AccountHooks h = hooks_;
  const QString address = newEmailInput.text().trimmed();
  if (!plausibleEmail(address)) {
    h.say(u("先填一个正确的邮箱"));
    co_return;
  }
  if (countdown > 0 || sendingCode) co_return;
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  const QString moruId = h.moruId ? h.moruId() : QString();
  QPointer<ProfileEditState> self(this);
  sendingCode = true;
  emit changed();
  bool sent = false;
  QString failure;
  try {
    co_await api->sendEmailVerifyCode(moruId, address);
    sent = true;
  } catch (const std::exception& e) {
    failure = me::failureText(e);
  }
  if (!self) co_return;
  h.say(sent ? u("验证码已发到新邮箱") : failure);
  if (sent) {
    countdownTimer_.reset();
    countdown = kCodeSeconds;
    countdownTimer_ = clock_->startPeriodic(std::chrono::seconds(1), [this] { tick(); });
  }
  sendingCode = false;
  emit changed();
}

void ProfileEditState::tick() {
  if (countdown > 0) --countdown;
  if (countdown <= 0) {
    countdown = 0;
    // Stopping the timer from its own tick: let the tick end first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (countdown == 0) countdownTimer_.reset();
        },
        Qt::QueuedConnection);
  }
  emit ticked();
}

Task<> ProfileEditState::submitEmail() {
  const AccountHooks h = hooks_;
  design::SentText sentAddress(&newEmailInput);
  design::SentText sentCode(&emailCodeInput);
  const QString address = sentAddress.trimmed();
  const QString code = sentCode.trimmed();
  if (address.isEmpty() || code.isEmpty()) {
    h.say(u("邮箱和验证码都要填"));
    co_return;
  }
  if (submittingEmail) co_return;
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  const QString moruId = h.moruId ? h.moruId() : QString();
  const QPointer<AuthService> auth = h.auth ? h.auth() : nullptr;  // see save()
  QPointer<ProfileEditState> self(this);
  submittingEmail = true;
  emit changed();
  bool changedEmail = false;
  QString failure;
  try {
    co_await api->updateEmail(moruId, address, code);
    changedEmail = true;
  } catch (const std::exception& e) {
    failure = me::failureText(e);
  }
  if (changedEmail && auth && !moruId.isEmpty() && auth->moruId() == moruId)
    auth->patchUserInfo(QJsonObject{{QStringLiteral("email"), address}});
  if (!self) co_return;
  h.say(changedEmail ? u("邮箱已换绑") : failure);
  if (changedEmail) {
    boundEmail = address;
    emailOpen = false;
    sentAddress.removeFromField();
    sentCode.removeFromField();
  }
  submittingEmail = false;
  emit changed();
}

void ProfileEditState::chooseAvatar(int id) {
  if (id < 1 || id > 4 || id == avatarId) return;
  avatarId = id;
  emit changed();
}

void ProfileEditState::toggleEmail() {
  emailOpen = !emailOpen;
  if (emailOpen && newEmailInput.text().isEmpty()) newEmailInput.setText(boundEmail);
  emit changed();
}

}  // namespace halvo::member
