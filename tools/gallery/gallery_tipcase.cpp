// The advice-letter pages in their states: the letter page (empty, lists with a filter, the
// clarifying questions, a letter being written), the reading page (waiting, brief, full, error),
// the card page, the backdrop and the waiting view.
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/home/home_quick_modules.h"
#include "features/tipcase/tipcase_backdrop.h"
#include "features/tipcase/tipcase_card_page.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "features/tipcase/tipcase_page.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::tipcase;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

QList<TipcasePageBag> sampleLetters(bool completed) {
  const char* items = completed ? R"([
    {"id":"c1","title":"周末要不要回家","message":"先把想见的人列出来，再决定路上的时间值不值。","topic_category":"relationship","status":"done","created_at":"2025-03-02"},
    {"id":"c2","title":"第一份工资怎么花","message":"先留三成，剩下的花得开心一点。","topic_category":"finance","status":"read","created_at":"2025-02-20"}])"
                                : R"([
    {"id":"a1","title":"我要怎么给这本书写一个作者简介？","message":"先写三行，只写最想让人记住的那件事。","topic_category":"work","created_at":"2025-03-14T10:00:00","followup_actionable":true},
    {"id":"a2","title":"最近总是睡不好","message":"","topic_category":"health","created_at":"2025-03-12"},
    {"id":"a3","title":"要不要换个方向","message":"把两条路各走一周试试。","topic_category":"growth","created_at":"2025-03-10"}])";
  QList<TipcasePageBag> out;
  const QJsonArray list = QJsonDocument::fromJson(QByteArray(items)).array();
  for (int i = 0; i < list.size(); ++i) out << bagOf(list[i].toObject(), i);
  return out;
}

TipcasePage* letterPage(const std::function<void(TipcasePageState*)>& setUp) {
  auto* page = new TipcasePage;
  TipcasePageState* s = page->state();
  s->loading = false;
  setUp(s);
  s->rebuildGroups();
  page->refresh();
  return page;
}

TipcaseDetailPage* readingPage(const char* data,
                               const std::function<void(TipcaseDetailPageState*)>& setUp = {}) {
  auto* page = new TipcaseDetailPage(u("r1"), QString(), u("开信人"));
  TipcaseDetailPageState* s = page->state();
  if (data) {
    s->letter =
        TipcaseDetailPageState::letterOf(QJsonDocument::fromJson(QByteArray(data)).object(), QString());
    s->loading = false;
  }
  if (setUp) setUp(s);
  page->refresh();
  return page;
}

const char* kLetter = R"({"title":"关于「作者简介」的笺匣","is_liked":true,
  "problem":"## 你真正在问的\n\n你问的是「怎么写作者简介」。表面上是一件事怎么做，底下是你想**先被理解**，再被推一把。\n\n> 怕写得太自夸\n\n有一个链接 [在这里](https://example.com) 也只是文字。",
  "deconstruct":"## 拆开来看\n\n- 一部分是**事情本身**：要做什么、做到什么程度。\n- 一部分是**你的状态**：累不累、怕不怕。",
  "solve":"1. **先写三行**：只写最想说的三句话（为什么对你有效：先有东西，再改才不难）\n2. **找一个人看**：把三行发给信任的人\n3. **定一个时间**：今晚九点前改完第一版",
  "brief":{"quote":"慢一点没关系，方向对就好。","case":"有位作者先写了一句“我写过很多失败的稿子”，读者反而记住了他。"},
  "followups":[{"followup_id":"f1","status":"answered","stage":"immediate","response":"partial","diary_id":"d1"},
               {"followup_id":"f2","status":"sent","stage":"next_day","prompt":"信里的第一步，你今天做了吗？"}]})";

// The quick-module card on a page of its own, with a store that lives as long as the gallery.
QWidget* quickCard(bool editing, bool sheet) {
  static QTemporaryDir dir;
  static StorageService storage(dir.filePath(QStringLiteral("quick.json")));
  static bool ready = false;
  if (!ready) {
    storage.initSync();
    ready = true;
  }
  auto* page = new QWidget;
  auto* model = new home::HomeQuickModules(&storage);
  model->loadQuick();
  model->editingQuick = editing;
  auto* card = new home::HomeQuickCard(model, {}, page, page);
  QObject::connect(card, &QObject::destroyed, [model] { delete model; });
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(card);
  l->addStretch(1);
  if (sheet) QTimer::singleShot(0, card, [card] { card->openSheet(); });
  return page;
}

}  // namespace

