// The reflection pages and the mobile home in their states: review (loading, full, empty,
// writing), growth (board, failure), context parse (history, parsing) and detail (conversation,
// waiting for an answer), story, tag guide, ask-AI, the home page (signed in, signed out, asking)
// and the main shell. The pages start with nobody signed in; each entry then sets its state.
#include <QJsonDocument>

#include "design/paper_field.h"
#include "features/home/home_page.h"
#include "features/reflection/context_pages.h"
#include "features/reflection/growth_page.h"
#include "features/reflection/review_page.h"
#include "features/reflection/story_page.h"
#include "features/reflection/tag_guide_page.h"
#include "gallery_views.h"
#include "routes/main_shell_page.h"

namespace halvo::gallery {

using namespace halvo::reflection;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

template <class Page>
Entry pageEntry(const QString& name, std::function<void(Page*)> setUp, QSize size = QSize(480, 900)) {
  return Entry{name, size, [] { return new Page; },
               [setUp](QWidget* view) {
                 auto* page = static_cast<Page*>(view);
                 if (setUp) setUp(page);
                 page->refresh();
               }};
}

void fullReview(ReviewState* s) {
  s->loading = false;
  s->stats =
      ReviewState::statsOf(obj(R"({"total_diaries":18,"total_days":11,"total_words":5240,"month_count":6})"));
  s->report = ReviewState::reportOf(obj(R"({"data":{"period":"本月 · 第 2 封",
    "letter":"这个月你写下了不少琐碎的小事：早起的那杯咖啡、没赶上的末班车、和朋友的一通长电话。它们看起来不起眼，却一点点拼出了你在意的东西。",
    "highlights":["连续七天都留下了记录","第一次把读书笔记写成了完整的一篇"],"patterns":["周三前后情绪容易低落"],
    "insights":"你在写别人时更放松，写自己时更克制。","suggestions":["睡前留五分钟，只写一句今天的好事"],
    "next_focus":"把作息稳定下来，再谈效率。","outlook":"下个月，试着多写一写自己。","diary_count":14}})"));
  s->reportLoaded = true;
  s->advice = u("这个阶段先求稳：每天固定一个时间写两句，比偶尔写一大篇更有用。");
  s->history = ReviewState::historyOf(obj(R"({"data":{"list":[
    {"title":"本月 · 第 2 封","summary":"这个月你写下了不少琐碎的小事：早起的那杯咖啡、没赶上的末班车、和朋友的一通长电话。","created_at":"2025-03-31 21:10:05"},
    {"title":"二月","summary":"","created_at":"2025-02-28"}]}})"));
}

void board(GrowthState* s) {
  s->loading = false;
  s->stageName = u("显影期");
  s->stageDesc = u("记录开始成形，你的节奏正在被看见。");
  s->points = 120;
  s->overall = 57;
  s->totalDiaries = 18;
  s->totalDays = 11;
  s->totalWords = 5240;
  s->monthCount = 6;
  s->dims = {Dim::fromJson(obj(R"({"name":"成长","progress":0.62,"diary_count":7})")),
             Dim::fromJson(obj(R"({"name":"健康","progress":1.35,"cycle":1,"diary_count":5})")),
             Dim::fromJson(obj(R"({"name":"关系","progress":0.3,"diary_count":3})")),
             Dim::fromJson(obj(R"({"name":"事业","progress_percent":8,"diary_count":3})"))};
  s->quote = u("慢慢来，比较快。");
  s->advice = u("这个阶段先求稳：每天固定一个时间写两句，比偶尔写一大篇更有用。");
  s->keywords = {u("早起"), u("读书"), u("跑步"), u("家人"), u("复盘"), u("成长"), u("咖啡"), u("末班车")};
}

void contextHistory(ContextParseState* s) {
  s->loadingHistory = false;
  s->history = ContextParseState::historyOf(obj(R"({"data":{"items":[
    {"context_id":"c2","title":"关于「如何在忙乱的日常里找回节奏」的分析","platform_name":"小红书","created_at":"2025-03-14 10:00:00"},
    {"context_id":"c1","title":"一个很长很长很长很长很长很长很长很长很长很长很长的标题会被截断","platform_name":"B站","created_at":"2025-03-12"},
    {"context_id":"c0","topic":"没有日期的分析"}]}})"));
}

void conversation(ContextDetailState* s) {
  s->loading = false;
  s->title = u("关于「如何在忙乱的日常里找回节奏」的分析");
  s->platform = u("小红书");
  s->summary = u("这段内容在讲一个人如何在忙乱的日常里找回自己的节奏，语气轻松，但底下有真实的疲惫。");
  s->keyPoints = {u("先承认累，再谈调整"), u("把大目标拆成每天能做完的小事")};
  s->messages = {{QStringLiteral("assistant"), ContextDetailState::greeting(s->title, s->keyPoints)},
                 {QStringLiteral("user"), u("第一步具体怎么做？")},
                 {QStringLiteral("assistant"), u("先挑一件今天一定能做完的小事，做完就在手记里记一笔。")}};
}

// The home's poem follows the date; its pictures keep one.
void keepPoem(home::HomePageState* s) {
  s->poemFirst = u("柴米油盐");
  s->poemSecond = u("自有诗意");
}

