// Review, growth and context: the user's life-system status, the writing counts,
// the period review with its history and the stage advice, the daily quote and the profile's
// keywords; and context analyses of pasted links or texts with a conversation about each and
// settling them into the knowledge base; the desktop's day metrics (context hub), the newest
// value of each metric a day. The state lives in memory for as long as the stand-in
// runs (requests are handled one at a time); a new review is written by guidance/generate.
#include "endpoints.h"

#include <QJsonArray>

#include <map>
#include <memory>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

struct Context {
  QString id;
  QString url;
  QString platform;
  QString title;
  QString summary;
  QStringList points;
  QJsonArray messages;
  bool sedimented = false;
  QString createdAt;
};

struct Metric {
  QString name;
  QString unit;
  QString valueType;
  QString direction;
  QString category;
  qint64 value = 0;
};

struct UserState {
  int reviews = 0;  // reviews written so far; the first one exists from the start
  QJsonArray history;
  std::vector<Context> contexts;
  // Day (yyyy-MM-dd) -> metric key -> its newest value.
  std::map<QString, std::map<QString, Metric>> metrics;
};

struct State {
  std::map<qint64, UserState> users;
  int nextContext = 1;
};

QJsonObject reviewOf(int n, const QString& date) {
  return QJsonObject{
      {QStringLiteral("period"), u("本月 · 第 ") + QString::number(n) + u(" 封")},
      {QStringLiteral("letter"),
       u("这个月你写下了不少琐碎的小事：早起的那杯咖啡、没赶上的末班车、和朋友的一通长电话。"
         "它们看起来不起眼，却一点点拼出了你在意的东西。")},
      {QStringLiteral("highlights"),
       QJsonArray{u("连续七天都留下了记录"), u("第一次把读书笔记写成了完整的一篇")}},
      {QStringLiteral("patterns"), QJsonArray{u("周三前后情绪容易低落"), u("熬夜之后第二天的记录都很短")}},
      {QStringLiteral("insights"), u("你在写别人时更放松，写自己时更克制。")},
      {QStringLiteral("suggestions"), QJsonArray{u("睡前留五分钟，只写一句今天的好事"), QString()}},
      {QStringLiteral("next_focus"), u("把作息稳定下来，再谈效率。")},
      {QStringLiteral("outlook"), u("下个月，试着多写一写自己。")},
      {QStringLiteral("diary_count"), 12 + n},
      {QStringLiteral("created_at"), date},
  };
}

// What the user has written: entries, the days with an entry, the characters of all entries and
// this month's entries.
struct Writing {
  qint64 diaries = 0;
  qint64 days = 0;
  qint64 characters = 0;
  qint64 thisMonth = 0;
};

Writing writingOf(ServiceContext& ctx, qint64 id) {
  Writing w;
  const auto row = ctx.db.one(
      "SELECT COUNT(*), COUNT(DISTINCT substr(created_at, 1, 10)), COALESCE(SUM(length(content)), 0), "
      "COALESCE(SUM(substr(created_at, 1, 7) = ?), 0) FROM diary_entries WHERE moru_id = ?",
      {ctx.today().left(7), id});
  if (row) w = Writing{row->integer(0), row->integer(1), row->integer(2), row->integer(3)};
  return w;
}

QString platformOf(const QString& url, const QString& given) {
  if (!given.isEmpty()) return given;
  const QString t = url.toLower();
  if (t.contains(QLatin1String("xiaohongshu")) || t.contains(QLatin1String("xhslink"))) return u("小红书");
  if (t.contains(QLatin1String("bilibili")) || t.contains(QLatin1String("b23.tv"))) return u("B站");
  if (t.contains(QLatin1String("mp.weixin.qq.com"))) return u("公众号");
  return u("网页");
}

QJsonObject contextJson(const Context& c, bool withMessages) {
  QJsonArray points;
  for (const QString& p : c.points) points.append(p);
  QJsonObject o{{QStringLiteral("context_id"), c.id},
                {QStringLiteral("title"), c.title},
                {QStringLiteral("platform_name"), c.platform},
                {QStringLiteral("url"), c.url},
                {QStringLiteral("sedimented"), c.sedimented},
                {QStringLiteral("created_at"), c.createdAt},
                {QStringLiteral("organized"), QJsonObject{{QStringLiteral("topic"), c.title},
                                                          {QStringLiteral("summary"), c.summary},
                                                          {QStringLiteral("key_points"), points}}}};
  if (withMessages) o.insert(QStringLiteral("messages"), c.messages);
  return o;
}

}  // namespace

