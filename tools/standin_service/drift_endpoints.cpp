// Drift bottles: the config and categories, the square's list and the user's own or joined
// bottles, one bottle with its results, the opinions with their likes, voting, the summary,
// ending the voting, deleting, the suggested options and publishing (tables of migration 6).
// A bottle is open for seven days; ended or expired bottles take no votes.
#include "endpoints.h"

#include <QJsonArray>

#include <cmath>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
QString s(const char* text) { return QString::fromLatin1(text); }

constexpr qint64 kOpenSeconds = 7 * 24 * 3600;
constexpr int kTitleLimit = 40;
constexpr int kOptionLimit = 60;
constexpr int kMaxOptions = 20;
constexpr int kOpinionLimit = 500;

struct Category {
  const char* key;
  const char* name;
};
const Category kCategories[] = {
    {"work", "工作"},   {"life", "生活"},  {"emotion", "情感"},
    {"growth", "成长"}, {"money", "消费"}, {"other", "其他"},
};

QString categoryName(const QString& key) {
  for (const Category& c : kCategories)
    if (key == s(c.key)) return u(c.name);
  return u("其他");
}

QString timeText(qint64 seconds) {
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

constexpr const char* kBottleColumns =
    "SELECT b.bottle_id, b.moru_id, b.title, b.description, b.category, b.status, b.source, b.expire_at, "
    "b.closed_at, b.created_at, "
    "(SELECT COUNT(*) FROM drift_votes v WHERE v.bottle_id = b.bottle_id), "
    "(SELECT COUNT(*) FROM drift_votes v WHERE v.bottle_id = b.bottle_id AND v.opinion <> '') "
    "FROM drift_bottles b ";

// A bottle as the app reads it, with its options and their results.
QJsonObject bottleOf(Database& db, const Row& r) {
  const qint64 id = r.integer(0);
  const qint64 total = r.integer(10);
  QJsonArray options;
  for (const Row& o : db.query("SELECT o.option_id, o.text, (SELECT COUNT(*) FROM drift_votes v WHERE "
                               "v.option_id = o.option_id) FROM drift_options o WHERE o.bottle_id = ? "
                               "ORDER BY o.position, o.option_id",
                               {id})) {
    const qint64 votes = o.integer(2);
    const double percent = total > 0 ? std::round(double(votes) * 1000.0 / double(total)) / 10.0 : 0.0;
    options.append(QJsonObject{{s("option_id"), QString::number(o.integer(0))},
                               {s("text"), o.text(1)},
                               {s("vote_count"), votes},
                               {s("percent"), percent}});
  }
  return QJsonObject{{s("bottle_id"), QString::number(id)},
                     {s("author_moru_id"), QString::number(r.integer(1))},
                     {s("title"), r.text(2)},
                     {s("description"), r.text(3)},
                     {s("category"), r.text(4)},
                     {s("category_name"), categoryName(r.text(4))},
                     {s("status"), r.text(5)},
                     {s("source"), r.text(6)},
                     {s("author_alias"), QString()},
                     {s("expire_at"), r.text(7)},
                     {s("closed_at"), r.text(8)},
                     {s("created_at"), r.text(9)},
                     {s("total_votes"), total},
                     {s("opinion_count"), r.integer(11)},
                     {s("options"), options}};
}

// Bottles whose time ran out are ended the first time anyone asks after it.
void closeExpired(ServiceContext& ctx) {
  const QString now = ctx.nowText();
  ctx.db.exec(
      "UPDATE drift_bottles SET status = 'closed', closed_at = expire_at "
      "WHERE status = 'open' AND expire_at <= ?",
      {now});
}

struct Paging {
  qint64 page;
  qint64 size;
};
Paging pagingOf(const Request& r) {
  return {r.page(), std::clamp<qint64>(r.integer("page_size").value_or(20), 1, 100)};
}

Reply listReply(Database& db, const std::vector<Row>& rows, const Paging& p) {
  QJsonArray list;
  for (const Row& row : rows) list.append(bottleOf(db, row));
  return ok(
      QJsonObject{{s("list"), list}, {s("page"), p.page}, {s("has_more"), qint64(rows.size()) >= p.size}});
}

// The bottle a request names, when it exists.
std::optional<Row> bottleRow(ServiceContext& ctx, const Request& r) {
  const auto id = r.integer("bottle_id");
  if (!id) return std::nullopt;
  return ctx.db.one((std::string(kBottleColumns) + "WHERE b.bottle_id = ?").c_str(), {*id});
}

void addReading(Router& router, ServiceContext& ctx) {
  router.get("/drift/config", [](const Request&) {
    return ok(QJsonObject{
        {s("title_limit"), kTitleLimit}, {s("max_options"), 6}, {s("open_days"), int(kOpenSeconds / 86400)}});
  });
  router.get("/drift/categories", [](const Request&) {
    QJsonArray list;
    for (const Category& c : kCategories)
      list.append(QJsonObject{{s("key"), s(c.key)}, {s("name"), u(c.name)}});
    return ok(QJsonObject{{s("categories"), list}});
  });
  router.post("/drift/list", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    closeExpired(ctx);
    const Paging p = pagingOf(r);
    const QString status = r.text("status") == s("closed") ? s("closed") : s("open");
    const QString category = r.text("category");
    const QString sort = r.text("sort");
    // The order is one of three fixed clauses, chosen here, never taken from the request.
    const char* order = "ORDER BY b.created_at DESC, b.bottle_id DESC ";
    if (sort == s("hot")) order = "ORDER BY 11 DESC, b.bottle_id DESC ";
    if (sort == s("ending")) order = "ORDER BY b.expire_at ASC, b.bottle_id ASC ";
    const std::string sql = std::string(kBottleColumns) +
                            "WHERE b.status = ? AND (? = '' OR b.category = ?) " + order + "LIMIT ? OFFSET ?";
    return listReply(
        ctx.db, ctx.db.query(sql.c_str(), {status, category, category, p.size, (p.page - 1) * p.size}), p);
  });
  router.post("/drift/mine", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    closeExpired(ctx);
    const Paging p = pagingOf(r);
    const std::string sql =
        std::string(kBottleColumns) +
        (r.text("type") == s("joined")
             ? "WHERE b.bottle_id IN (SELECT bottle_id FROM drift_votes WHERE moru_id = ?) "
             : "WHERE b.moru_id = ? ") +
        "ORDER BY b.created_at DESC, b.bottle_id DESC LIMIT ? OFFSET ?";
    return listReply(ctx.db, ctx.db.query(sql.c_str(), {*id, p.size, (p.page - 1) * p.size}), p);
  });
  router.post("/drift/detail", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    closeExpired(ctx);
    const auto row = bottleRow(ctx, r);
    if (!row) return refuse(u("漂流瓶不存在"));
    QJsonObject bottle = bottleOf(ctx.db, *row);
    if (const auto mine = ctx.db.one("SELECT option_id FROM drift_votes WHERE bottle_id = ? AND moru_id = ?",
                                     {row->integer(0), *id}))
      bottle.insert(s("my_option_id"), QString::number(mine->integer(0)));
    return ok(bottle);
  });
  router.post("/drift/opinions", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const Paging p = pagingOf(r);
    const char* order = r.text("sort") == s("new") ? "ORDER BY v.created_at DESC, v.vote_id DESC "
                                                   : "ORDER BY 4 DESC, v.vote_id DESC ";
    const std::string sql =
        "SELECT v.vote_id, v.opinion, o.text, "
        "(SELECT COUNT(*) FROM drift_likes l WHERE l.vote_id = v.vote_id), "
        "(SELECT COUNT(*) FROM drift_likes l WHERE l.vote_id = v.vote_id AND l.moru_id = ?), v.created_at "
        "FROM drift_votes v JOIN drift_options o ON o.option_id = v.option_id "
        "WHERE v.bottle_id = ? AND v.opinion <> '' " +
        std::string(order) + "LIMIT ? OFFSET ?";
    QJsonArray list;
    for (const Row& row :
         ctx.db.query(sql.c_str(), {*id, r.integer("bottle_id").value_or(-1), p.size, (p.page - 1) * p.size}))
      list.append(QJsonObject{{s("vote_id"), QString::number(row.integer(0))},
                              {s("opinion"), row.text(1)},
                              {s("option_text"), row.text(2)},
                              {s("author_alias"), QString()},
                              {s("like_count"), row.integer(3)},
                              {s("is_liked"), row.integer(4) > 0},
                              {s("created_at"), row.text(5)}});
    return ok(QJsonObject{{s("list"), list}, {s("page"), p.page}});
  });
}

