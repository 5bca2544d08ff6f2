#include "services/notification_service.h"

#include "core/network/api.h"
#include "core/platform/clock.h"
#include "services/auth_service.h"

#include <QJsonArray>
#include <QPointer>

namespace halvo {

NotificationService::NotificationService(Api* api, AuthService* auth, Clock* clock, QObject* parent)
    : QObject(parent), api_(api), auth_(auth), clock_(clock ? clock : Clock::system()) {
  signedIn_ = auth_->loggedIn() && !auth_->moruId().isEmpty();
  connect(auth_, &AuthService::changed, this, &NotificationService::onSessionChanged);
}

NotificationService::~NotificationService() = default;

void NotificationService::onSessionChanged() {
  const bool signedIn = auth_->loggedIn() && !auth_->moruId().isEmpty();
  if (signedIn == signedIn_) return;
  signedIn_ = signedIn;
  if (signedIn) {
    start();
  } else {
    stop();
    resetCount();
  }
}

void NotificationService::resetCount() {
  lastPoll_.reset();
  if (unreadCount_ != 0) {
    unreadCount_ = 0;
    emit changed();
  }
}

void NotificationService::start() {
  if (timer_) return;
  pollNow(true);
  timer_ = clock_->startPeriodic(std::chrono::milliseconds(kPollIntervalMs), [this] { pollNow(); });
}

void NotificationService::stop() { timer_.reset(); }

Task<int> NotificationService::pollNow(bool force) {
  const QString id = auth_->moruId();
  if (id.isEmpty()) {
    // The number can vanish without a session change (a 401 clears it in the client).
    resetCount();
    co_return unreadCount_;
  }
  if (!force && lastPoll_ && lastPoll_->msecsTo(clock_->now()) < kMinSpacingMs) co_return unreadCount_;

  QPointer<NotificationService> self(this);
  QJsonObject reply;
  try {
    reply = co_await api_->getNotificationUnreadCount(id);
  } catch (const std::exception&) {
    co_return self ? unreadCount_ : 0;
  }
  if (!self) co_return 0;
  // A reply for a user who is no longer signed in must not show up as this user's count.
  if (auth_->moruId() != id) co_return unreadCount_;

  const QJsonValue value = reply.value(QString::fromUtf8("unread_count"));
  int count = 0;
  if (value.isDouble()) {
    count = static_cast<int>(value.toDouble());
  } else if (!value.isUndefined() && !value.isNull()) {
    co_return unreadCount_;  // not a number: ignored like any other failure
  }
  if (count > unreadCount_ && unreadCount_ != 0) fetchNewest(id);
  unreadCount_ = count;
  lastPoll_ = clock_->now();
  emit changed();
  co_return unreadCount_;
}

Task<> NotificationService::fetchNewest(QString moruId) {
  QPointer<NotificationService> self(this);
  try {
    const QJsonObject reply = co_await api_->getNotifications(moruId, 1);
    if (!self || !onNew || auth_->moruId() != moruId) co_return;
    QJsonValue list = reply.value(QString::fromUtf8("notifications"));
    if (!list.isArray()) {
      const QJsonValue data = reply.value(QString::fromUtf8("data"));
      list = data.isObject() ? data.toObject().value(QString::fromUtf8("notifications")) : QJsonValue();
    }
    const QJsonArray items = list.toArray();
    if (!items.isEmpty() && items.first().isObject()) onNew(items.first().toObject());
  } catch (const std::exception&) {
  }
}

}  // namespace halvo