QList<Entry> entriesTipcase() {
  const QSize page(720, 900);
  QList<Entry> list;
  list << Entry{
      QStringLiteral("tipcase_page-empty"), page, [] { return letterPage([](TipcasePageState*) {}); }, {}};
  list << Entry{QStringLiteral("tipcase_page-letters"),
                page,
                [] {
                  return letterPage([](TipcasePageState* s) {
                    s->active = sampleLetters(false);
                    s->completed = sampleLetters(true);
                  });
                },
                {}};
  list << Entry{QStringLiteral("tipcase_page-filtered"),
                page,
                [] {
                  return letterPage([](TipcasePageState* s) {
                    s->active = sampleLetters(false);
                    s->completed = sampleLetters(true);
                    s->letterFilter = QStringLiteral("W");
                  });
                },
                {}};
  list << Entry{QStringLiteral("tipcase_page-asking"),
                page,
                [] {
                  return letterPage([](TipcasePageState* s) {
                    s->askOpen = true;
                    s->questionField->setText(u("我要怎么给这本书写一个作者简介？"));
                  });
                },
                {}};
  list << Entry{QStringLiteral("tipcase_page-questions"),
                page,
                [] {
                  return letterPage([](TipcasePageState* s) {
                    s->askOpen = true;
                    s->askMode = QStringLiteral("questions");
                    s->askQs = {AskQ{u("这件事最让你放不下的是哪一部分？"), u("先找准你真正在意的点")},
                                AskQ{u("你已经试过哪些办法？"), QString()}};
                    s->pending = Pending{QStringLiteral("r1"), QStringLiteral("asking"), u("作者简介怎么写")};
                  });
                },
                {}};
  list << Entry{QStringLiteral("tipcase_page-writing"),
                page,
                [] {
                  return letterPage([](TipcasePageState* s) {
                    s->pending = Pending{QStringLiteral("r1"), QStringLiteral("generating"), QString()};
                    s->elapsed = 12;
                    s->active = sampleLetters(false);
                  });
                },
                {}};
  list << Entry{
      QStringLiteral("tipcase_page-written"),
      page,
      [] {
        return letterPage([](TipcasePageState* s) {
          s->pending = Pending{QStringLiteral("r1"), QStringLiteral("generated"), u("作者简介怎么写")};
          s->active = sampleLetters(false);
        });
      },
      {}};
  list << Entry{QStringLiteral("tipcase_page-error"),
                page,
                [] { return letterPage([](TipcasePageState* s) { s->loadError = true; }); },
                {}};
  list << Entry{QStringLiteral("tipcase_detail-waiting"), page, [] { return readingPage(nullptr); }, {}};
  list << Entry{QStringLiteral("tipcase_detail-brief"), page, [] { return readingPage(kLetter); }, {}};
  list << Entry{QStringLiteral("tipcase_detail-full"),
                page,
                [] {
                  return readingPage(kLetter, [](TipcaseDetailPageState* s) {
                    s->brief = false;
                    s->tab = QStringLiteral("solve");
                  });
                },
                {}};
  list << Entry{QStringLiteral("tipcase_detail-error"),
                page,
                [] {
                  return readingPage(nullptr, [](TipcaseDetailPageState* s) {
                    s->loading = false;
                    s->error = u("笺匣还在生成中，稍等片刻再来拆");
                    s->canRetry = true;
                  });
                },
                {}};
  list << Entry{QStringLiteral("tipcase_card-letter"),
                page,
                [] {
                  auto* card =
                      new TipcaseCardPage(QString(), QString(), u("我要怎么给这本书写一个作者简介？"),
                                          u("先写三行，只写最想让人记住的那件事。"));
                  return card;
                },
                {}};
  list << Entry{QStringLiteral("tipcase_backdrop-plain"),
                QSize(400, 800),
                [] { return new TipcaseBackdrop(QColor(0xC9, 0xA0, 0x63)); },
                {}};
  list << Entry{QStringLiteral("generating_view-step3"), QSize(420, 420),
                [] {
                  auto* v = new GeneratingView;
                  return v;
                },
                [](QWidget* v) {
                  auto* g = static_cast<GeneratingView*>(v);
                  g->controller()->stop();
                  g->setValue(3.5);
                }};
  list << Entry{
      QStringLiteral("home_quick-card"), QSize(480, 360), [] { return quickCard(false, false); }, {}};
  list << Entry{
      QStringLiteral("home_quick-editing"), QSize(480, 360), [] { return quickCard(true, false); }, {}};
  list << Entry{
      QStringLiteral("home_quick-add_sheet"), QSize(480, 640), [] { return quickCard(true, true); }, {}};
  return list;
}

}  // namespace halvo::gallery
