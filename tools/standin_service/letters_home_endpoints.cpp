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

// The seven dimensions in the order the rings draw them.
constexpr const char* kDimensions[] = {"self_cognition", "emotion", "relationship", "career",
                                       "health",         "growth",  "meaning"};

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
    const QString message = row ? row->text(1).section(QLatin1Char('\n'), 2, 2) : QString();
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
    QJsonArray dimensions;
    double sum = 0;
    for (const char* key : kDimensions) {
      const double progress = std::min(1.0, letters.value(QString::fromLatin1(key)) * 0.2);
      sum += progress;
      dimensions.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(key)},
                                    {QStringLiteral("progress"), progress},
                                    {QStringLiteral("progress_percent"), progress * 100}});
    }
    return ok(QJsonObject{{QStringLiteral("dimensions"), dimensions},
                          {QStringLiteral("overall"), sum / std::size(kDimensions) * 100},
                          {QStringLiteral("hub_progress"),
                           QJsonObject{{QStringLiteral("round_label"),
                                        u("第 ") + QString::number(1 + total / 10) + u(" 圈")}}}});
  });
}

}  // namespace halvo::standin
