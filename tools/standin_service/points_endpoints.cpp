// Points: the daily sign-in reward, the balance and its history, and the points mall (a fixed
// catalogue; an exchange spends the points at once and is recorded for the staff to deliver).
#include "endpoints.h"

#include <QJsonArray>

namespace halvo::standin {

namespace {

// The service decides the reward; the amount in the request is not trusted.
constexpr qint64 kDailyLoginPoints = 1;

qint64 balanceOf(Database& db, qint64 moruId) {
  return db.one("SELECT COALESCE(SUM(points), 0) FROM points_log WHERE moru_id = ?", {moruId})->integer(0);
}

struct Product {
  const char* id;
  const char* name;
  const char* emoji;
  qint64 points;
};

// The mall's catalogue, in the order the app shows it.
constexpr Product kProducts[] = {
    {"1", "禾沃贴纸一套", "🎟️", 20},
    {"2", "木质书签", "🔖", 50},
    {"3", "栗小沐钥匙扣", "🔑", 80},
    {"4", "帆布袋", "👜", 120},
    {"5", "手账本", "📒", 200},
    {"6", "栗小沐公仔", "🧸", 500},
};

const Product* productOf(const QString& id) {
  for (const Product& p : kProducts)
    if (id == QLatin1String(p.id)) return &p;
  return nullptr;
}

QString u(const char* text) { return QString::fromUtf8(text); }

// What a history row is called when its change type has no description of its own.
QString titleOf(const QString& changeType) {
  if (changeType == QLatin1String("daily_login")) return u("每日登录");
  if (changeType == QLatin1String("exchange")) return u("积分兑换");
  return u("积分变动");
}

}  // namespace

void addPointsEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/change_points", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    if (r.text("change_type") != QLatin1String("daily_login"))
      return refuse(QStringLiteral("不支持的积分变动"));
    const QString day = ctx.today();
    // Once a day: a second claim the same day is answered as done, granting nothing, so the
    // app records the day and does not ask again.
    const bool claimed =
        ctx.db
            .one("SELECT 1 FROM points_log WHERE moru_id = ? AND change_type = 'daily_login' AND day = ?",
                 {*id, day})
            .has_value();
    if (!claimed) {
      ctx.db.exec(
          "INSERT INTO points_log (moru_id, change_type, points, description, day, created_at) "
          "VALUES (?, 'daily_login', ?, ?, ?, ?)",
          {*id, kDailyLoginPoints, r.text("description"), day, ctx.nowText()});
    }
    return ok(QJsonObject{{QStringLiteral("granted"), claimed ? 0 : kDailyLoginPoints},
                          {QStringLiteral("points"), balanceOf(ctx.db, *id)}},
              claimed ? QStringLiteral("今天的奖励已经领过了") : QStringLiteral("每日登录奖励 +1"));
  });

  router.post("/get_points", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    return ok(QJsonObject{{QStringLiteral("points"), balanceOf(ctx.db, *id)}});
  });

  // Newest first; "change_type" narrows the history to one kind when it is not empty.
  router.post("/get_point_records", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString type = r.text("change_type");
    QJsonArray records;
    for (const Row& row :
         ctx.db.query("SELECT id, change_type, points, description, created_at FROM points_log "
                      "WHERE moru_id = ? AND (? = '' OR change_type = ?) ORDER BY id DESC LIMIT 200",
                      {*id, type, type})) {
      const QString description = row.text(3);
      records.append(
          QJsonObject{{QStringLiteral("id"), row.integer(0)},
                      {QStringLiteral("change_type"), row.text(1)},
                      {QStringLiteral("change"), row.integer(2)},
                      {QStringLiteral("title"), description.isEmpty() ? titleOf(row.text(1)) : description},
                      {QStringLiteral("created_at"), row.text(4)}});
    }
    return ok(QJsonObject{{QStringLiteral("records"), records}});
  });

  router.get("/get_exchange_products", [](const Request&) {
    QJsonArray products;
    for (const Product& p : kProducts)
      products.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(p.id)},
                                  {QStringLiteral("name"), u(p.name)},
                                  {QStringLiteral("emoji"), u(p.emoji)},
                                  {QStringLiteral("points"), p.points}});
    return ok(QJsonObject{{QStringLiteral("products"), products}});
  });

  // Spends the product's points when the balance covers them; requests are handled one at a
  // time, so the check and the spending cannot interleave with another exchange.
  router.post("/exchange_product", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const Product* product = productOf(r.text("product_id"));
    if (!product) return refuse(u("商品不存在或已下架"));
    if (balanceOf(ctx.db, *id) < product->points) return refuse(u("积分不足"));
    const QString now = ctx.nowText();
    ctx.db.exec(
        "INSERT INTO points_log (moru_id, change_type, points, description, day, created_at) "
        "VALUES (?, 'exchange', ?, ?, ?, ?)",
        {*id, -product->points, u("兑换「") + u(product->name) + u("」"), ctx.today(), now});
    ctx.db.exec("INSERT INTO mall_exchanges (moru_id, product_id, points, created_at) VALUES (?, ?, ?, ?)",
                {*id, QString::fromLatin1(product->id), product->points, now});
    return ok(QJsonObject{{QStringLiteral("order_id"), ctx.db.lastInsertId()},
                          {QStringLiteral("points"), balanceOf(ctx.db, *id)}},
              u("兑换成功"));
  });

  // Stand-in only: grants points to a user (demonstrations and tests of the mall).
  router.post(std::string(kAdminPrefix) + "/points/grant", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto points = r.integer("points");
    if (!points) return refuse(u("points 必须是整数"));
    ctx.db.exec(
        "INSERT INTO points_log (moru_id, change_type, points, description, day, created_at) "
        "VALUES (?, 'grant', ?, ?, ?, ?)",
        {*id, *points, r.text("description"), ctx.today(), ctx.nowText()});
    return ok(QJsonObject{{QStringLiteral("points"), balanceOf(ctx.db, *id)}});
  });
}

}  // namespace halvo::standin
