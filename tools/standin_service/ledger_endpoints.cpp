// The ledger: records of income and expense (list with filters, detail, add, update, delete,
// batch delete), the month's overview, the month's statistics by category, the category
// lists and the export request (table of migration 4). Amounts are stored as whole fen and
// answered as decimal texts with two decimals ("12.50") in records and as numbers in totals.
#include "endpoints.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
QString s(const char* text) { return QString::fromLatin1(text); }

// The largest amount one record may carry: 100 million yuan.
constexpr qint64 kMaxFen = 10'000'000'000LL;

const char* const kExpense[] = {"餐饮", "交通", "购物", "娱乐", "居住", "通讯", "医疗", "教育", "其他支出"};
const char* const kIncome[] = {"工资", "奖金", "投资", "兼职", "红包", "退款", "理财", "其他收入"};

QString fenText(qint64 fen) {
  const qint64 m = fen < 0 ? -fen : fen;
  return (fen < 0 ? s("-") : QString()) + QString::number(m / 100) + u'.' +
         QStringLiteral("%1").arg(m % 100, 2, 10, QLatin1Char('0'));
}

double yuan(qint64 fen) { return static_cast<double>(fen) / 100.0; }

// The amount of a request in fen: a number, or a text of digits with at most two decimals.
std::optional<qint64> fenOf(const QJsonValue& v) {
  if (v.isDouble()) {
    const double d = v.toDouble();
    if (!std::isfinite(d) || d <= 0 || d > yuan(kMaxFen)) return std::nullopt;
    const qint64 fen = std::llround(d * 100.0);
    if (fen <= 0) return std::nullopt;
    return fen;
  }
  if (v.isString()) {
    static const QRegularExpression kShape(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,2}))?$"));
    const auto m = kShape.match(v.toString().trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const qint64 fen = m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, u'0').toLongLong();
    if (fen <= 0 || fen > kMaxFen) return std::nullopt;
    return fen;
  }
  return std::nullopt;
}

QString directionOf(const Request& r) {
  return r.text("direction") == QLatin1String("income") ? s("income") : s("expense");
}

// "YYYY-MM-DD HH:MM:SS" as sent, else the service's present time.
QString transTimeOf(const ServiceContext& ctx, const Request& r) {
  const QString t = r.text("trans_time").trimmed();
  if (QDateTime::fromString(t, s("yyyy-MM-dd HH:mm:ss")).isValid()) return t;
  return ctx.nowText();
}

// The note: "note", else "description".
QString noteOf(const Request& r) {
  const QString note = r.text("note");
  return note.isEmpty() ? r.text("description") : note;
}

constexpr const char* kColumns =
    "SELECT record_id, direction, amount_fen, category, merchant, note, payment_method, trans_time, "
    "created_at FROM ledger_records ";

QJsonObject recordOf(const Row& r) {
  return QJsonObject{{s("record_id"), QString::number(r.integer(0))},
                     {s("direction"), r.text(1)},
                     {s("amount"), fenText(r.integer(2))},
                     {s("category"), r.text(3)},
                     {s("merchant"), r.text(4)},
                     {s("note"), r.text(5)},
                     {s("description"), r.text(5)},
                     {s("payment_method"), r.text(6)},
                     {s("trans_time"), r.text(7)},
                     {s("created_at"), r.text(8)}};
}

// "YYYY-MM" of a request's year and month; the service's present month when they are missing.
QString monthOf(const ServiceContext& ctx, const Request& r) {
  const QString year = r.text("year").trimmed();
  const QString month = r.text("month").trimmed();
  bool yearOk = false, monthOk = false;
  const int y = year.toInt(&yearOk);
  const int m = month.toInt(&monthOk);
  if (yearOk && monthOk && y > 0 && y < 10000 && m >= 1 && m <= 12)
    return QStringLiteral("%1-%2").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
  return ctx.today().left(7);
}