void addActions(Router& router, ServiceContext& ctx) {
  router.post("/drift/vote", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    closeExpired(ctx);
    const auto bottle = bottleRow(ctx, r);
    if (!bottle) return refuse(u("漂流瓶不存在"));
    if (bottle->text(5) != s("open")) return refuse(u("投票已截止"));
    std::optional<Row> option;
    if (const auto optionId = r.integer("option_id"))
      option = ctx.db.one("SELECT option_id FROM drift_options WHERE bottle_id = ? AND option_id = ?",
                          {bottle->integer(0), *optionId});
    else if (!r.text("option_text").isEmpty())
      option = ctx.db.one("SELECT option_id FROM drift_options WHERE bottle_id = ? AND text = ?",
                          {bottle->integer(0), r.text("option_text")});
    if (!option) return refuse(u("没有这个选项"));
    if (ctx.db.one("SELECT 1 FROM drift_votes WHERE bottle_id = ? AND moru_id = ?",
                   {bottle->integer(0), *id}))
      return refuse(u("你已经投过票了"));
    const QString opinion = r.text("opinion").trimmed().left(kOpinionLimit);
    ctx.db.exec(
        "INSERT INTO drift_votes (bottle_id, moru_id, option_id, opinion, created_at) VALUES (?, ?, ?, ?, ?)",
        {bottle->integer(0), *id, option->integer(0), opinion, ctx.nowText()});
    return ok(QJsonObject{{s("vote_id"), QString::number(ctx.db.lastInsertId())}});
  });
  router.post("/drift/opinion/like", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto vote = ctx.db.one("SELECT vote_id FROM drift_votes WHERE vote_id = ? AND bottle_id = ?",
                                 {r.integer("vote_id").value_or(-1), r.integer("bottle_id").value_or(-1)});
    if (!vote) return refuse(u("这条看法不存在"));
    // One request toggles: a second like takes the first back.
    const bool liked = ctx.db.exec("DELETE FROM drift_likes WHERE vote_id = ? AND moru_id = ?",
                                   {vote->integer(0), *id}) == 0;
    if (liked)
      ctx.db.exec("INSERT INTO drift_likes (vote_id, moru_id) VALUES (?, ?)", {vote->integer(0), *id});
    const qint64 count =
        ctx.db.one("SELECT COUNT(*) FROM drift_likes WHERE vote_id = ?", {vote->integer(0)})->integer(0);
    return ok(QJsonObject{{s("liked"), liked}, {s("like_count"), count}});
  });
  router.post("/drift/sediment", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    const auto row = bottleRow(ctx, r);
    if (!row) return refuse(u("漂流瓶不存在"));
    const QJsonObject bottle = bottleOf(ctx.db, *row);
    const qint64 total = bottle.value(s("total_votes")).toInteger();
    if (total == 0) return ok(QJsonObject{{s("summary"), u("还没有人投票，等大家说说看法再来沉淀吧。")}});
    QString lead;
    qint64 best = -1;
    for (const QJsonValue& o : bottle.value(s("options")).toArray()) {
      const qint64 votes = o.toObject().value(s("vote_count")).toInteger();
      if (votes > best) {
        best = votes;
        lead = o.toObject().value(s("text")).toString();
      }
    }
    return ok(
        QJsonObject{{s("summary"), u("共 ") + QString::number(total) + u(" 人投票，「") + lead +
                                       u("」领先，得 ") + QString::number(best) + u(" 票；留下看法的有 ") +
                                       QString::number(bottle.value(s("opinion_count")).toInteger()) +
                                       u(" 人。多数人的选择不一定适合你，看看他们的理由再决定。")}});
  });
  router.post("/drift/close", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto row = bottleRow(ctx, r);
    if (!row) return refuse(u("漂流瓶不存在"));
    if (row->integer(1) != *id) return refuse(u("只有发布者可以结束投票"));
    ctx.db.exec(
        "UPDATE drift_bottles SET status = 'closed', closed_at = ? WHERE bottle_id = ? AND status <> "
        "'closed'",
        {ctx.nowText(), row->integer(0)});
    return ok();
  });
  router.post("/drift/delete", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto row = bottleRow(ctx, r);
    if (!row) return refuse(u("漂流瓶不存在"));
    if (row->integer(1) != *id) return refuse(u("只有发布者可以删除"));
    ctx.db.exec("DELETE FROM drift_bottles WHERE bottle_id = ?", {row->integer(0)});
    return ok();
  });
}

