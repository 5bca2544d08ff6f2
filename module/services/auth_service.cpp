#include "services/auth_service.h"

#include "core/constants/app_constants.h"
#include "core/network/api.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "models/json_read.h"

#include <QLoggingCategory>
#include <QPointer>

namespace halvo {

Q_LOGGING_CATEGORY(lcAuth, "halvo.auth")

namespace {

const QString kMoruId = QString::fromUtf8("moru_id");
const QString kUserInfo = QString::fromUtf8("userInfo");
const QString kDailyDate = QString::fromUtf8("daily_login_date");

bool isTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }

// The user number of a sign-in reply: `moru_id`, else `moruId`, in text form.
QString numberOf(const QJsonObject& map) {
  return json::firstText(map, {QString::fromUtf8("moru_id"), QString::fromUtf8("moruId")}).trimmed();
}

std::optional<QJsonValue> profileOf(const QJsonObject& reply) {
  return json::first(reply,
                     {QString::fromUtf8("userInfo"), QString::fromUtf8("user"), QString::fromUtf8("data")});
}

}  // namespace

AuthService::AuthService(StorageService* storage, Api* api, CredentialStore* credentials, Clock* clock,
                         QObject* parent)
    : SessionScope(parent),
      storage_(storage),
      api_(api),
      credentials_(credentials),
      clock_(clock ? clock : Clock::system()) {}

QString AuthService::moruId() const { return storage_->getString(kMoruId); }

QString AuthService::today() const { return clock_->now().date().toString(QString::fromUtf8("yyyy-MM-dd")); }

Task<> AuthService::bootstrap() {
  if (!moruId().isEmpty()) {
    loggedIn_ = true;
    if (const auto cached = storage_->getJson(kUserInfo)) user_ = UserInfo::fromJson(*cached);
    emit changed();
    refreshLoginStatus();
    fetchUserInfo();
    dailyLoginReward();
  }
  ready_ = true;
  emit changed();
  co_return;
}

Task<> AuthService::fetchUserInfo() {
  const QString id = moruId();
  if (id.isEmpty()) co_return;
  QPointer<AuthService> self(this);
  const quint64 signOuts = signOuts_;
  try {
    const QJsonObject reply = co_await api_->getUserInfo(id);
    if (!self || signOuts_ != signOuts || moruId() != id) co_return;  // signed out or another user meanwhile
    const QJsonValue code = reply.value(QString::fromUtf8("code"));
    const QJsonValue data = reply.value(QString::fromUtf8("data"));
    if (code.isDouble() && code.toDouble() == 0 && data.isObject())
      setUserInfo(UserInfo::fromJson(data.toObject(), user_ ? user_->avatarId : 0));
  } catch (const std::exception&) {
    // The client has shown its toast already.
  }
}

void AuthService::setUserInfo(const UserInfo& info) {
  user_ = info;
  storage_->setJson(kUserInfo, info.toJson());
  emit changed();
}

void AuthService::patchUserInfo(const QJsonObject& changes) {
  QJsonObject merged = user_ ? user_->toJson() : QJsonObject();
  for (auto it = changes.begin(); it != changes.end(); ++it) merged.insert(it.key(), it.value());
  setUserInfo(UserInfo::fromJson(merged, user_ ? user_->avatarId : 0));
}

Task<bool> AuthService::refreshLoginStatus() {
  const QString id = moruId();
  if (id.isEmpty()) co_return false;
  QPointer<AuthService> self(this);
  const quint64 signOuts = signOuts_;
  try {
    const QJsonObject reply = co_await api_->refreshLogin(id);
    if (!self || signOuts_ != signOuts) co_return false;
    const QJsonValue code = reply.value(QString::fromUtf8("code"));
    if (code.isDouble() && code.toDouble() == 0) co_return true;
    // Accepted by the client (code 200 or success) but not confirmed: the session is over.
    if (moruId() == id) co_await clear();
    co_return false;
  } catch (const std::exception&) {
    co_return false;
  }
}

Task<> AuthService::login(QString account, QString password) {
  const QJsonObject reply = co_await api_->login(account, password);
  co_await completeSignIn(reply, QString::fromUtf8(kLoginFailedMessage), false);
}

Task<> AuthService::loginWithWxCode(QString code) {
  const QJsonObject reply = co_await api_->wxLogin(code.trimmed());
  co_await completeSignIn(reply, QString::fromUtf8("登录码无效或已过期，请回小程序重新生成"), true);
}