void addReflectionEndpoints(Router& router, ServiceContext& ctx) {
  auto state = std::make_shared<State>();
  // The user's state, with the first review written on first use.
  auto userOf = [state, &ctx](qint64 id) -> UserState& {
    UserState& s = state->users[id];
    if (s.reviews == 0) {
      s.reviews = 1;
      s.history.append(reviewOf(1, ctx.nowText()));
    }
    return s;
  };

  router.get("/life_system/status", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    return ok(QJsonObject{{QStringLiteral("current_stage_name"), u("显影期")},
                          {QStringLiteral("current_stage_desc"), u("记录开始成形，你的节奏正在被看见。")},
                          {QStringLiteral("available_points"), 120},
                          {QStringLiteral("total_diaries"), writingOf(ctx, *id).diaries}});
  });

  // The user's own writing, counted from the diary: a new account reads zeros.
  router.get("/life_system/review_stats", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const Writing w = writingOf(ctx, *id);
    return ok(QJsonObject{{QStringLiteral("total_diaries"), w.diaries},
                          {QStringLiteral("total_days"), w.days},
                          {QStringLiteral("total_words"), w.characters},
                          {QStringLiteral("month_count"), w.thisMonth}});
  });

  router.post("/life_system/summary", [&ctx, userOf](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const UserState& s = userOf(*id);
    return ok(s.history.last().toObject());
  });

  router.get("/life_system/summary_history", [&ctx, userOf](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const UserState& s = userOf(*id);
    QJsonArray newestFirst;
    for (qsizetype i = s.history.size() - 1; i >= 0; --i) {
      QJsonObject e = s.history.at(i).toObject();
      newestFirst.append(QJsonObject{{QStringLiteral("title"), e.value(QStringLiteral("period"))},
                                     {QStringLiteral("summary"), e.value(QStringLiteral("letter"))},
                                     {QStringLiteral("created_at"), e.value(QStringLiteral("created_at"))}});
    }
    return ok(QJsonObject{{QStringLiteral("list"), newestFirst}});
  });

  router.post("/life_system/guidance/generate", [&ctx, userOf](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    UserState& s = userOf(*id);
    s.reviews += 1;
    s.history.append(reviewOf(s.reviews, ctx.nowText()));
    return ok(
        QJsonObject{{QStringLiteral("period"), s.history.last().toObject().value(QStringLiteral("period"))}});
  });

  router.get("/life_system/advice", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    return ok(QJsonObject{
        {QStringLiteral("advice"), u("这个阶段先求稳：每天固定一个时间写两句，比偶尔写一大篇更有用。")}});
  });

  router.post("/life_system/daily_quote", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    return ok(QJsonObject{{QStringLiteral("quote"), u("慢慢来，比较快。")}});
  });

  router.get("/life_system/profile", [&ctx](const Request& r) {
    if (!users::ofRequest(ctx.db, r)) return unknownUser();
    return okTop(QJsonObject{
        {QStringLiteral("profile"),
         QJsonObject{{QStringLiteral("keywords"), QJsonArray{u("早起"), u("读书"), u(" 跑步 "), u("读书"),
                                                             QString(), u("家人"), u("复盘")}}}}});
  });

  router.post("/context/parse", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString url = r.text("url").trimmed();
    if (url.isEmpty()) return refuse(u("请提供链接或内容"));
    Context c;
    c.id = QStringLiteral("ctx") + QString::number(state->nextContext++);
    c.url = url;
    c.platform = platformOf(url, r.text("platform"));
    c.title = u("关于「") + url.left(16) + u("」的分析");
    c.summary = u("这段内容在讲一个人如何在忙乱的日常里找回自己的节奏，语气轻松，但底下有真实的疲惫。");
    c.points = {u("先承认累，再谈调整"), u("把大目标拆成每天能做完的小事"), u("给自己留一段不被打扰的时间")};
    c.createdAt = ctx.nowText();
    state->users[*id].contexts.push_back(c);
    return ok(QJsonObject{{QStringLiteral("context_id"), c.id}});
  });

  router.post("/context/list", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    QJsonArray items;
    const auto& list = state->users[*id].contexts;
    for (auto it = list.rbegin(); it != list.rend() && items.size() < 20; ++it)
      items.append(contextJson(*it, false));
    return ok(QJsonObject{{QStringLiteral("items"), items}});
  });

  auto contextOf = [state](qint64 user, const QString& contextId) -> Context* {
    for (Context& c : state->users[user].contexts)
      if (c.id == contextId) return &c;
    return nullptr;
  };

  // POST /context/hub/metric/add: one of the day's desktop metrics; a later value of the same
  // metric on the same day replaces the earlier one (the desktop sends the day's figures again
  // as they grow).
  router.post("/context/hub/metric/add", [&ctx, state](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString key = r.text("metric_key").trimmed();
    const QString name = r.text("metric_name").trimmed();
    const std::optional<qint64> value = r.integer("value");
    if (key.isEmpty() || name.isEmpty()) return refuse(u("缺少指标名称"));
    if (!value) return refuse(u("指标的值必须是整数"));
    const QString direction = r.text("direction");
    if (direction != QLatin1String("up") && direction != QLatin1String("down") &&
        direction != QLatin1String("neutral"))
      return refuse(u("指标方向只能是 up、down 或 neutral"));
    const QString day = ctx.nowText().left(10);
    Metric& m = state->users[*id].metrics[day][key];
    m = Metric{name, r.text("unit"), r.text("value_type"), direction, r.text("category"), *value};
    return ok(QJsonObject{{QStringLiteral("metric_key"), key},
                          {QStringLiteral("value"), *value},
                          {QStringLiteral("date"), day}});
  });

  router.post("/context/detail", [&ctx, contextOf](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const Context* c = contextOf(*id, r.text("context_id"));
    if (!c) return refuse(u("找不到这条分析"));
    return ok(contextJson(*c, true));
  });

  router.post("/context/chat", [&ctx, contextOf](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    Context* c = contextOf(*id, r.text("context_id"));
    if (!c) return refuse(u("找不到这条分析"));
    const QString question = r.text("question").trimmed();
    if (question.isEmpty()) return refuse(u("问题不能为空"));
    const QString answer = u("关于「") + question.left(20) +
                           u("」：文中的意思是先照顾好自己的状态，再安排事情。") + u("你可以从「") +
                           c->points.value(0) + u("」开始试试。");
    c->messages.append(
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), question}});
    c->messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                   {QStringLiteral("content"), answer}});
    return ok(QJsonObject{{QStringLiteral("answer"), answer}});
  });

  router.post("/context/sediment", [&ctx, contextOf](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    Context* c = contextOf(*id, r.text("context_id"));
    if (!c) return refuse(u("找不到这条分析"));
    c->sedimented = true;
    return ok(QJsonObject{{QStringLiteral("sedimented"), true}});
  });
}

}  // namespace halvo::standin
