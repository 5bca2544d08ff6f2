// Advice letters: asking (with clarifying questions), answering, the check and status calls,
// the letter's detail and lists, likes, follow-up answers and feedback on a letter. A letter is
// "written" after a number of detail polls that tests choose through the admin path; its text is
// composed from the question.
#include "endpoints.h"
#include "passwords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// How the next asks behave; changed by POST /_standin/tipcase/script.
struct Script {
  int pollsUntilReady = 3;
  QJsonArray questions{
      QJsonObject{{QStringLiteral("question"), u("这件事最让你放不下的是哪一部分？")},
                  {QStringLiteral("purpose"), u("先找准你真正在意的点")}},
      QJsonObject{{QStringLiteral("question"), u("你已经试过哪些办法？")},
                  {QStringLiteral("purpose"), QString()}},
  };
};

QJsonArray arrayOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }
QString textOf(const QJsonArray& array) {
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A refusal the app judges by its `error` word.
Reply refuseWith(const QString& message, const QString& error) {
  Reply r = refuse(message);
  r.json.insert(QStringLiteral("error"), error);
  return r;
}

}  // namespace

QString tipcaseCategoryOf(const QString& question) {
  if (question.contains(u("工作")) || question.contains(u("简介")) || question.contains(u("学习")))
    return QStringLiteral("work");
  if (question.contains(u("钱")) || question.contains(u("花")) || question.contains(u("存")))
    return QStringLiteral("finance");
  if (question.contains(u("家")) || question.contains(u("朋友")) || question.contains(u("关系")))
    return QStringLiteral("relationship");
  if (question.contains(u("累")) || question.contains(u("难过")) || question.contains(u("焦虑")))
    return QStringLiteral("emotion");
  return QStringLiteral("growth");
}

QString tipcaseDimensionOf(const QString& category) {
  if (category == QLatin1String("work")) return QStringLiteral("career");
  if (category == QLatin1String("finance")) return QStringLiteral("growth");
  if (category == QLatin1String("relationship")) return QStringLiteral("relationship");
  if (category == QLatin1String("emotion")) return QStringLiteral("emotion");
  return QStringLiteral("self_cognition");
}

QString tipcaseSummaryOf(const QString& problem) {
  static const QRegularExpression kLead(QStringLiteral("^(?:>\\s*|[-*+]\\s+|\\d+[.)]\\s+)"));
  for (QString line : problem.split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    line.remove(kLead);
    for (const char* mark : {"**", "__", "`"}) line.remove(QLatin1String(mark));
    return line.trimmed();
  }
  return QString();
}

// Writes the letter of a request whose polls ran out, with its first follow-up question.
void writeTipcaseLetter(ServiceContext& ctx, const QString& requestId, const QString& question,
                        const QString& answers) {
  const QString topic = question.left(18);
  QString heard;
  for (const QJsonValue& a : arrayOf(answers)) {
    const QString text = a.toObject().value(QStringLiteral("answer")).toString();
    if (!text.isEmpty()) heard += u("\n> ") + text;
  }
  const QString problem = u("## 你真正在问的\n\n你问的是「") + topic +
                          u("」。表面上是一件事怎么做，底下是你想**先被理解**，再被推一把。") +
                          (heard.isEmpty() ? QString() : u("\n\n你说过：") + heard);
  const QString deconstruct =
      u("## 拆开来看\n\n- 一部分是**事情本身**：要做什么、做到什么程度。\n"
        "- 一部分是**你的状态**：累不累、怕不怕。\n\n两部分分开处理，就轻很多。");
  const QString solve =
      u("1. **先写三行**：只写最想说的三句话（为什么对你有效：先有东西，再改才不难）\n"
        "2. **找一个人看**：把三行发给信任的人，只问一句“看得懂吗”\n"
        "3. **定一个时间**：今晚九点前改完第一版\n不求完美，先交出去。");
  ctx.db.exec(
      "UPDATE tipcase_requests SET status = 'generated', title = ?, problem = ?, deconstruct = ?, solve = ? "
      "WHERE request_id = ?",
      {u("关于「") + question.left(10) + u("」的笺匣"), problem, deconstruct, solve, requestId});
  ctx.db.exec(
      "INSERT INTO tipcase_followups (request_id, stage, prompt, created_at) VALUES (?, 'immediate', ?, ?)",
      {requestId, u("信里的第一步，你今天做了吗？"), ctx.nowText()});
}

