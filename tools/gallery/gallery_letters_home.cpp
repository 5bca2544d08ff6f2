// The letters home of the desktop: the page wide and narrow (letters, the waiting letter, a note),
// while a letter is written, with the letter just received; each dimension's letter card small
// and large; the growth rings side by side, stacked and empty; the trace card with a day of
// foreground samples and switched off; the digest editor.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "core/async/task.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/widgets/letters_home/growth_ring_card.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "desktop/widgets/letters_home/jianxia_wardrobe_card.h"
#include "desktop/widgets/letters_home/trace_awareness_card.h"
#include "gallery_layout.h"
#include "gallery_views.h"
#include "support/context_world.h"

namespace halvo::gallery {

using namespace halvo::desktop;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

// A day at the computer, owned by the view it is provided to.
struct TraceWorld : QObject {
  test::ContextWorld world;

  explicit TraceWorld(bool watch) {
    const std::pair<const char*, int> day[] = {{"code.exe", 135}, {"chrome.exe", 48},  {"winword.exe", 32},
                                               {"zoom.exe", 18},  {"explorer.exe", 6}, {"steam.exe", 3},
                                               {"code.exe", 0}};
    for (const auto& [app, minutes] : day) world.foreground(app, minutes);
    for (int i = 0; i < 4; ++i) world.idle(12);
    if (!watch) waitFor(world.settings.setContextWatch(false));
  }

  QWidget* provide(QWidget* view) {
    auto* host = new QWidget;
    setParent(host);
    Provider* p = Provider::on(host);
    p->provide<DesktopSettings>(&world.settings);
    p->provide<DesktopContextService>(&world.context);
    p->provide<DesktopController>(&world.controller);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    return host;
  }
};

QList<JianxiaHomeBag> sampleBags() {
  const char* dims[] = {"self_cognition", "emotion", "relationship", "career", "health", "growth", "meaning"};
  const char* titles[] = {"要不要换个方向", "最近总是睡不好",   "周末要不要回家", "作者简介怎么写",
                          "每天走一万步",   "第一份工资怎么花", "做这件事的意义"};
  const char* messages[] = {"把两条路各走一周试试，再回来看看哪条让你更想早起。",
                            "",
                            "先把想见的人列出来，再决定路上的时间值不值。",
                            "先写三行，只写最想让人记住的那件事。",
                            "从今天的一千步开始，别一上来就求一万。",
                            "先留三成，剩下的花得开心一点。",
                            "意义不是找到的，是做着做着长出来的。"};
  QList<JianxiaHomeBag> bags;
  for (int i = 0; i < 7; ++i) {
    JianxiaHomeBag b;
    b.id = QStringLiteral("r%1").arg(i);
    b.title = u(titles[i]);
    b.message = u(messages[i]);
    b.question = u("我总是睡不着，怎么办？");
    b.createdAt = QStringLiteral("2026-03-0%1 08:00:00").arg(i + 1);
    b.status = i % 3 == 0 ? QStringLiteral("completed") : QString();
    b.dimension = QString::fromLatin1(dims[i]);
    bags << b;
  }
  return bags;
}

QList<RingSlice> sampleSlices() {
  const double values[] = {0.62, 0.35, 0.8, 0.45, 0, 0.55, 0.2};
  QList<RingSlice> slices;
  int i = 0;
  for (const halvo::JianxiaWardrobe& w : halvo::jianxiaWardrobes())
    slices << RingSlice{w.color, values[i++], w.label};
  return slices;
}

QWidget* homePage(const std::function<void(JianxiaHomeState*)>& setUp) {
  auto* world = new TraceWorld(true);
  auto* page = new JianxiaHomePage([](const QString&) {});
  JianxiaHomeState* s = page->state();
  s->bags = sampleBags();
  s->pendingId = QStringLiteral("p1");
  s->pendingQuestion = u("我要怎么给这本书写一个作者简介？");
  setUp(s);
  return world->provide(page);
}

// Shows every entrance at its end, so the picture shows the cards in place.
void finishEntrances(QWidget* view) {
  for (auto* card : view->findChildren<JianxiaWardrobeCard*>())
    card->entrance()->setCurrentTime(JianxiaWardrobeCard::kEntranceMs);
}

GrowthRingCard* ringCard(bool filled) {
  auto* card = new GrowthRingCard(QColor(0x7A, 0x99, 0x88));
  card->setSource([] { return nullptr; }, [] { return QString(); });
  if (filled) {
    card->slices = sampleSlices();
    card->overall = 63.5;
    card->roundLabel = u("第 2 圈");
  }
  return card;
}

}  // namespace

