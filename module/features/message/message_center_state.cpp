#include "features/message/message_center_state.h"

#include <QJsonArray>
#include <QPointer>

#include "app/route_args.h"
#include "core/network/api.h"
#include "core/utf8.h"
#include "services/notification_service.h"

namespace halvo::message {

MessageCenterState::MessageCenterState(AccountHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

QList<AppNotification> MessageCenterState::listOf(const QJsonObject& reply) {
  const QString key = QStringLiteral("notifications");
  QJsonValue list = reply.value(key);
  if (list.isUndefined()) {
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isObject()) {
      const QJsonObject d = data.toObject();
      list = d.contains(key) ? d.value(key) : d.value(QStringLiteral("list"));
    } else {
      list = data;
    }
  }
  QList<AppNotification> out;
  for (const AppNotification& n : AppNotification::listFromJson(list.toArray()))
    if (!filteredOut(n)) out << n;
  return out;
}

bool MessageCenterState::filteredOut(const AppNotification& n) {
  const QString all = n.title + QLatin1Char(' ') + n.content + QLatin1Char(' ') + n.type;
  for (const char* word : {"漂流瓶", "会员", "商城", "drift"})
    if (all.contains(u(word))) return true;
  return false;
}

QString MessageCenterState::shortTime(const QString& text) { return text.size() > 16 ? text.left(16) : text; }

QString MessageCenterState::subtitle() const {
  return unread == 0 ? u("通知都看过了") : QString::number(unread) + u(" 条没看过的通知");
}

void MessageCenterState::recount() {
  unread = int(std::count_if(items.begin(), items.end(), [](const AppNotification& n) { return !n.isRead; }));
}

void MessageCenterState::pollNow() {
  if (NotificationService* service = hooks_.notifications ? hooks_.notifications() : nullptr)
    service->pollNow(true);
}

Task<> MessageCenterState::load() {
  const AccountHooks h = hooks_;
  QPointer<MessageCenterState> self(this);
  const QString moruId = h.moruId ? h.moruId() : QString();
  Api* api = h.api ? h.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  loading = true;
  emit changed();
  bool ok = false;
  try {
    const QJsonObject reply = co_await api->getNotifications(moruId);
    if (!self) co_return;
    items = listOf(reply);
    ok = true;
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  recount();
  loading = false;
  emit changed();
  if (ok) {
    pollNow();
  } else {
    h.say(u("消息加载失败"));
  }
}

Task<> MessageCenterState::open(AppNotification notification) {
  const AccountHooks h = hooks_;
  QPointer<MessageCenterState> self(this);
  co_await markRead(notification);
  if (!self) co_return;
  const QString related = notification.relatedId.trimmed();
  if (related.isEmpty() || !notification.type.toLower().contains(QLatin1String("tipcase"))) co_return;
  routes::TipcaseDetailArgs args;
  args.requestId = related;
  args.title = notification.title;
  co_await h.openRoute(QString::fromLatin1(kLetterRoute), args.toJson());
  if (!self) co_return;
  co_await load();
}

Task<> MessageCenterState::markRead(AppNotification notification) {
  const AccountHooks h = hooks_;
  if (notification.isRead || notification.id <= 0) co_return;
  for (AppNotification& n : items)
    if (n.id == notification.id) n = n.copyWith(true);
  recount();
  emit changed();
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  QPointer<MessageCenterState> self(this);
  bool marked = false;
  try {
    co_await api->markNotificationRead(h.moruId(), notification.id);
    marked = true;
  } catch (const std::exception&) {
    h.say(u("标记失败"));
  }
  if (!self) co_return;
  if (marked) {
    pollNow();
    co_return;
  }
  // The service still has it unread: so does the list.
  for (AppNotification& n : items)
    if (n.id == notification.id) n = n.copyWith(false);
  recount();
  emit changed();
}

Task<> MessageCenterState::remove(AppNotification notification) {
  const AccountHooks h = hooks_;
  if (notification.id <= 0) {
    h.say(u("该消息缺少 ID，无法删除"));
    co_return;
  }
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  QPointer<MessageCenterState> self(this);
  try {
    co_await api->deleteNotification(h.moruId(), notification.id);
    if (!self) co_return;
    items.removeIf([&](const AppNotification& n) { return n.id == notification.id; });
    recount();
    emit changed();
    pollNow();
  } catch (const std::exception&) {
    h.say(u("删除失败"));
  }
}

Task<> MessageCenterState::markAll() {
  const AccountHooks h = hooks_;
  if (unread == 0) {
    h.say(u("没有未读消息"));
    co_return;
  }
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  QPointer<MessageCenterState> self(this);
  try {
    co_await api->markAllNotificationsRead(h.moruId());
    if (!self) co_return;
    for (AppNotification& n : items) n = n.copyWith(true);
    unread = 0;
    emit changed();
    h.say(u("已全部标为已读"));
    pollNow();
  } catch (const std::exception&) {
    h.say(u("操作失败"));
  }
}

}  // namespace halvo::message