namespace {

QJsonObject followupOf(const Row& row) {
  return QJsonObject{{QStringLiteral("followup_id"), QString::number(row.integer(0))},
                     {QStringLiteral("request_id"), row.text(1)},
                     {QStringLiteral("stage"), row.text(2)},
                     {QStringLiteral("prompt"), row.text(3)},
                     {QStringLiteral("status"), row.text(4)},
                     {QStringLiteral("answered_option"), row.text(5)},
                     {QStringLiteral("response"), row.text(6)},
                     {QStringLiteral("diary_id"), QString()}};
}

constexpr const char* kRequestColumns =
    "request_id, question, status, questions, answers, polls_left, category, title, problem, deconstruct, "
    "solve, is_liked, opened, created_at";

// The user's request by id; none when it is someone else's or unknown.
std::optional<Row> requestOf(Database& db, qint64 moruId, const QString& requestId) {
  const std::string sql = std::string("SELECT ") + kRequestColumns +
                          " FROM tipcase_requests WHERE moru_id = ? AND request_id = ?";
  return db.one(sql.c_str(), {moruId, requestId});
}

QJsonObject listItemOf(const Row& row) {
  const QString status = row.text(2);
  const bool opened = row.integer(12) != 0;
  const QString message = tipcaseSummaryOf(row.text(8));
  return QJsonObject{
      {QStringLiteral("record_id"), row.text(0)},
      {QStringLiteral("request_id"), row.text(0)},
      {QStringLiteral("title"), status == QLatin1String("generated") ? row.text(7) : row.text(1)},
      {QStringLiteral("message"), message},
      {QStringLiteral("status"), opened ? QStringLiteral("read") : status},
      {QStringLiteral("topic_category"), row.text(6)},
      {QStringLiteral("dimension"), tipcaseDimensionOf(row.text(6))},
      {QStringLiteral("reflection_question"), row.text(1)},
      {QStringLiteral("created_at"), row.text(13)},
      {QStringLiteral("followup_actionable"), false},
  };
}

}  // namespace

