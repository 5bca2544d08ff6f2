// The desktop letters home's calls: a letter written unasked ("trigger") and the growth rings'
// progress over the seven life dimensions. What a trigger answers is chosen through the admin
// path: a letter at once (the default), a request that wants to ask first, or a signal that the
// moment has not come yet.
#include "endpoints.h"
#include "passwords.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <iterator>
#include <memory>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

struct TriggerScript {
  QString outcome = QStringLiteral("letter");  // "letter", "ask_first" or "wait"
  QString signal;
};

// The seven dimensions in the order the rings draw them, with the names the growth board shows.
struct Dimension {
  const char* key;
  const char* name;
};
constexpr Dimension kDimensions[] = {{"self_cognition", "自我认知"}, {"emotion", "情绪心情"},
                                     {"relationship", "关系家庭"},   {"career", "职业发展"},
                                     {"health", "身心健康"},         {"growth", "成长思考"},
                                     {"meaning", "人生意义"}};

}  // namespace

void addLettersHomeEndpoints(Router& router, ServiceContext& ctx) {
  auto script = std::make_shared<TriggerScript>();

  router.post(std::string(kAdminPrefix) + "/letters_home/script", [script](const Request& r) {
    const QString outcome = r.text("trigger");
    if (outcome == QLatin1String("letter") || outcome == QLatin1String("ask_first") ||
        outcome == QLatin1String("wait"))
      script->outcome = outcome;
    if (r.fields.contains(QStringLiteral("signal"))) script->signal = r.text("signal");
    return ok(QJsonObject{{QStringLiteral("trigger"), script->outcome},
                          {QStringLiteral("signal"), script->signal}});
  });

  router.post("/life_system/tipcase/trigger", [&ctx, script](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    if (script->outcome == QLatin1String("wait"))
      return ok(
          QJsonObject{{QStringLiteral("records"), QJsonArray()}, {QStringLiteral("signal"), script->signal}});
    const QString question = u("今天在电脑前的节奏");
    const QString requestId = randomHex(8);
    const bool askFirst = script->outcome == QLatin1String("ask_first");
    const QJsonArray questions{QJsonObject{{QStringLiteral("question"), u("今天最让你分神的是什么？")},
                                           {QStringLiteral("purpose"), QString()}}};
    ctx.db.exec(
        "INSERT INTO tipcase_requests (request_id, moru_id, question, status, questions, polls_left, "
        "category, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {requestId, *id, question, askFirst ? QStringLiteral("asking") : QStringLiteral("generating"),
         askFirst ? QString::fromUtf8(QJsonDocument(questions).toJson(QJsonDocument::Compact))
                  : QStringLiteral("[]"),
         1, QStringLiteral("work"), ctx.nowText()});
    if (askFirst)
      return ok(QJsonObject{{QStringLiteral("mode"), QStringLiteral("ask_first")},
                            {QStringLiteral("request_id"), requestId},
                            {QStringLiteral("records"), QJsonArray()}});
    writeTipcaseLetter(ctx, requestId, question, QStringLiteral("[]"));
    const auto row =
        ctx.db.one("SELECT title, problem FROM tipcase_requests WHERE request_id = ?", {requestId});
    const QString message = row ? tipcaseSummaryOf(row->text(1)) : QString();
    return ok(QJsonObject{
        {QStringLiteral("request_id"), requestId},
        {QStringLiteral("records"),
         QJsonArray{QJsonObject{{QStringLiteral("record_id"), requestId},
                                {QStringLiteral("title"), row ? row->text(0) : QString()},
                                {QStringLiteral("message"), message},
                                {QStringLiteral("dimension"), tipcaseDimensionOf(QStringLiteral("work"))},
                                {QStringLiteral("auspicious_time"), QStringLiteral("21:00")}}}}});
  });

  router.get("/life_system/dimensions_progress", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    // Each written letter moves its dimension a fifth of the way round.
    QHash<QString, int> letters;
    int total = 0;
    for (const Row& row : ctx.db.query(
             "SELECT category FROM tipcase_requests WHERE moru_id = ? AND status = 'generated'", {*id})) {
      ++letters[tipcaseDimensionOf(row.text(0))];
      ++total;
    }
    // The diary entries the service filed under each dimension (by their category, as letters).
    QHash<QString, int> diaries;
    int diaryTotal = 0;
    for (const Row& row : ctx.db.query("SELECT ai_category_key, COUNT(*) FROM diary_entries WHERE moru_id = ? "
                                       "GROUP BY ai_category_key",
                                       {*id})) {
      diaries[tipcaseDimensionOf(row.text(0))] += int(row.integer(1));
      diaryTotal += int(row.integer(1));
    }
    // Scales as the pages read them: "progress" and the hub's "total" as a share of one round
    // (0 to 1), "progress_percent" and "overall" in percent.
    QJsonArray dimensions;
    double sum = 0;
    for (const Dimension& d : kDimensions) {
      const QString key = QString::fromLatin1(d.key);
      const double progress = std::min(1.0, letters.value(key) * 0.2);
      sum += progress;
      dimensions.append(QJsonObject{{QStringLiteral("key"), key},
                                    {QStringLiteral("name"), QString::fromUtf8(d.name)},
                                    {QStringLiteral("progress"), progress},
                                    {QStringLiteral("progress_percent"), progress * 100},
                                    {QStringLiteral("cycle"), 0},
                                    {QStringLiteral("diary_count"), diaries.value(key)}});
    }
    const double share = sum / std::size(kDimensions);
    return ok(QJsonObject{{QStringLiteral("dimensions"), dimensions},
                          {QStringLiteral("overall"), share * 100},
                          {QStringLiteral("total_diaries"), diaryTotal},
                          {QStringLiteral("hub_progress"),
                           QJsonObject{{QStringLiteral("total"), share},
                                       {QStringLiteral("round_label"),
                                        u("第 ") + QString::number(1 + total / 10) + u(" 圈")}}}});
  });
}

}  // namespace halvo::standin
