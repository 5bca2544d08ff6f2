#include "features/feature/letters/messages_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"
#include "features/feature/feature_lists.h"
#include "models/json_read.h"

namespace halvo::feature {

using reflection::firstText;

Msg Msg::fromJson(const QJsonObject& map) {
  Msg m;
  m.id = firstText(map, {QStringLiteral("message_id"), QStringLiteral("id")});
  m.title = firstText(map, {QStringLiteral("title"), QStringLiteral("type")}, u("站内信"));
  m.content = firstText(map, {QStringLiteral("content")});
  m.createdAt = firstText(map, {QStringLiteral("created_at")});
  m.isRead = flagOf(map.value(QStringLiteral("is_read")));
  return m;
}

Msg Msg::read() const {
  Msg m = *this;
  m.isRead = true;
  return m;
}

QList<Msg> messagesOf(const QJsonObject& reply) {
  QList<Msg> out;
  for (const QJsonObject& m :
       listFrom(reply, QStringLiteral("messages"),
                {QStringLiteral("list"), QStringLiteral("records"), QStringLiteral("items")}))
    out << Msg::fromJson(m);
  return out;
}

std::optional<int> unreadCountOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  const QJsonObject from = data.isObject() ? data.toObject() : reply;
  const QString text = firstText(from, {QStringLiteral("count"), QStringLiteral("unread_count")});
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok) return std::nullopt;
  return n;
}

MessagesPageState::MessagesPageState(reflection::PageHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

int MessagesPageState::countUnread() const {
  return int(std::count_if(items.begin(), items.end(), [](const Msg& m) { return !m.isRead; }));
}

QString MessagesPageState::subtitle() const {
  return unread <= 0 ? u("都读完了") : u("还有 ") + QString::number(unread) + u(" 条没读");
}

QString MessagesPageState::shortDate(const QString& text) { return leftOf(text, 10); }

Task<> MessagesPageState::load() {
  QPointer<MessagesPageState> self(this);
  const QString user = hooks_.moruId ? hooks_.moruId() : QString();
  QPointer<Api> api = hooks_.api ? hooks_.api() : nullptr;
  if (user.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  if (load_.showsLoading() && !loading) {
    loading = true;  // a retry from the failure view
    emit changed();
  }
  QList<Msg> loaded;
  bool ok = true;
  try {
    loaded = messagesOf(co_await api->getMessages(user));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  // A failed list is not an empty one: with nothing shown yet the page offers to try again,
  // otherwise the letters shown stay.
  failed = !ok && load_.showsFailure();
  if (ok) {
    items = loaded;
    load_.answered();
  }
  unread = countUnread();
  std::optional<int> count;
  if (api) {
    try {
      count = unreadCountOf(co_await api->getUnreadCount(user));
    } catch (const std::exception&) {
    }
  }
  if (!self) co_return;
  if (count) unread = *count;
  loading = false;
  emit changed();
}

void MessagesPageState::retry() {
  failed = false;
  load();
}

Task<> MessagesPageState::read(Msg msg) {
  QPointer<MessagesPageState> self(this);
  if (msg.isRead) co_return;
  if (haptic) haptic();
  const QString user = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  bool ok = false;
  if (api) {
    try {
      co_await api->markRead(user, msg.id);
      ok = true;
    } catch (const std::exception&) {
    }
  }
  if (!self) co_return;
  if (!ok) {
    hooks_.say(u("标记失败"));
    co_return;
  }
  for (Msg& m : items)
    if (m.id == msg.id) m = m.read();
  unread = countUnread();
  emit changed();
}

}  // namespace halvo::feature
