// The message centre's notifications and their unread count. Each user sees and changes only
// their own.
#include "endpoints.h"

#include <QJsonArray>

namespace halvo::standin {

namespace {

constexpr qint64 kMaxPageSize = 100;

QJsonObject notificationOf(const Row& row) {
  return QJsonObject{
      {QStringLiteral("id"), row.integer(0)},
      {QStringLiteral("notify_id"), QString::number(row.integer(0))},
      {QStringLiteral("msg_type"), row.text(1)},
      {QStringLiteral("title"), row.text(2)},
      {QStringLiteral("text_content"), row.text(3)},
      {QStringLiteral("is_read"), row.integer(4)},
      {QStringLiteral("related_id"), row.text(5)},
      {QStringLiteral("created_at"), row.text(6)},
  };
}

qint64 unreadOf(Database& db, qint64 moruId) {
  return db.one("SELECT COUNT(*) FROM notifications WHERE moru_id = ? AND is_read = 0", {moruId})->integer(0);
}

qint64 addNotification(ServiceContext& ctx, qint64 moruId, const QString& type, const QString& title,
                       const QString& content, const QString& relatedId) {
  ctx.db.exec(
      "INSERT INTO notifications (moru_id, msg_type, title, text_content, related_id, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {moruId, type, title, content, relatedId, ctx.nowText()});
  return ctx.db.lastInsertId();
}

}  // namespace

void addWelcomeNotifications(ServiceContext& ctx, qint64 moruId) {
  addNotification(ctx, moruId, QStringLiteral("system"), QStringLiteral("欢迎来到禾沃笺匣"),
                  QStringLiteral("写下今天的一件小事，笺匣会慢慢懂你。"), QString());
  addNotification(ctx, moruId, QStringLiteral("system"), QStringLiteral("每日登录奖励"),
                  QStringLiteral("每天第一次登录可以领取积分奖励。"), QString());
}

void addNotificationEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/get_notification_unread_count", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 unread = unreadOf(ctx.db, *id);
    return okTop(
        QJsonObject{{QStringLiteral("unread_count"), unread},
                    {QStringLiteral("data"), QJsonObject{{QStringLiteral("unread_count"), unread}}}});
  });

  router.post("/get_notifications", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 page = r.page();
    const qint64 size = std::clamp<qint64>(r.integer("page_size").value_or(20), 1, kMaxPageSize);
    const QString type = r.text("msg_type").trimmed();
    QJsonArray list;
    // Newest first; an empty type means every type.
    for (const Row& row : ctx.db.query(
             "SELECT id, msg_type, title, text_content, is_read, related_id, created_at FROM notifications "
             "WHERE moru_id = ? AND (? = '' OR msg_type = ?) ORDER BY id DESC LIMIT ? OFFSET ?",
             {*id, type, type, size, (page - 1) * size})) {
      list.append(notificationOf(row));
    }
    const qint64 total =
        ctx.db
            .one("SELECT COUNT(*) FROM notifications WHERE moru_id = ? AND (? = '' OR msg_type = ?)",
                 {*id, type, type})
            ->integer(0);
    return ok(QJsonObject{{QStringLiteral("notifications"), list},
                          {QStringLiteral("total"), total},
                          {QStringLiteral("page"), page},
                          {QStringLiteral("page_size"), size},
                          {QStringLiteral("unread_count"), unreadOf(ctx.db, *id)}});
  });

  router.post("/mark_notification_read", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto notifyId = r.integer("notify_id");
    if (!notifyId || ctx.db.exec("UPDATE notifications SET is_read = 1 WHERE id = ? AND moru_id = ?",
                                 {*notifyId, *id}) == 0) {
      return refuse(QStringLiteral("这条通知不存在"));
    }
    return ok(QJsonObject{{QStringLiteral("unread_count"), unreadOf(ctx.db, *id)}});
  });

  router.post("/delete_notification", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto notifyId = r.integer("notify_id");
    if (!notifyId ||
        ctx.db.exec("DELETE FROM notifications WHERE id = ? AND moru_id = ?", {*notifyId, *id}) == 0) {
      return refuse(QStringLiteral("这条通知不存在"));
    }
    return ok(QJsonObject{{QStringLiteral("unread_count"), unreadOf(ctx.db, *id)}}, QStringLiteral("已删除"));
  });

  router.post("/mark_all_notifications_read", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 changed =
        ctx.db.exec("UPDATE notifications SET is_read = 1 WHERE moru_id = ? AND is_read = 0", {*id});
    return ok(QJsonObject{{QStringLiteral("updated"), changed}, {QStringLiteral("unread_count"), 0}});
  });

  // For tests and demos: {"moru_id", "title", "content", "msg_type"?, "related_id"?}.
  router.post(std::string(kAdminPrefix) + "/notifications", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString type = r.text("msg_type").trimmed();
    const qint64 notifyId = addNotification(ctx, *id, type.isEmpty() ? QStringLiteral("system") : type,
                                            r.text("title"), r.text("content"), r.text("related_id"));
    return ok(QJsonObject{{QStringLiteral("id"), notifyId}});
  });
}

}  // namespace halvo::standin