void addTipcaseEndpoints(Router& router, ServiceContext& ctx) {
  auto script = std::make_shared<Script>();

  router.post(std::string(kAdminPrefix) + "/tipcase/script", [script](const Request& r) {
    if (const auto n = r.integer("polls_until_ready"))
      script->pollsUntilReady = int(std::clamp<qint64>(*n, 1, 1000));
    if (r.fields.value(QStringLiteral("questions")).isArray())
      script->questions = r.fields.value(QStringLiteral("questions")).toArray();
    return ok(QJsonObject{{QStringLiteral("polls_until_ready"), script->pollsUntilReady},
                          {QStringLiteral("questions"), script->questions}});
  });

  // `count` letters already written for the user `moru_id`, newest last, their questions going
  // round the categories: a long list for the list's runs.
  router.post(std::string(kAdminPrefix) + "/tipcase/seed", [&ctx](const Request& r) {
    const auto moru = r.integer("moru_id");
    if (!moru) return refuse(u("缺少 moru_id"));
    const qint64 count = std::clamp<qint64>(r.integer("count").value_or(0), 0, 10000);
    static const char* const kQuestions[] = {"工作简介怎么写", "这笔钱存不存", "和朋友的关系", "最近很累", "想长进一点"};
    ctx.db.exec("BEGIN");
    for (qint64 i = 0; i < count; ++i) {
      const QString question = u(kQuestions[i % 5]) + QString::number(i);
      ctx.db.exec(
          "INSERT INTO tipcase_requests (request_id, moru_id, question, status, category, title, problem, "
          "created_at) VALUES (?, ?, ?, 'generated', ?, ?, ?, ?)",
          {randomHex(8), *moru, question, tipcaseCategoryOf(question), u("关于「") + question + u("」的笺匣"),
           u("## 你真正在问的\n\n") + question, ctx.nowText()});
    }
    ctx.db.exec("COMMIT");
    return ok(QJsonObject{{QStringLiteral("seeded"), count}});
  });

  // The letter of `request_id` (without one, the newest being written) is written at its next
  // detail poll, whatever its count of polls said.
  router.post(std::string(kAdminPrefix) + "/tipcase/advance", [&ctx](const Request& r) {
    const QString requestId = r.text("request_id");
    const qint64 changed =
        requestId.isEmpty()
            ? ctx.db.exec(
                  "UPDATE tipcase_requests SET polls_left = 1 WHERE request_id = (SELECT request_id "
                  "FROM tipcase_requests WHERE status IN ('ready', 'generating') ORDER BY created_at "
                  "DESC, rowid DESC LIMIT 1)")
            : ctx.db.exec(
                  "UPDATE tipcase_requests SET polls_left = 1 WHERE request_id = ? AND status IN "
                  "('ready', 'generating')",
                  {requestId});
    if (changed == 0) return refuse(u("没有正在写的笺匣"));
    return ok();
  });

  router.post("/life_system/tipcase/ask", [&ctx, script](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString question = r.text("question").trimmed();
    if (question.isEmpty()) return refuseWith(u("问题不能为空"), QStringLiteral("missing_param"));
    const QString requestId = randomHex(8);
    const bool asks = !script->questions.isEmpty();
    ctx.db.exec(
        "INSERT INTO tipcase_requests (request_id, moru_id, question, status, questions, polls_left, "
        "category, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {requestId, *id, question, asks ? QStringLiteral("asking") : QStringLiteral("generating"),
         textOf(script->questions), script->pollsUntilReady, tipcaseCategoryOf(question), ctx.nowText()});
    return ok(QJsonObject{{QStringLiteral("request_id"), requestId},
                          {QStringLiteral("questions"), script->questions}});
  });

  router.post("/life_system/tipcase/answer", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto row = requestOf(ctx.db, *id, r.text("request_id"));
    if (!row) return refuseWith(u("找不到这封笺匣"), QStringLiteral("not_found"));
    if (!r.fields.value(QStringLiteral("answers")).isArray())
      return refuseWith(u("回答的格式不对"), QStringLiteral("missing_param"));
    QJsonArray kept;
    for (const QJsonValue& a : r.fields.value(QStringLiteral("answers")).toArray()) {
      if (!a.isObject()) continue;
      kept.append(
          QJsonObject{{QStringLiteral("question"), a.toObject().value(QStringLiteral("question")).toString()},
                      {QStringLiteral("answer"), a.toObject().value(QStringLiteral("answer")).toString()}});
    }
    ctx.db.exec(
        "UPDATE tipcase_requests SET answers = ?, status = 'ready' WHERE request_id = ? AND status = "
        "'asking'",
        {textOf(kept), row->text(0)});
    return ok();
  });

  router.post("/life_system/tipcase/check", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString requestId = r.text("request_id");
    if (requestId.isEmpty()) {
      // Without an id: the newest written letter that has not been opened yet.
      const auto waiting = ctx.db.one(
          "SELECT request_id, question FROM tipcase_requests WHERE moru_id = ? AND status = 'generated' "
          "AND opened = 0 ORDER BY created_at DESC, rowid DESC LIMIT 1",
          {*id});
      if (!waiting) return ok(QJsonObject{{QStringLiteral("pending"), QJsonValue()}});
      return ok(QJsonObject{
          {QStringLiteral("pending"), QJsonObject{{QStringLiteral("request_id"), waiting->text(0)},
                                                  {QStringLiteral("question"), waiting->text(1)}}}});
    }
    const auto row = requestOf(ctx.db, *id, requestId);
    if (!row) return refuseWith(u("找不到这封笺匣"), QStringLiteral("not_found"));
    if (row->text(2) == QLatin1String("asking"))
      return ok(QJsonObject{{QStringLiteral("questions"), arrayOf(row->text(3))}});
    if (row->text(2) == QLatin1String("ready"))
      ctx.db.exec("UPDATE tipcase_requests SET status = 'generating' WHERE request_id = ?", {requestId});
    return ok();
  });

  router.post("/life_system/tipcase/ask_status", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    // A letter asked without clarifying questions is written after as many status polls as the
    // script's detail polls (the desktop home waits on this call, not on the detail).
    if (const auto writing = ctx.db.one(
            "SELECT request_id, question, answers, polls_left FROM tipcase_requests WHERE moru_id = ? AND "
            "status = 'generating' AND questions = '[]' ORDER BY created_at DESC, rowid DESC LIMIT 1",
            {*id})) {
      const qint64 left = writing->integer(3) - 1;
      ctx.db.exec("UPDATE tipcase_requests SET polls_left = ? WHERE request_id = ?",
                  {left, writing->text(0)});
      if (left <= 0) writeTipcaseLetter(ctx, writing->text(0), writing->text(1), writing->text(2));
    }
    const auto row = ctx.db.one(
        "SELECT request_id, status, question FROM tipcase_requests WHERE moru_id = ? AND status IN "
        "('asking', 'ready', 'generating') ORDER BY created_at DESC, rowid DESC LIMIT 1",
        {*id});
    QJsonObject data{{QStringLiteral("pending"), QJsonValue()}};
    if (row)
      data.insert(QStringLiteral("pending"), QJsonObject{{QStringLiteral("request_id"), row->text(0)},
                                                         {QStringLiteral("status"), row->text(1)},
                                                         {QStringLiteral("question"), row->text(2)}});
    if (const auto latest = ctx.db.one(
            "SELECT request_id, question FROM tipcase_requests WHERE moru_id = ? AND status = 'generated' "
            "ORDER BY created_at DESC, rowid DESC LIMIT 1",
            {*id}))
      data.insert(QStringLiteral("latest_generated"),
                  QJsonObject{{QStringLiteral("request_id"), latest->text(0)},
                              {QStringLiteral("question"), latest->text(1)}});
    return ok(data);
  });

  router.post("/life_system/tipcase/detail", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString requestId = r.text("request_id");
    auto row = requestOf(ctx.db, *id, requestId);
    if (!row) return refuseWith(u("找不到这封笺匣"), QStringLiteral("not_found"));
    const QString status = row->text(2);
    // The poll that finds the letter just written does not count as reading it.
    const bool wasWritten = status == QLatin1String("generated");
    if (status == QLatin1String("ready") || status == QLatin1String("generating")) {
      const qint64 left = row->integer(5) - 1;
      ctx.db.exec("UPDATE tipcase_requests SET polls_left = ? WHERE request_id = ?", {left, requestId});
      if (left <= 0) writeTipcaseLetter(ctx, requestId, row->text(1), row->text(4));
      row = requestOf(ctx.db, *id, requestId);
    }
    if (row->text(2) != QLatin1String("generated"))
      return ok(
          QJsonObject{{QStringLiteral("request_id"), requestId}, {QStringLiteral("status"), row->text(2)}});
    if (wasWritten) ctx.db.exec("UPDATE tipcase_requests SET opened = 1 WHERE request_id = ?", {requestId});
    QJsonArray followups;
    for (const Row& f :
         ctx.db.query("SELECT followup_id, request_id, stage, prompt, status, answered_option, "
                      "response FROM tipcase_followups WHERE request_id = ? ORDER BY followup_id",
                      {requestId}))
      followups.append(followupOf(f));
    return ok(QJsonObject{
        {QStringLiteral("request_id"), requestId},
        {QStringLiteral("status"), QStringLiteral("generated")},
        {QStringLiteral("title"), row->text(7)},
        {QStringLiteral("question"), row->text(1)},
        {QStringLiteral("answer"), row->text(8).section(QLatin1Char('\n'), 2, 2)},
        {QStringLiteral("problem"), row->text(8)},
        {QStringLiteral("deconstruct"), row->text(9)},
        {QStringLiteral("solve"), row->text(10)},
        {QStringLiteral("is_liked"), row->integer(11) != 0},
        {QStringLiteral("followups"), followups},
        {QStringLiteral("brief"), QJsonObject{{QStringLiteral("quote"), u("慢一点没关系，方向对就好。")}}},
        {QStringLiteral("created_at"), row->text(13)},
    });
  });

  router.post("/life_system/tipcase/list", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString status = r.text("status");
    const std::string sql = std::string("SELECT ") + kRequestColumns +
                            " FROM tipcase_requests WHERE moru_id = ? AND status != 'asking' AND opened = ? "
                            "ORDER BY created_at DESC, rowid DESC";
    QJsonArray records;
    for (const Row& row : ctx.db.query(sql.c_str(), {*id, status == QLatin1String("completed") ? 1 : 0}))
      records.append(listItemOf(row));
    return ok(QJsonObject{{QStringLiteral("records"), records}});
  });

  router.post("/life_system/tipcase/toggle_like", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto row = requestOf(ctx.db, *id, r.text("request_id"));
    if (!row) return refuseWith(u("找不到这封笺匣"), QStringLiteral("not_found"));
    const bool liked = r.fields.value(QStringLiteral("is_liked")).toBool();
    ctx.db.exec("UPDATE tipcase_requests SET is_liked = ? WHERE request_id = ?",
                {liked ? 1 : 0, row->text(0)});
    return ok(QJsonObject{{QStringLiteral("is_liked"), liked}});
  });

  router.post("/life_system/tipcase/followup/respond", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString requestId = r.text("request_id");
    if (requestId.isEmpty()) return refuseWith(u("缺少笺匣编号"), QStringLiteral("missing_param"));
    if (!requestOf(ctx.db, *id, requestId))
      return refuseWith(u("找不到这封笺匣"), QStringLiteral("not_found"));
    const QString option = r.text("option").trimmed();
    if (option.isEmpty()) return refuseWith(u("选项不对"), QStringLiteral("invalid_option"));
    QString stage = r.text("stage").trimmed();
    if (stage.isEmpty()) stage = QStringLiteral("immediate");
    const auto f =
        ctx.db.one("SELECT followup_id, status FROM tipcase_followups WHERE request_id = ? AND stage = ?",
                   {requestId, stage});
    if (!f) return refuseWith(u("这一阶段没有回填"), QStringLiteral("not_found"));
    if (f->text(1) != QLatin1String("sent"))
      return refuseWith(u("已经回答过了"), QStringLiteral("already_answered"));
    ctx.db.exec(
        "UPDATE tipcase_followups SET status = 'answered', answered_option = ?, response = ?, note = ? "
        "WHERE followup_id = ?",
        {option, r.text("response"), r.text("note"), f->integer(0)});
    return ok(QJsonObject{{QStringLiteral("followup_id"), QString::number(f->integer(0))},
                          {QStringLiteral("diary_id"), QString()}});
  });

  router.post("/submit_diary_feedback", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString content = r.text("content").trimmed();
    if (content.isEmpty()) return refuse(u("反馈内容不能为空"));
    ctx.db.exec(
        "INSERT INTO diary_feedback (moru_id, content, feedback_type, created_at) VALUES (?, ?, ?, ?)",
        {*id, content, r.text("feedback_type"), ctx.nowText()});
    return ok();
  });
}

}  // namespace halvo::standin