QList<Entry> entriesLettersHome() {
  ConcentricRingProgress::setAnimationsOffForTesting(true);
  QList<Entry> list;
  list << Entry{QStringLiteral("letters_home-wide"), QSize(1360, 860),
                [] {
                  return homePage([](JianxiaHomeState* s) {
                    s->note = u("这封还在写。写好会亮红点，也可以到「全部笺匣」里翻。");
                  });
                },
                finishEntrances};
  list << Entry{QStringLiteral("letters_home-narrow"), QSize(900, 1500),
                [] { return homePage([](JianxiaHomeState*) {}); }, finishEntrances};
  list << Entry{QStringLiteral("letters_home-writing"), QSize(1360, 860),
                [] {
                  return homePage([](JianxiaHomeState* s) {
                    s->asking = true;
                    s->genStep = 1;
                  });
                },
                finishEntrances};
  list << Entry{QStringLiteral("letters_home-result"), QSize(1360, 860),
                [] {
                  return homePage([](JianxiaHomeState* s) {
                    s->mode = 0;
                    s->resultTitle = u("关于「作者简介」的笺匣");
                    s->resultMessage =
                        u("你问的是「作者简介怎么写」。表面上是一件事怎么做，底下是你想先被理解，再被推一把。"
                          "先写三行：只写最想说的三句话；再找一个人看，只问一句“看得懂吗”。");
                    s->resultDimension = QStringLiteral("career");
                    s->resultId = QStringLiteral("r9");
                    s->resultAuspiciousTime = QStringLiteral("21:00");
                    s->pendingId.clear();
                  });
                },
                finishEntrances};
  list << Entry{QStringLiteral("letter_card-small"), QSize(760, 520),
                [] {
                  QList<QWidget*> cards;
                  for (const JianxiaHomeBag& b : sampleBags()) {
                    auto* card = new JianxiaWardrobeCard(b.toWardrobe(), {}, 2);
                    card->setFixedWidth(340);
                    cards << card;
                  }
                  return grid(cards, 2);
                },
                finishEntrances};
  list << Entry{QStringLiteral("letter_card-large"), QSize(760, 620),
                [] {
                  QList<QWidget*> cards;
                  for (const JianxiaHomeBag& b : sampleBags()) {
                    WardrobeItem item = b.toWardrobe();
                    item.message =
                        u("先写三行：只写最想说的三句话。再找一个人看，只问一句“看得懂吗”。今晚九点前改完第一"
                          "版，不求完美，先交出去。");
                    item.time = u("刚刚");
                    auto* card = new JianxiaWardrobeCard(item, {}, 10);
                    card->setFixedWidth(340);
                    cards << card;
                  }
                  return grid(cards, 2);
                },
                finishEntrances};
  list << Entry{QStringLiteral("growth_ring_card-wide"),
                QSize(560, 320),
                [] {
                  auto* card = ringCard(true);
                  card->load();  // signed out: shows what it holds
                  return column({card});
                },
                {}};
  list << Entry{QStringLiteral("growth_ring_card-stacked"),
                QSize(400, 560),
                [] {
                  auto* card = ringCard(true);
                  card->load();
                  return column({card});
                },
                {}};
  list << Entry{QStringLiteral("growth_ring_card-empty"),
                QSize(460, 200),
                [] { return column({ringCard(false)}); },
                {}};
  list << Entry{QStringLiteral("trace_card-day"),
                QSize(520, 520),
                [] {
                  auto* world = new TraceWorld(true);
                  return world->provide(column({new TraceAwarenessCard(
                      QColor(0x7A, 0x99, 0x88), [] {}, false)}));
                },
                {}};
  list << Entry{QStringLiteral("trace_card-off-saving"),
                QSize(520, 420),
                [] {
                  auto* world = new TraceWorld(false);
                  return world->provide(column({new TraceAwarenessCard(QColor(0x7A, 0x99, 0x88), {}, true)}));
                },
                {}};
  list << Entry{QStringLiteral("sense_line"),
                QSize(560, 160),
                [] {
                  auto* on = new TraceWorld(true);
                  auto* off = new TraceWorld(false);
                  return column({on->provide(new SenseLine), off->provide(new SenseLine)});
                },
                {}};
  list << Entry{QStringLiteral("digest_dialog"), QSize(900, 760), [] { return new QWidget; },
                [](QWidget* view) {
                  showDigestDialog(
                      view,
                      u("今天在电脑前大约 3 小时 62 分，主要在：\n· 写代码 2 小时 15 分\n· 看网页 48 分钟\n"
                        "窗口：letters_home.cpp — 禾沃笺匣"));
                }};
  return list;
}

}  // namespace halvo::gallery
