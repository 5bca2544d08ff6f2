// The community posts the operators publish (read by everyone, each read marked per user) and the
// in-app letters to one user with their unread count. Posts and letters are added through the
// admin paths; every user sees and changes only their own letters.
#include "endpoints.h"

#include <QJsonArray>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
QString s(const char* text) { return QString::fromLatin1(text); }

constexpr qint64 kMaxPageSize = 50;

QJsonObject postOf(const Row& row, bool read) {
  return QJsonObject{{s("post_id"), QString::number(row.integer(0))},
                     {s("title"), row.text(1)},
                     {s("summary"), row.text(2)},
                     {s("content"), row.text(3)},
                     {s("post_type"), row.text(4)},
                     {s("author"), row.text(5)},
                     {s("is_pinned"), row.integer(6)},
                     {s("created_at"), row.text(7)},
                     {s("is_read"), read}};
}

QJsonObject letterOf(const Row& row) {
  return QJsonObject{{s("message_id"), QString::number(row.integer(0))},
                     {s("type"), row.text(1)},
                     {s("title"), row.text(2)},
                     {s("content"), row.text(3)},
                     {s("is_read"), row.integer(4) != 0},
                     {s("created_at"), row.text(5)}};
}

bool readBy(Database& db, qint64 moruId, qint64 postId) {
  return db.one("SELECT 1 FROM community_reads WHERE moru_id = ? AND post_id = ?", {moruId, postId})
      .has_value();
}

qint64 unreadLetters(Database& db, qint64 moruId) {
  return db.one("SELECT COUNT(*) FROM user_letters WHERE moru_id = ? AND is_read = 0", {moruId})->integer(0);
}

// The user of a request that may come without one (the posts are public); none when absent or
// unknown.
std::optional<qint64> optionalUser(ServiceContext& ctx, const Request& r) {
  if (r.text("moru_id").trimmed().isEmpty()) return std::nullopt;
  return users::ofRequest(ctx.db, r);
}

}  // namespace

void addCommunityEndpoints(Router& router, ServiceContext& ctx) {
  // Newest first; the app puts the pinned ones on top.
  router.post("/community/posts", [&ctx](const Request& r) {
    const auto user = optionalUser(ctx, r);
    const qint64 page = r.page();
    const qint64 size = std::clamp<qint64>(r.integer("page_size").value_or(20), 1, kMaxPageSize);
    QJsonArray posts;
    for (const Row& row :
         ctx.db.query("SELECT post_id, title, summary, content, post_type, author, is_pinned, created_at "
                      "FROM community_posts ORDER BY created_at DESC, post_id DESC LIMIT ? OFFSET ?",
                      {size, (page - 1) * size}))
      posts.append(postOf(row, user && readBy(ctx.db, *user, row.integer(0))));
    const qint64 total = ctx.db.one("SELECT COUNT(*) FROM community_posts")->integer(0);
    return ok(QJsonObject{{s("posts"), posts}, {s("total"), total}, {s("page"), page}});
  });

  router.post("/community/post_detail", [&ctx](const Request& r) {
    const auto postId = r.integer("post_id");
    if (!postId) return refuse(u("缺少动态编号"));
    const auto row = ctx.db.one(
        "SELECT post_id, title, summary, content, post_type, author, is_pinned, created_at "
        "FROM community_posts WHERE post_id = ?",
        {*postId});
    if (!row) return refuse(u("这条动态不存在"));
    const auto user = optionalUser(ctx, r);
    return ok(QJsonObject{{s("post"), postOf(*row, user && readBy(ctx.db, *user, *postId))}});
  });

  router.post("/community/mark_read", [&ctx](const Request& r) {
    const auto user = users::ofRequest(ctx.db, r);
    if (!user) return unknownUser();
    const auto postId = r.integer("post_id");
    if (!postId || !ctx.db.one("SELECT 1 FROM community_posts WHERE post_id = ?", {*postId}))
      return refuse(u("这条动态不存在"));
    ctx.db.exec("INSERT OR IGNORE INTO community_reads (moru_id, post_id) VALUES (?, ?)", {*user, *postId});
    return ok();
  });

  router.post("/get_messages", [&ctx](const Request& r) {
    const auto user = users::ofRequest(ctx.db, r);
    if (!user) return unknownUser();
    QJsonArray letters;
    for (const Row& row :
         ctx.db.query("SELECT message_id, type, title, content, is_read, created_at "
                      "FROM user_letters WHERE moru_id = ? ORDER BY message_id DESC LIMIT 100",
                      {*user}))
      letters.append(letterOf(row));
    return ok(QJsonObject{{s("messages"), letters}});
  });

  router.post("/get_unread_count", [&ctx](const Request& r) {
    const auto user = users::ofRequest(ctx.db, r);
    if (!user) return unknownUser();
    const qint64 unread = unreadLetters(ctx.db, *user);
    return okTop(QJsonObject{{s("count"), unread}, {s("data"), QJsonObject{{s("count"), unread}}}});
  });

  router.post("/mark_read", [&ctx](const Request& r) {
    const auto user = users::ofRequest(ctx.db, r);
    if (!user) return unknownUser();
    const auto messageId = r.integer("message_id");
    if (!messageId ||
        !ctx.db.one("SELECT 1 FROM user_letters WHERE message_id = ? AND moru_id = ?", {*messageId, *user}))
      return refuse(u("这封站内信不存在"));
    ctx.db.exec("UPDATE user_letters SET is_read = 1 WHERE message_id = ? AND moru_id = ?",
                {*messageId, *user});
    return ok(QJsonObject{{s("unread_count"), unreadLetters(ctx.db, *user)}});
  });

  // {"title", "summary"?, "content"?, "post_type"?, "author"?, "is_pinned"?}: a new post.
  router.post(std::string(kAdminPrefix) + "/community/post", [&ctx](const Request& r) {
    const QString title = r.text("title").trimmed();
    if (title.isEmpty()) return refuse(u("标题不能为空"));
    ctx.db.exec(
        "INSERT INTO community_posts (title, summary, content, post_type, author, is_pinned, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {title, r.text("summary"), r.text("content"), r.text("post_type"), r.text("author"),
         r.integer("is_pinned").value_or(0) != 0 ? 1 : 0, ctx.nowText()});
    return ok(QJsonObject{{s("post_id"), QString::number(ctx.db.lastInsertId())}});
  });

  // {"moru_id", "title", "type"?, "content"?}: a new letter to that user.
  router.post(std::string(kAdminPrefix) + "/messages", [&ctx](const Request& r) {
    const auto user = users::ofRequest(ctx.db, r);
    if (!user) return unknownUser();
    ctx.db.exec("INSERT INTO user_letters (moru_id, type, title, content, created_at) VALUES (?, ?, ?, ?, ?)",
                {*user, r.text("type"), r.text("title"), r.text("content"), ctx.nowText()});
    return ok(QJsonObject{{s("message_id"), QString::number(ctx.db.lastInsertId())}});
  });
}

}  // namespace halvo::standin
