// The drift pages in their states: the square (bottles with "加载更多", the mine tab, loading,
// empty), the bottle page (open bottle with opinions, ended bottle of its author, no opinions,
// missing) and the publish form (empty, filled with categories and six options, busy).
#include <QJsonArray>
#include <QJsonDocument>

#include "core/platform/clock.h"
#include "design/paper_field.h"
#include "features/drift/drift_detail_page.h"
#include "features/drift/drift_home_page.h"
#include "features/drift/drift_publish_page.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::drift;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

const QSize kPage(460, 900);

Clock* galleryClock() {
  static ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
  return &clock;
}

const char* kBottles[] = {
    R"({"bottle_id":"1","title":"年底该不该换工作？","description":"现在的工作稳定但没有成长，新机会薪水高一些，但要搬去另一个城市，家里人有点担心。",
        "category_name":"工作","total_votes":128,"opinion_count":36,"expire_at":"2026-01-07 14:00:00",
        "options":[{"text":"换，趁年轻","vote_count":71},{"text":"不换，先攒经验","vote_count":40},
                   {"text":"先面试看看再说","vote_count":12},{"text":"问问家里人","vote_count":5},{"text":"随缘","vote_count":0}]})",
    R"({"bottle_id":"2","title":"周末一个人去看展，会不会很孤单？","category_name":"生活","source":"ai","total_votes":9,
        "opinion_count":4,"expire_at":"2026-01-05 11:30:00",
        "options":[{"text":"不会，自在","vote_count":7},{"text":"会，找个伴","vote_count":2}]})",
    R"({"bottle_id":"3","title":"要不要和好朋友坦白借钱的事","category_name":"情感","status":"closed","closed_at":"2026-01-02 20:00:00",
        "total_votes":56,"opinion_count":12})",
    R"({"bottle_id":"4","title":"新年 flag 写几个合适","category":"growth","status":"reviewing","author_alias":"晚风"})",
};

DriftHomePage* homePage(const std::function<void(DriftHomePageState*)>& setUp) {
  auto* page = new DriftHomePage;
  page->setClock(galleryClock());
  DriftHomePageState* s = page->state();
  s->loading = false;
  s->categories = {{u("work"), u("工作")},   {u("life"), u("生活")},  {u("emotion"), u("情感")},
                   {u("growth"), u("成长")}, {u("money"), u("消费")}, {u("other"), u("其他")}};
  setUp(s);
  page->refresh();
  return page;
}

DriftDetailPage* detailPage(const char* bottle, const char* opinions, bool owner) {
  auto* page = new DriftDetailPage(u("1"));
  page->setClock(galleryClock());
  DriftDetailPageState* s = page->state();
  s->loading = false;
  if (bottle) s->bottle = DriftBottle::fromJson(obj(bottle));
  s->isOwner = owner;
  if (opinions)
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray(opinions)).array())
      s->opinions << DriftOpinion::fromJson(v.toObject());
  s->hasMore = s->opinions.size() >= 3;
  page->refresh();
  return page;
}

const char* kOpinions = R"([
  {"vote_id":"1","opinion":"我去年换了，压力大但学到很多。年轻的时候多试试，后悔的只会是没去做的事。","option_text":"换，趁年轻","like_count":24,"is_liked":true},
  {"vote_id":"2","opinion":"先把手上的项目做完，带着成绩走，谈薪水也更有底气。","option_text":"不换，先攒经验","author_alias":"山间小路","like_count":9},
  {"vote_id":"3","opinion":"面试本身就是了解自己的机会，不亏。","option_text":"先面试看看再说","like_count":0}])";

DriftPublishPage* publishPage(const std::function<void(DriftPublishPageState*)>& setUp) {
  auto* page = new DriftPublishPage;
  setUp(page->state());
  page->refresh();
  return page;
}

}  // namespace

QList<Entry> entriesDrift() {
  QList<Entry> list;
  list << Entry{QStringLiteral("drift_home-square"),
                kPage,
                [] {
                  return homePage([](DriftHomePageState* s) {
                    for (const char* b : kBottles) s->bottles << DriftBottle::fromJson(obj(b));
                    s->category = u("work");
                    s->sort = u("hot");
                    s->hasMore = true;
                  });
                },
                {}};
  list << Entry{QStringLiteral("drift_home-mine"),
                kPage,
                [] {
                  return homePage([](DriftHomePageState* s) {
                    s->tab = u("mine");
                    s->mineType = u("joined");
                    s->bottles << DriftBottle::fromJson(obj(kBottles[2]));
                    s->hasMore = false;
                  });
                },
                {}};
  list << Entry{QStringLiteral("drift_home-loading"),
                kPage,
                [] { return homePage([](DriftHomePageState* s) { s->loading = true; }); },
                {}};
  list << Entry{QStringLiteral("drift_home-empty"),
                kPage,
                [] { return homePage([](DriftHomePageState* s) { s->categories.clear(); }); },
                {}};
  list << Entry{QStringLiteral("drift_detail-open"),
                kPage,
                [] { return detailPage(kBottles[0], kOpinions, false); },
                {}};
  list << Entry{
      QStringLiteral("drift_detail-closed_owner"),
      kPage,
      [] {
        return detailPage(
            R"({"title":"要不要和好朋友坦白借钱的事","description":"借了三千，说好月底还，现在还不上。",
                          "category_name":"情感","status":"closed","closed_at":"2026-01-02 20:00:00","total_votes":56,
                          "author_moru_id":"10001","options":[{"text":"坦白","vote_count":41,"percent":73.2},
                          {"text":"先凑钱再说","vote_count":15,"percent":26.8}]})",
            "[]", true);
      },
      {}};
  list << Entry{
      QStringLiteral("drift_detail-missing"), kPage, [] { return detailPage(nullptr, nullptr, false); }, {}};
  list << Entry{QStringLiteral("drift_detail-loading"),
                kPage,
                [] {
                  auto* page = new DriftDetailPage(u("1"));
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("drift_publish-empty"),
                kPage,
                [] { return publishPage([](DriftPublishPageState*) {}); },
                {}};
  list << Entry{
      QStringLiteral("drift_publish-filled"),
      kPage,
      [] {
        return publishPage([](DriftPublishPageState* s) {
          s->categories = {{u("work"), u("工作")},   {u("life"), u("生活")},  {u("emotion"), u("情感")},
                           {u("growth"), u("成长")}, {u("money"), u("消费")}, {u("other"), u("其他")}};
          s->category = u("work");
          s->titleController->setText(u("年底该不该换工作？"));
          s->descriptionController->setText(u("现在的工作稳定但没有成长。"));
          const char* texts[] = {"换，趁年轻", "不换，先攒经验", "先面试看看再说", "问问家里人", "", ""};
          while (s->canAddOption()) s->addOption();
          for (int i = 0; i < 6; ++i) s->optionControllers[i]->setText(u(texts[i]));
          s->aiOptions = true;
        });
      },
      {}};
  list << Entry{QStringLiteral("drift_publish-busy"),
                kPage,
                [] {
                  return publishPage([](DriftPublishPageState* s) {
                    s->titleController->setText(u("周末去哪"));
                    s->addOption();
                    s->generating = true;
                    s->submitting = true;
                  });
                },
                {}};
  return list;
}

}  // namespace halvo::gallery