std::pair<qint64, qint64> totals(Database& db, qint64 user, const char* where, const QString& value) {
  const auto row =
      db.one((std::string("SELECT COALESCE(SUM(CASE WHEN direction = 'income' THEN amount_fen END), 0), "
                          "COALESCE(SUM(CASE WHEN direction <> 'income' THEN amount_fen END), 0) "
                          "FROM ledger_records WHERE moru_id = ? AND ") +
              where)
                 .c_str(),
             {user, value});
  return {row->integer(0), row->integer(1)};
}

QJsonObject money(const std::pair<qint64, qint64>& t) {
  return QJsonObject{{s("income"), yuan(t.first)}, {s("expense"), yuan(t.second)}};
}

// The values a record is written with; a refusal when the amount is missing or not sane.
std::variant<Reply, std::array<QVariant, 7>> fieldsOf(const ServiceContext& ctx, const Request& r) {
  const auto fen = fenOf(r.fields.value(s("amount")));
  if (!fen) return refuse(u("请输入有效金额"));
  const QString category = r.text("category").trimmed();
  if (category.isEmpty()) return refuse(u("请选择分类"));
  return std::array<QVariant, 7>{directionOf(r),
                                 *fen,
                                 category,
                                 r.text("merchant").trimmed(),
                                 noteOf(r).trimmed(),
                                 r.text("payment_method"),
                                 transTimeOf(ctx, r)};
}

}  // namespace

void addLedgerEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/ledger/list", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 page = r.page();
    const qint64 size = std::clamp<qint64>(r.integer("page_size").value_or(20), 1, 100);
    const QString direction = r.text("direction");
    const QString month = r.text("year_month").trimmed();
    const QString keyword = r.text("keyword").trimmed();
    // Every filter is a bound value; an empty one matches everything.
    const char* where =
        "WHERE moru_id = ? AND (? = '' OR (CASE WHEN direction = 'income' THEN 'income' ELSE 'expense' END) "
        "= ?) "
        "AND (? = '' OR substr(trans_time, 1, 7) = ?) "
        "AND (? = '' OR instr(merchant, ?) > 0 OR instr(category, ?) > 0 OR instr(note, ?) > 0) ";
    QJsonArray list;
    for (const Row& row : ctx.db.query(
             (std::string(kColumns) + where + "ORDER BY trans_time DESC, record_id DESC LIMIT ? OFFSET ?")
                 .c_str(),
             {*id, direction, direction, month, month, keyword, keyword, keyword, keyword, size,
              (page - 1) * size}))
      list.append(recordOf(row));
    const qint64 total =
        ctx.db
            .one((std::string("SELECT COUNT(*) FROM ledger_records ") + where).c_str(),
                 {*id, direction, direction, month, month, keyword, keyword, keyword, keyword})
            ->integer(0);
    return ok(QJsonObject{{s("records"), list}, {s("total"), total}, {s("has_more"), page * size < total}});
  });
  router.post("/ledger/detail", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto row = ctx.db.one((std::string(kColumns) + "WHERE moru_id = ? AND record_id = ?").c_str(),
                                {*id, r.integer("record_id").value_or(-1)});
    if (!row) return refuse(u("记录不存在或已删除"));
    return ok(recordOf(*row));
  });
  router.post("/ledger/add", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto fields = fieldsOf(ctx, r);
    if (const Reply* refusal = std::get_if<Reply>(&fields)) return *refusal;
    const auto& f = std::get<1>(fields);
    ctx.db.exec(
        "INSERT INTO ledger_records (moru_id, direction, amount_fen, category, merchant, note, "
        "payment_method, "
        "trans_time, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {*id, f[0], f[1], f[2], f[3], f[4], f[5], f[6], ctx.nowText()});
    return ok(QJsonObject{{s("record_id"), QString::number(ctx.db.lastInsertId())}});
  });
  router.post("/ledger/update", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto fields = fieldsOf(ctx, r);
    if (const Reply* refusal = std::get_if<Reply>(&fields)) return *refusal;
    const auto& f = std::get<1>(fields);
    const qint64 changed = ctx.db.exec(
        "UPDATE ledger_records SET direction = ?, amount_fen = ?, category = ?, merchant = ?, note = ?, "
        "payment_method = ?, trans_time = ? WHERE moru_id = ? AND record_id = ?",
        {f[0], f[1], f[2], f[3], f[4], f[5], f[6], *id, r.integer("record_id").value_or(-1)});
    if (changed == 0) return refuse(u("记录不存在或已删除"));
    return ok(QJsonObject{{s("record_id"), r.text("record_id")}});
  });
  router.post("/ledger/delete", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    if (ctx.db.exec("DELETE FROM ledger_records WHERE moru_id = ? AND record_id = ?",
                    {*id, r.integer("record_id").value_or(-1)}) == 0)
      return refuse(u("记录不存在或已删除"));
    return ok();
  });
  router.post("/ledger/batch_delete", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QJsonValue ids = r.fields.value(s("record_ids"));
    if (!ids.isArray() || ids.toArray().isEmpty()) return refuse(u("请选择要删除的记录"));
    qint64 deleted = 0;
    for (const QJsonValue& v : ids.toArray()) {
      bool okId = false;
      const qint64 recordId = v.isDouble() ? qint64(v.toDouble()) : v.toString().toLongLong(&okId);
      if (!v.isDouble() && !okId) continue;
      deleted +=
          ctx.db.exec("DELETE FROM ledger_records WHERE moru_id = ? AND record_id = ?", {*id, recordId});
    }
    return ok(QJsonObject{{s("deleted"), deleted}});
  });
  router.post("/ledger/overview", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString month = monthOf(ctx, r);
    const auto today = totals(ctx.db, *id, "substr(trans_time, 1, 10) = ?", ctx.today());
    const auto inMonth = totals(ctx.db, *id, "substr(trans_time, 1, 7) = ?", month);
    const qint64 count =
        ctx.db
            .one("SELECT COUNT(*) FROM ledger_records WHERE moru_id = ? AND substr(trans_time, 1, 7) = ?",
                 {*id, month})
            ->integer(0);
    return ok(QJsonObject{{s("today"), money(today)},
                          {s("month"), money(inMonth)},
                          {s("balance"), yuan(inMonth.first - inMonth.second)},
                          {s("month_record_count"), count},
                          {s("year_month"), month}});
  });
  router.post("/ledger/stats", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString month = monthOf(ctx, r);
    const auto inMonth = totals(ctx.db, *id, "substr(trans_time, 1, 7) = ?", month);
    QJsonArray categories;
    for (const Row& row : ctx.db.query(
             "SELECT category, SUM(amount_fen) AS total FROM ledger_records WHERE moru_id = ? AND "
             "direction <> 'income' AND substr(trans_time, 1, 7) = ? GROUP BY category ORDER BY total DESC, "
             "category",
             {*id, month}))
      categories.append(QJsonObject{{s("name"), row.text(0)}, {s("amount"), yuan(row.integer(1))}});
    return ok(QJsonObject{{s("month"), money(inMonth)},
                          {s("balance"), yuan(inMonth.first - inMonth.second)},
                          {s("categories"), categories},
                          {s("year_month"), month}});
  });
  router.post("/ledger/categories", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    QJsonArray expense, income;
    for (const char* c : kExpense) expense.append(QJsonObject{{s("name"), u(c)}});
    for (const char* c : kIncome) income.append(QJsonObject{{s("name"), u(c)}});
    return ok(QJsonObject{{s("expense"), expense}, {s("income"), income}});
  });
  router.post("/ledger/export", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    // The service mails the file later; the stand-in only acknowledges the task.
    return ok(QJsonObject{{s("task_id"), QString::number(ctx.now())}, {s("status"), s("queued")}});
  });
}

}  // namespace halvo::standin
