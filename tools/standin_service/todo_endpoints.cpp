// To-dos: adding one (the advice letters turn their steps into to-dos through it).
#include "endpoints.h"

namespace halvo::standin {

namespace {

// Longer titles and details are refused rather than cut, so nothing is stored other than sent.
constexpr qsizetype kMaxTitle = 200;
constexpr qsizetype kMaxDetail = 4000;

}  // namespace

void addTodoEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/user/todo/add", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString title = r.text("title").trimmed();
    const QString group = r.text("group_name").trimmed();
    const QString detail = r.text("detail");
    if (title.isEmpty()) return refuse(QStringLiteral("待办标题不能为空"));
    if (title.size() > kMaxTitle || detail.size() > kMaxDetail)
      return refuse(QStringLiteral("待办内容太长了"));
    const QString now = ctx.nowText();
    ctx.db.exec(
        "INSERT INTO todos (moru_id, title, group_name, detail, status, created_at) "
        "VALUES (?, ?, ?, ?, 'pending', ?)",
        {*id, title, group, detail, now});
    const qint64 todoId = ctx.db.lastInsertId();
    return ok(QJsonObject{{QStringLiteral("id"), todoId},
                          {QStringLiteral("todo_id"), todoId},
                          {QStringLiteral("title"), title},
                          {QStringLiteral("group_name"), group},
                          {QStringLiteral("detail"), detail},
                          {QStringLiteral("status"), QStringLiteral("pending")},
                          {QStringLiteral("created_at"), now}},
              QStringLiteral("已添加到待办"));
  });
}

}  // namespace halvo::standin
