// Feedback, reports and membership orders. Membership is opened by the service's staff after
// they checked a transfer; here an admin path plays the staff and sets it.
#include "endpoints.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace halvo::standin {

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kMaxTextLength = 5000;

// This area's tables, made when the stand-in starts (fixed statements, nothing spliced in;
// one statement per parenthesised literal).
const char* const kTables[] = {
    ("CREATE TABLE IF NOT EXISTS co_create_feedback (id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "moru_id INTEGER NOT NULL, content TEXT NOT NULL, contact TEXT NOT NULL DEFAULT '', created_at TEXT NOT "
     "NULL)"),
    ("CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY AUTOINCREMENT, moru_id INTEGER NOT NULL, "
     "report_type TEXT NOT NULL, description TEXT NOT NULL, evidence_url TEXT NOT NULL DEFAULT '', "
     "contact TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL)"),
    ("CREATE TABLE IF NOT EXISTS membership_orders (id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "moru_id INTEGER NOT NULL, payment_type TEXT NOT NULL, amount TEXT NOT NULL, status TEXT NOT NULL "
     "DEFAULT 'created', "
     "remark TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL)"),
    ("CREATE TABLE IF NOT EXISTS memberships (moru_id INTEGER PRIMARY KEY, paid INTEGER NOT NULL DEFAULT 0, "
     "opened_at TEXT NOT NULL DEFAULT '')"),
};

const QStringList kReportTypes{u("账号异常"), u("内容侵权"), u("违法违规信息"), u("其他")};
const QStringList kPaymentTypes{u("member_fee"), u("member")};

bool validAmount(const QString& amount) {
  static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]{0,8})(\\.[0-9]{1,2})?$"));
  return form.match(amount).hasMatch() && amount.toDouble() > 0;
}

bool paidOf(Database& db, qint64 moruId) {
  const auto row = db.one("SELECT paid FROM memberships WHERE moru_id = ?", {moruId});
  return row && row->integer(0) != 0;
}

}  // namespace

void addMeEndpoints(Router& router, ServiceContext& ctx) {
  for (const char* sql : kTables) ctx.db.exec(sql);

  router.post("/submit_co_create_feedback", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString content = r.text("content").trimmed();
    if (content.isEmpty()) return refuse(u("反馈内容不能为空"));
    if (content.size() > kMaxTextLength) return refuse(u("内容太长了，请精简一些"));
    ctx.db.exec("INSERT INTO co_create_feedback (moru_id, content, contact, created_at) VALUES (?, ?, ?, ?)",
                {*id, content, r.text("contact").trimmed().left(200), ctx.nowText()});
    return ok(QJsonObject(), u("感谢反馈"));
  });

  router.post("/get_user_feedbacks", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 page = r.page();
    const qint64 size = std::clamp<qint64>(r.integer("page_size").value_or(20), 1, kMaxPageSize);
    QJsonArray list;
    // Both channels, newest first.
    for (const Row& row : ctx.db.query(
             "SELECT title, type, content, created_at FROM ("
             " SELECT '手记反馈' AS title, feedback_type AS type, content, created_at, id, 0 AS channel"
             "  FROM diary_feedback WHERE moru_id = ?"
             " UNION ALL"
             " SELECT '共建反馈', 'co_create', content, created_at, id, 1 FROM co_create_feedback WHERE "
             "moru_id = ?"
             ") ORDER BY created_at DESC, channel DESC, id DESC LIMIT ? OFFSET ?",
             {*id, *id, size, (page - 1) * size})) {
      list.append(QJsonObject{{u("title"), row.text(0)},
                              {u("type"), row.text(1)},
                              {u("content"), row.text(2)},
                              {u("created_at"), row.text(3)},
                              {u("status"), u("已提交")}});
    }
    return ok(QJsonObject{{u("feedbacks"), list}, {u("page"), page}, {u("page_size"), size}});
  });

  router.post("/create_report", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString type = r.text("report_type").trimmed();
    const QString description = r.text("description").trimmed();
    if (!kReportTypes.contains(type)) return refuse(u("请选择举报类型"));
    if (description.size() < 10) return refuse(u("请至少写 10 个字描述情况"));
    if (description.size() > kMaxTextLength) return refuse(u("内容太长了，请精简一些"));
    ctx.db.exec(
        "INSERT INTO reports (moru_id, report_type, description, evidence_url, contact, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {*id, type, description, r.text("evidence_url").trimmed().left(1000),
         r.text("contact").trimmed().left(200), ctx.nowText()});
    return ok(QJsonObject{{u("report_id"), ctx.db.lastInsertId()}}, u("已提交"));
  });

  router.post("/check_member", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const bool paid = paidOf(ctx.db, *id);
    return ok(QJsonObject{{u("is_paid"), paid}, {u("status"), paid ? u("paid") : u("unpaid")}});
  });

  router.post("/create_payment", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString type = r.text("payment_type");
    const QString amount = r.text("amount").trimmed();
    if (!kPaymentTypes.contains(type)) return refuse(u("缴费类型不对"));
    if (!validAmount(amount)) return refuse(u("金额不对"));
    ctx.db.exec(
        "INSERT INTO membership_orders (moru_id, payment_type, amount, created_at) VALUES (?, ?, ?, ?)",
        {*id, type, amount, ctx.nowText()});
    return ok(QJsonObject{{u("order_id"), QString::number(ctx.db.lastInsertId())}}, u("订单已创建"));
  });

  router.post("/confirm_payment_manual", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto order = ctx.db.one(
        "SELECT id FROM membership_orders WHERE moru_id = ? AND payment_type = ? AND amount = ? AND status = "
        "'created' "
        "ORDER BY id DESC LIMIT 1",
        {*id, r.text("payment_type"), r.text("amount").trimmed()});
    if (!order) return refuse(u("没有找到待确认的订单"));
    ctx.db.exec("UPDATE membership_orders SET status = 'submitted', remark = ? WHERE id = ?",
                {r.text("remark").left(200), order->integer(0)});
    if (ctx.say)
      ctx.say(
          QStringLiteral("membership order %1 of user %2 waits for staff").arg(order->integer(0)).arg(*id));
    return ok(QJsonObject{{u("order_id"), QString::number(order->integer(0))}, {u("status"), u("submitted")}},
              u("已提交，等待核验"));
  });

  // The staff's side: open (or close) a user's membership. {"moru_id": ..., "paid": true}
  router.post(std::string(kAdminPrefix) + "/membership/set", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const bool paid = r.fields.value(u("paid")).toBool(true);
    ctx.db.exec(
        "INSERT INTO memberships (moru_id, paid, opened_at) VALUES (?, ?, ?) "
        "ON CONFLICT (moru_id) DO UPDATE SET paid = excluded.paid, opened_at = excluded.opened_at",
        {*id, paid ? 1 : 0, paid ? ctx.nowText() : QString()});
    return ok(QJsonObject{{u("moru_id"), QString::number(*id)}, {u("is_paid"), paid}});
  });
}

}  // namespace halvo::standin
