// Keeps the signed-in user's unread message-centre count up to date: a poll once a minute,
// unforced polls at least 15 s apart. Polling follows the session: it starts on every sign-in,
// and on sign-out it stops with the count back at 0, so one user never sees another's count.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"

namespace halvo {

class Api;
class AuthService;
class Clock;
class PeriodicTimer;

class NotificationService : public QObject {
  Q_OBJECT

public:
  static constexpr int kPollIntervalMs = 60000;
  static constexpr int kMinSpacingMs = 15000;

  NotificationService(Api* api, AuthService* auth, Clock* clock = nullptr, QObject* parent = nullptr);
  ~NotificationService() override;

  void start();
  void stop();
  void dispose() { stop(); }
  bool isPolling() const { return timer_ != nullptr; }
  Task<int> pollNow(bool force = false);

  int unreadCount() const { return unreadCount_; }
  std::optional<QDateTime> lastPoll() const { return lastPoll_; }

  // Gets the newest notification when the count grows from a non-zero value.
  std::function<void(const QJsonObject&)> onNew;

signals:
  void changed();

private:
  void onSessionChanged();
  void resetCount();
  Task<> fetchNewest(QString moruId);

  Api* api_;
  AuthService* auth_;
  Clock* clock_;
  std::unique_ptr<PeriodicTimer> timer_;
  int unreadCount_ = 0;
  std::optional<QDateTime> lastPoll_;
  bool signedIn_ = false;
};

}  // namespace halvo