// The service's AI, kept fixed: a yes/no question gets yes, no and wait; anything else the
// same four stances. The same title always gives the same options.
QJsonArray suggestedOptions(const QString& title) {
  QJsonArray out;
  const bool yesNo = title.contains(u("该不该")) || title.contains(u("要不要")) || title.contains(u("是否"));
  const QList<const char*> texts =
      yesNo ? QList<const char*>{"该，现在就做", "不该，再稳一稳", "先试一小步再说"}
            : QList<const char*>{"支持", "反对", "看情况", "还没想好"};
  for (const char* t : texts) out.append(QJsonObject{{s("text"), u(t)}});
  return out;
}

void addPublishing(Router& router, ServiceContext& ctx) {
  router.post("/drift/generate_options", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    const QString title = r.text("title").trimmed();
    if (title.isEmpty()) return refuse(u("先写个标题"));
    return ok(QJsonObject{{s("options"), suggestedOptions(title)}});
  });
  router.post("/drift/publish", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString title = r.text("title").trimmed();
    if (title.isEmpty()) return refuse(u("请填写标题"));
    if (title.size() > kTitleLimit) return refuse(u("标题最多 40 个字"));
    QStringList options;
    for (const QJsonValue& v : r.fields.value(s("options")).toArray()) {
      const QString t = v.toString().trimmed();
      if (t.isEmpty() || options.contains(t)) continue;
      if (t.size() > kOptionLimit) return refuse(u("选项太长了"));
      options.append(t);
    }
    if (options.size() < 2) return refuse(u("至少填写 2 个选项"));
    if (options.size() > kMaxOptions) return refuse(u("选项太多了"));
    // Asked to, the service adds a stance nobody wrote down.
    if (r.fields.value(s("ai_options")).toBool() && !options.contains(u("都不是，我有别的想法")))
      options.append(u("都不是，我有别的想法"));
    const QString category = r.text("category");
    ctx.db.exec(
        "INSERT INTO drift_bottles (moru_id, title, description, category, ai_options, expire_at, "
        "created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {*id, title, r.text("description").trimmed(), category,
         r.fields.value(s("ai_options")).toBool() ? 1 : 0, timeText(ctx.now() + kOpenSeconds),
         ctx.nowText()});
    const qint64 bottleId = ctx.db.lastInsertId();
    for (qsizetype i = 0; i < options.size(); ++i)
      ctx.db.exec("INSERT INTO drift_options (bottle_id, text, position) VALUES (?, ?, ?)",
                  {bottleId, options[i], qint64(i)});
    return ok(QJsonObject{{s("bottle_id"), QString::number(bottleId)}});
  });
}

}  // namespace

void addDriftEndpoints(Router& router, ServiceContext& ctx) {
  addReading(router, ctx);
  addActions(router, ctx);
  addPublishing(router, ctx);
}

}  // namespace halvo::standin
