// Points: the daily sign-in reward and the balance.
#include "endpoints.h"

namespace halvo::standin {

namespace {

// The service decides the reward; the amount in the request is not trusted.
constexpr qint64 kDailyLoginPoints = 1;

qint64 balanceOf(Database& db, qint64 moruId) {
  return db.one("SELECT COALESCE(SUM(points), 0) FROM points_log WHERE moru_id = ?", {moruId})->integer(0);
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
}

}  // namespace halvo::standin
