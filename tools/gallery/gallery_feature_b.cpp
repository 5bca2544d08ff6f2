// The points centre and rules, the points mall, the system activity, the harbour and volunteer
// forms, the answer book, the floating-ball guide and the emoji activity, poster and knowledge
// pages. The pages start with nobody signed in; each entry then sets its state.
#include <QJsonDocument>

#include "design/paper_field.h"
#include "features/feature/activity/system_activity_page.h"
#include "features/feature/answer_book/answer_book_page.h"
#include "features/feature/ball_guide/ball_guide_page.h"
#include "features/feature/harbour/letter_form_pages.h"
#include "features/feature/info/info_pages.h"
#include "features/feature/mall/mall_page.h"
#include "features/feature/points/points_pages.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::feature;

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

void history(PointsPageState* s) {
  s->loading = false;
  s->balance = u("128");
  s->records = pointRecordsOf(obj(R"({"data":{"records":[
    {"title":"写下一条手记","change":5,"created_at":"2025-04-02 21:14:09"},
    {"title":"兑换「木质书签」","change":-50,"created_at":"2025-04-01 10:02:45"},
    {"title":"一个很长很长很长很长很长很长很长很长很长很长很长很长的积分说明","change":2.5,"created_at":"2025-03-30"},
    {"change_type":"daily_login","change":0,"created_at":"2025-03-29 08:00:00"}]}})"));
}

void products(MallPageState* s) {
  s->loading = false;
  s->balance = 128;
  s->products = {obj(R"({"id":1,"name":"禾沃贴纸一套","emoji":"🎟️","points":20})"),
                 obj(R"({"id":2,"name":"木质书签","emoji":"🔖","points":50})"),
                 obj(R"({"id":3,"title":"一个名字很长很长很长的栗小沐钥匙扣","emoji":"🔑","points":80})"),
                 obj(R"({"id":4,"points":120})"),
                 obj(R"({"id":5,"name":"手账本","emoji":"📒","points":200})")};
}

void activity(SystemActivityPageState* s, bool applied) {
  s->loading = false;
  s->title = u("春日手记挑战");
  s->description =
      u("四月里每周写下三条手记，记录身边的变化。坚持到月底的同学可以领取纪念书签，优秀手记会在社区里展示（匿"
        "名）。");
  s->status = u("报名中");
  s->applied = applied;
}

}  // namespace

QList<Entry> entriesFeatureB() {
  QList<Entry> list;
  list << pageEntry<PointsPage>(QStringLiteral("points_page-loading"),
                                [](PointsPage* p) { p->state()->loading = true; });
  list << pageEntry<PointsPage>(QStringLiteral("points_page-history"),
                                [](PointsPage* p) { history(p->state()); });
  list << pageEntry<PointsPage>(QStringLiteral("points_page-empty"),
                                [](PointsPage* p) { p->state()->loading = false; });
  list << pageEntry<RulesPage>(QStringLiteral("rules_page"), {});
  list << pageEntry<MallPage>(QStringLiteral("mall_page-products"),
                              [](MallPage* p) { products(p->state()); });
  list << pageEntry<MallPage>(QStringLiteral("mall_page-empty"),
                              [](MallPage* p) { p->state()->loading = false; });
  list << pageEntry<MallPage>(QStringLiteral("mall_page-exchanging"), [](MallPage* p) {
    products(p->state());
    p->state()->exchanging = true;
  });
  list << pageEntry<SystemActivityPage>(QStringLiteral("system_activity-form"), [](SystemActivityPage* p) {
    activity(p->state(), false);
    p->state()->nameInput->setText(u("小禾"));
  });
  list << pageEntry<SystemActivityPage>(QStringLiteral("system_activity-busy"), [](SystemActivityPage* p) {
    activity(p->state(), false);
    p->state()->busy = true;
  });
  list << pageEntry<SystemActivityPage>(QStringLiteral("system_activity-applied"),
                                        [](SystemActivityPage* p) { activity(p->state(), true); });
  list << pageEntry<SystemActivityPage>(QStringLiteral("system_activity-none"),
                                        [](SystemActivityPage* p) { p->state()->loading = false; });
  list << pageEntry<HarborPage>(
      QStringLiteral("harbor_page"),
      [](HarborPage* p) {
        p->state()->select(u("数据与隐私"));
        p->state()->textInput->setText(u("想确认一下：我删除的手记会不会在服务器上留底？"));
      },
      QSize(480, 1000));
  list << pageEntry<HarborPage>(
      QStringLiteral("harbor_page-busy"), [](HarborPage* p) { p->state()->busy = true; }, QSize(480, 1000));
  list << pageEntry<VolunteerPage>(QStringLiteral("volunteer_page"), {});
  list << pageEntry<AnswerBookPage>(QStringLiteral("answer_book-asking"), {});
  // The same answer every run, so the picture can be compared with its reference.
  list << Entry{QStringLiteral("answer_book-answered"), QSize(480, 1000),
                [] { return new AnswerBookPage(nullptr, [] { return 3; }); },
                [](QWidget* view) {
                  auto* p = static_cast<AnswerBookPage*>(view);
                  p->state()->question->setText(u("要不要换一份离家近一点的工作？"));
                  p->state()->reveal();
                }};
  list << Entry{QStringLiteral("ball_guide"), QSize(480, 1400), [] { return new BallGuidePage; }, {}};
  list << pageEntry<EmojiActivityPage>(QStringLiteral("emoji_activity"), {}, QSize(480, 1000));
  list << pageEntry<PosterPage>(QStringLiteral("poster_page"), {});
  list << pageEntry<KnowledgePage>(QStringLiteral("knowledge_page"), {}, QSize(480, 1100));
  return list;
}

}  // namespace halvo::gallery