void homeData(home::HomePage* page) {
  home::HomePageState* s = page->state();
  keepPoem(s);
  s->loading = false;
  s->loggedOut = false;
  s->recent = {home::VelinRecent::of(obj(R"({"request_id":"r1","title":"我要怎么给这本书写一个作者简介？",
      "message":"先写三行，只写最想让人记住的那件事。再找一个人看，只问一句“看得懂吗”。","topic_category":"work","created_at":"2025-03-14"})")),
               home::VelinRecent::of(
                   obj(R"({"request_id":"r2","title":"最近总是睡不好","topic_category":"health"})"))};
  s->velinCount = 5;
  s->sealLetters = {u("W"), u("H"), u("F")};
  s->growthPercent = 250;
  s->tubes = design::buildTubes(design::kit::fallbackAccent, 250);
  s->lap = 3;
  s->totalDiaries = 18;
  s->todos = {{u("给作者简介写三行")}, {u("晚上九点前改完第一版，再发给朋友看看有没有哪里读不懂的地方")}};
  s->todoCount = 4;
}

}  // namespace

QList<Entry> entriesReflection() {
  QList<Entry> list;
  list << pageEntry<ReviewPage>(QStringLiteral("review_page-loading"),
                                [](ReviewPage* p) { p->state()->loading = true; });
  list << pageEntry<ReviewPage>(
      QStringLiteral("review_page-full"), [](ReviewPage* p) { fullReview(p->state()); }, QSize(480, 1900));
  list << pageEntry<ReviewPage>(QStringLiteral("review_page-empty"), [](ReviewPage* p) {
    p->state()->loading = false;
    p->state()->reportLoaded = true;
  });
  list << pageEntry<ReviewPage>(QStringLiteral("review_page-writing"), [](ReviewPage* p) {
    fullReview(p->state());
    p->state()->generating = true;
  });
  list << pageEntry<GrowthPage>(
      QStringLiteral("growth_page-board"), [](GrowthPage* p) { board(p->state()); }, QSize(480, 1500));
  list << pageEntry<GrowthPage>(QStringLiteral("growth_page-empty"),
                                [](GrowthPage* p) { p->state()->loading = false; });
  list << pageEntry<GrowthPage>(QStringLiteral("growth_page-failed"), [](GrowthPage* p) {
    p->state()->loading = false;
    p->state()->failed = true;
    p->state()->errorText = u("成长数据加载失败，请稍后重试");
  });
  list << pageEntry<ContextParsePage>(QStringLiteral("context_parse-history"), [](ContextParsePage* p) {
    contextHistory(p->state());
    p->state()->input->setText(u("https://www.xiaohongshu.com/explore/abc"));
  });
  list << pageEntry<ContextParsePage>(QStringLiteral("context_parse-empty"),
                                      [](ContextParsePage* p) { p->state()->loadingHistory = false; });
  list << pageEntry<ContextParsePage>(QStringLiteral("context_parse-parsing"), [](ContextParsePage* p) {
    p->state()->parsing = true;
    p->state()->input->setText(u("一段随手粘贴的文字，讲的是怎么安排周末"));
  });
  list << Entry{QStringLiteral("context_detail-conversation"), QSize(480, 900),
                [] { return new ContextDetailPage(QStringLiteral("c1")); },
                [](QWidget* v) {
                  auto* p = static_cast<ContextDetailPage*>(v);
                  conversation(p->state());
                  p->refresh();
                }};
  list << Entry{QStringLiteral("context_detail-sending"), QSize(480, 900),
                [] { return new ContextDetailPage(QStringLiteral("c1")); },
                [](QWidget* v) {
                  auto* p = static_cast<ContextDetailPage*>(v);
                  conversation(p->state());
                  p->state()->sedimented = true;
                  p->state()->sending = true;
                  p->refresh();
                }};
  list << pageEntry<StoryPage>(QStringLiteral("story_page-open"),
                               [](StoryPage* p) { p->toggle(QStringLiteral("rhythm")); });
  list << pageEntry<TagGuidePage>(QStringLiteral("tag_guide-page"), {}, QSize(480, 1100));
  list << Entry{QStringLiteral("ask_ai-page"), QSize(480, 700), [] { return buildAskAiPage(); }, {}};
  list << pageEntry<home::HomePage>(
      QStringLiteral("home_page-letters"), [](home::HomePage* p) { homeData(p); }, QSize(480, 1900));
  list << pageEntry<home::HomePage>(
      QStringLiteral("home_page-signed_out"),
      [](home::HomePage* p) {
        keepPoem(p->state());
        p->state()->loading = false;
        p->state()->loggedOut = true;
      },
      QSize(480, 1500));
  list << pageEntry<home::HomePage>(
      QStringLiteral("home_page-asking"),
      [](home::HomePage* p) {
        homeData(p);
        p->state()->askMode = 0;
        p->state()->pendingHint = u("有一封在路上 · 正在写");
      },
      QSize(480, 1900));
  list << Entry{QStringLiteral("main_shell-home"), QSize(420, 860), [] { return new MainShellPage(0); },
                [](QWidget* v) {
                  auto* shell = static_cast<MainShellPage*>(v);
                  auto* home = static_cast<home::HomePage*>(shell->page(0));
                  homeData(home);
                  home->refresh();
                }};
  return list;
}

}  // namespace halvo::gallery
