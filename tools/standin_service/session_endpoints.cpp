#include "endpoints.h"

namespace halvo::standin {

void addSessionEndpoints(Router& router, ServiceContext& ctx) {
  router.post(std::string(kAdminPrefix) + "/sessions/expire", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    ctx.expiredSessions.insert(*id);
    if (ctx.say) ctx.say(QStringLiteral("session of user %1 ended: its requests now answer 401").arg(*id));
    return ok(QJsonObject{{QStringLiteral("moru_id"), QString::number(*id)}});
  });
}

std::optional<Reply> expiredSessionReply(ServiceContext& ctx, const Request& request) {
  if (ctx.expiredSessions.empty()) return std::nullopt;
  if (request.path.rfind(kAdminPrefix, 0) == 0) return std::nullopt;
  const auto id = request.integer("moru_id");
  if (!id || !ctx.expiredSessions.count(*id)) return std::nullopt;
  Reply r = refuse(QStringLiteral("登录已过期，请重新登录"), 401);
  r.status = 401;
  return r;
}

void noteSignIn(ServiceContext& ctx, const Request& request, const Reply& reply) {
  if (request.path != "/login" && request.path != "/wx_login") return;
  if (reply.code() != 0) return;
  bool ok = false;
  const qint64 id = reply.json.value(QStringLiteral("moru_id")).toString().toLongLong(&ok);
  if (ok) ctx.expiredSessions.erase(id);
}

}  // namespace halvo::standin
