// Activities and the two forms that write to the platform: the activity running now with the
// user's sign-up, the harbour's one-way messages and volunteer applications.
#include "endpoints.h"

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// The one activity the platform runs.
constexpr const char* kActivityId = "spring_diary_2025";

QJsonObject activity() {
  return QJsonObject{{QStringLiteral("activity_id"), QString::fromLatin1(kActivityId)},
                     {QStringLiteral("title"), u("春日手记挑战")},
                     {QStringLiteral("description"),
                      u("四月里每周写下三条手记，记录身边的变化。坚持到月底的同学可以领取纪念书签，"
                        "优秀手记会在社区里展示（匿名）。")},
                     {QStringLiteral("status"), u("报名中")}};
}

bool signedUp(Database& db, qint64 moruId) {
  return db
      .one("SELECT 1 FROM activity_signups WHERE moru_id = ? AND activity_id = ?",
           {moruId, QString::fromLatin1(kActivityId)})
      .has_value();
}

}  // namespace

void addActivityEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/system_activity_status", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    return ok(QJsonObject{{QStringLiteral("activity"), activity()},
                          {QStringLiteral("applied"), signedUp(ctx.db, *id)}});
  });

  // One sign-up per user: a second one changes nothing and is answered as done.
  router.post("/apply_system_activity", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString name = r.text("name").trimmed();
    if (name.isEmpty()) return refuse(u("请填写称呼"));
    if (signedUp(ctx.db, *id)) return ok(QJsonObject{{QStringLiteral("applied"), true}}, u("已经报过名了"));
    ctx.db.exec(
        "INSERT INTO activity_signups (moru_id, activity_id, name, contact, created_at) VALUES (?, ?, ?, ?, "
        "?)",
        {*id, QString::fromLatin1(kActivityId), name, r.text("contact").trimmed(), ctx.nowText()});
    return ok(QJsonObject{{QStringLiteral("applied"), true}}, u("报名成功"));
  });

  // The harbour names its sender "from_moruid".
  router.post("/send_harbor_message", [&ctx](const Request& r) {
    const auto from = r.integer("from_moruid");
    if (!from || !users::exists(ctx.db, *from)) return unknownUser();
    const QString content = r.text("content").trimmed();
    if (content.isEmpty()) return refuse(u("内容不能为空"));
    ctx.db.exec("INSERT INTO harbor_messages (moru_id, content, created_at) VALUES (?, ?, ?)",
                {*from, content, ctx.nowText()});
    return ok(QJsonObject{{QStringLiteral("message_id"), ctx.db.lastInsertId()}}, u("已送达"));
  });

  router.post("/submit_volunteer", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString content = r.text("content").trimmed();
    if (content.isEmpty()) return refuse(u("请介绍一下你自己"));
    ctx.db.exec(
        "INSERT INTO volunteer_applications (moru_id, category, content, created_at) VALUES (?, ?, ?, ?)",
        {*id, r.text("category"), content, ctx.nowText()});
    return ok(QJsonObject{{QStringLiteral("application_id"), ctx.db.lastInsertId()}}, u("申请已提交"));
  });
}

}  // namespace halvo::standin