Task<> AuthService::completeSignIn(QJsonObject reply, QString noNumberMessage, bool profileMustHoldKeys) {
  if (isTrue(reply.value(QString::fromUtf8("is_expired")))) {
    co_await clear();
    throw ApiException(QString::fromUtf8("登录已过期"));
  }
  const QString id = numberOf(reply);
  if (id.isEmpty()) {
    qCWarning(lcAuth) << "sign-in reply carried no user number";
    throw ApiException(noNumberMessage);
  }
  const quint64 signOuts = signOuts_;
  QPointer<AuthService> self(this);
  co_await storage_->setString(kMoruId, id);
  if (!self || signOuts_ != signOuts) co_return;  // signed out while the number was being stored
  switchSession();
  const auto profile = profileOf(reply);
  if (profile && profile->isObject() && !(profileMustHoldKeys && profile->toObject().isEmpty())) {
    setUserInfo(UserInfo::fromJson(profile->toObject()));
  } else {
    co_await fetchUserInfo();
    if (!self || signOuts_ != signOuts) co_return;
  }
  loggedIn_ = true;
  emit changed();
  dailyLoginReward();
}

Task<QString> AuthService::registerSimple(QString email, QString password, QString nickname, QString code) {
  QJsonObject body;
  body.insert(QString::fromUtf8("email"), email);
  body.insert(QString::fromUtf8("password"), password);
  body.insert(QString::fromUtf8("nickname"), nickname);
  body.insert(QString::fromUtf8("code"), code);
  const QJsonObject reply = co_await api_->registerUser(body);
  const QJsonValue data = reply.value(QString::fromUtf8("data"));
  const QJsonObject source = data.isObject() ? data.toObject() : reply;
  QString id = numberOf(source);
  if (id.isEmpty()) id = json::firstText(reply, {QString::fromUtf8("moru_id")}).trimmed();
  if (id.isEmpty()) {
    qCWarning(lcAuth) << "registration reply carried no user number";
    throw ApiException(QString::fromUtf8(kRegisterFailedMessage));
  }
  QPointer<AuthService> self(this);
  co_await storage_->setString(kMoruId, id);
  if (!self) co_return id;
  switchSession();
  UserInfo info;
  info.moruId = id;
  info.nickname = nickname;
  info.flowerName = QString::fromUtf8("沃青春");
  info.avatarId = 1;
  info.status = json::firstText(source, {QString::fromUtf8("status")});
  if (info.status.isEmpty()) info.status = json::firstText(reply, {QString::fromUtf8("status")});
  if (info.status.isEmpty()) info.status = QString::fromUtf8("approved");
  setUserInfo(info);
  loggedIn_ = true;
  emit changed();
  co_return id;
}

Task<> AuthService::clear() {
  // Everything goes at once, before the first suspension: a reply that lands while the store
  // is writing must find the session over (and the counter tells it so even when the same user
  // signs in again meanwhile).
  ++signOuts_;
  user_.reset();
  loggedIn_ = false;
  storage_->remove(QString::fromUtf8("moru_token"));
  storage_->remove(kMoruId);
  storage_->remove(kUserInfo);
  storage_->remove(QString::fromUtf8("hasMoruId"));
  switchSession();
  QPointer<AuthService> self(this);
  co_await storage_->flush();
  if (!self) co_return;
  if (credentials_) co_await credentials_->removeToken();
  if (self) emit changed();
}

Task<> AuthService::dailyLoginReward() {
  const QString id = moruId();
  if (id.isEmpty()) co_return;
  const QString day = today();
  // Each account takes its own reward: the day is kept under the user's key.
  const QString key = userKey(*storage_, kDailyDate);
  if (readUserString(*storage_, kDailyDate) == day) co_return;
  QPointer<AuthService> self(this);
  const quint64 signOuts = signOuts_;
  try {
    const QJsonObject reply = co_await api_->changePoints(id, pointsOf());
    if (!self || signOuts_ != signOuts) co_return;
    const QJsonValue code = reply.value(QString::fromUtf8("code"));
    if ((code.isDouble() && code.toDouble() == 0) || isTrue(reply.value(QString::fromUtf8("success"))))
      co_await storage_->setString(key, day);
  } catch (const std::exception&) {
    // Tried again at the next start or sign-in.
  }
}

QString AuthService::avatarUrl() const {
  if (!user_) return QString();
  if (!user_->avatarUrl.isEmpty()) return user_->avatarUrl;
  if (user_->avatarEmoji.isEmpty()) return defaultAvatarAssetOf(user_->avatarId);
  return QString();
}

QString AuthService::animalLabel() const {
  if (!user_) return QString();
  static const QHash<QString, QString> labels{
      {QString::fromUtf8("penguin"), QString::fromUtf8("结伴渡海的企鹅")},
      {QString::fromUtf8("firefly"), QString::fromUtf8("不逐喧嚣的萤火虫")},
      {QString::fromUtf8("magpie"), QString::fromUtf8("一丝不苟的喜鹊")},
      {QString::fromUtf8("ibex"), QString::fromUtf8("步步攀登的岩羊")},
      {QString::fromUtf8("sunbird"), QString::fromUtf8("热烈鲜活的太阳鸟")},
      {QString::fromUtf8("crane"), QString::fromUtf8("一身正气的丹顶鹤")},
      {QString::fromUtf8("fox"), QString::fromUtf8("不可预测的狐狸")},
  };
  return labels.value(user_->animal);
}

}  // namespace halvo
