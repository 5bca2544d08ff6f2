// The letters home's views in offscreen Qt: the letter card (emblems, footer, check mark, taps,
// entrance), the painters on pixels, the growth ring card against a loopback server, the trace
// card over a scripted host's foreground events, the digest editor, and the page's layouts, cards
// and actions driven with real clicks.
#include "module/desktop_letters_home/letters_home_fixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "core/provider.h"
#include "design/box_shadow.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/liquid_hover.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "desktop/desktop_constants.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/letters_home/growth_ring_card.h"
#include "desktop/widgets/letters_home/home_views.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "desktop/widgets/letters_home/jianxia_wardrobe_card.h"
#include "desktop/widgets/letters_home/trace_awareness_card.h"
#include "services/auth_service.h"
#include "support/context_world.h"
#include "support/painted_texts.h"
#include "support/screenshot.h"
#include "widgets/common_views.h"

using namespace halvo;
using namespace halvo::test;
using namespace halvo::desktop;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

// A window with a palette, holding one view.
struct Stage {
  explicit Stage(QWidget* view, QSize size = {720, 480}, bool dark = false) {
    new design::DQ(design::DPalette(dark, QColor(0x7A, 0x99, 0x88)), &window);
    auto* l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    window.resize(size);
    window.show();
    QCoreApplication::processEvents();
  }
  QWidget window;
};

template <class T>
T* named(QWidget* root, const char* name) {
  return root->findChild<T*>(QString::fromLatin1(name));
}

QImage render(const std::function<void(QPainter&, QSizeF)>& paint, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paint(p, QSizeF(size));
  return image;
}

TEST(LetterCard, EmblemFooterCheckAndTap) {
  struct Case {
    const char* dimension;
    int maxLines;
    QSize emblem;  // the frame plus room for a turned frame
  };
  const Case cases[] = {{"self_cognition", 2, {46, 50}},  {"relationship", 2, {36, 54}},
                        {"self_cognition", 10, {52, 56}}, {"relationship", 3, {40, 60}},
                        {"career", 2, {46, 46}},          {"growth", 10, {52, 52}}};
  for (const Case& c : cases) {
    int opened = 0;
    auto* card = new JianxiaWardrobeCard(
        WardrobeItem{u("r1"), u("标题"), u("内容"), u("05-06"), u(c.dimension), true}, [&] { ++opened; },
        c.maxLines);
    Stage stage(card, {420, 200});
    EXPECT_EQ(card->emblem()->size(), c.emblem) << c.dimension << " " << c.maxLines;
    EXPECT_EQ(card->large(), c.maxLines > 2);
    EXPECT_TRUE(card->titleHasCheck());
    ASSERT_TRUE(named<design::PaperText>(card, "time"));
    EXPECT_EQ(named<design::PaperText>(card, "title")->style().letterSpacing,
              QString::fromLatin1(c.dimension) == QLatin1String("self_cognition") ? 0.4 : 0.0);
    QTest::mouseClick(card->hover(), Qt::LeftButton, {}, card->hover()->rect().center());
    EXPECT_EQ(opened, 1) << c.dimension;
  }
  auto* plain = new JianxiaWardrobeCard(
      WardrobeItem{u("r1"), u("标题"), u("内容"), QString(), u("growth"), false}, {}, 2);
  Stage stage(plain, {420, 200});
  EXPECT_FALSE(plain->titleHasCheck());
  EXPECT_FALSE(named<design::PaperText>(plain, "time")) << "no time, no dot";
  EXPECT_EQ(named<design::PaperText>(plain, "label")->text(), u("学习成长"));
  // Index 5 sits its content below the 4-pixel band.
  EXPECT_EQ(plain->content()->parentWidget()->layout()->contentsMargins().top(), 13);
}

// A card's texts read on its own tint over every ground it can lie on, for every dimension, theme
// colour and appearance (the message's soft ink read 4.3:1 on the tint in light with the gold
// theme, the dimension's name in its own colour below 4.5:1).
TEST(LetterCard, TextsReadOnTheCardsOwnTint) {
  for (const char* theme : {"#D9A441", "#3E5C86"}) {
    for (const bool dark : {false, true}) {
      const design::DPalette pal(dark, design::hexColor(QString::fromLatin1(theme)));
      for (const JianxiaWardrobe& w : jianxiaWardrobes()) {
        auto* card = new JianxiaWardrobeCard(
            WardrobeItem{u("r1"), u("标题"), u("内容"), u("05-06"), QString::fromLatin1(w.key), false}, {}, 2);
        QWidget window;
        new design::DQ(pal, &window);
        (new QVBoxLayout(&window))->addWidget(card);
        for (const char* name : {"title", "message", "time", "label"}) {
          const design::PaperText* text = named<design::PaperText>(card, name);
          ASSERT_TRUE(text) << name;
          for (const QColor& ground : design::textGrounds(pal)) {
            const QColor under = design::over(JianxiaWardrobeCard::shellTint(w.color, dark), ground);
            EXPECT_GE(design::contrastRatio(text->currentColour(), under), 4.5)
                << name << " " << w.key << " " << theme << (dark ? " dark" : " light");
          }
        }
      }
    }
  }
}

TEST(LetterCard, DimensionComesFromTheKeyOrTheId) {
  for (const char* key : {"", "unknown", "CAREER "}) {
    auto* card =
        new JianxiaWardrobeCard(WardrobeItem{u("r-17"), u("T"), u("M"), QString(), u(key), false}, {}, 2);
    Stage stage(card);
    EXPECT_EQ(card->dimensionIndex(), wardrobeOf(u(key), u("r-17")).index) << key;
  }
}

// Paint events that reach `view` or anything inside it, while it lives.
class PaintsInside : public QObject {
public:
  explicit PaintsInside(QWidget* view) : view_(view) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        (watched == view_ || view_->isAncestorOf(static_cast<QWidget*>(watched))))
      ++count;
    return false;
  }
  int count = 0;

private:
  QWidget* view_;
};

// A letter card comes in from transparent once, when first shown. Until the entrance's first step
// it is not seen, so its first paint renders nothing of it (its content was rendered into the
// entrance's picture and drawn at no opacity: a home's first frame did that for every letter).
TEST(LetterCard, EntranceRunsOnceFromTransparent) {
  auto* card =
      new JianxiaWardrobeCard(WardrobeItem{u("r1"), u("T"), u("M"), QString(), u("emotion"), false}, {}, 2);
  QWidget holder;
  new QVBoxLayout(&holder);
  holder.layout()->addWidget(card);
  EXPECT_EQ(card->entrance()->state(), QAbstractAnimation::Stopped) << "nothing runs before the first show";
  holder.show();
  EXPECT_EQ(card->entrance()->state(), QAbstractAnimation::Running);
  ASSERT_EQ(card->fade(), 0.0);
  PaintsInside paints(card);
  const QImage unseen = holder.grab().toImage();
  EXPECT_EQ(paints.count, 0);
  QImage bare(unseen.size(), unseen.format());
  bare.setDevicePixelRatio(unseen.devicePixelRatio());
  card->hide();
  holder.render(&bare);
  card->show();
  EXPECT_EQ(unseen, bare) << "the card's first paint shows nothing of it";
  ASSERT_TRUE(spinUntil([&] { return card->entrance()->state() == QAbstractAnimation::Stopped; }));
  EXPECT_DOUBLE_EQ(card->fade(), 1.0);
  EXPECT_EQ(card->graphicsEffect(), nullptr) << "no offscreen pass once in place";
  paints.count = 0;
  holder.grab();
  EXPECT_GT(paints.count, 0) << "in place it paints its content";
  holder.hide();
  holder.show();
  EXPECT_EQ(card->entrance()->state(), QAbstractAnimation::Stopped) << "shown again: no second entrance";
}

TEST(LetterPainters, RepaintOnlyOnAChangeAndOrnamentsOnPixels) {
  const PouchPainter a{1, QColor(Qt::red), false};
  EXPECT_FALSE(a.shouldRepaint(a));
  EXPECT_TRUE(a.shouldRepaint(PouchPainter{2, QColor(Qt::red), false}));
  EXPECT_TRUE(a.shouldRepaint(PouchPainter{1, QColor(Qt::blue), false}));
  EXPECT_TRUE(a.shouldRepaint(PouchPainter{1, QColor(Qt::red), true}));
  const QSize size(240, 90);
  const QColor c(0x8B, 0x7B, 0xC4);
  auto ornament = [&](int index) {
    return render([&](QPainter& p, QSizeF s) { OrnamentPainter{index, c, false}.paint(p, s); }, size);
  };
  const QImage none = ornament(2);
  for (int y = 0; y < size.height(); y += 7)
    for (int x = 0; x < size.width(); x += 7)
      ASSERT_EQ(qAlpha(none.pixel(x, y)), 0) << "index 2 has no ornament";
  const QImage band = ornament(5);
  EXPECT_GT(qAlpha(band.pixel(5, 1)), 200);
  EXPECT_EQ(qAlpha(band.pixel(5, 6)), 0) << "the band is 4 high";
  const QImage bar = ornament(0);
  EXPECT_GT(qAlpha(bar.pixel(1, 10)), 150);
  EXPECT_EQ(qAlpha(bar.pixel(5, 10)), 0);
  const QImage corner = ornament(4);
  EXPECT_GT(qAlpha(corner.pixel(size.width() - 2, 3)), 0);
  EXPECT_EQ(qAlpha(corner.pixel(size.width() - 30, 3)), 0);
  // Nothing is painted on an empty canvas.
  QImage empty(1, 1, QImage::Format_ARGB32);
  empty.fill(Qt::transparent);
  QPainter p(&empty);
  PouchPainter{0, c, false}.paint(p, QSizeF(0, 10));
  p.end();
  EXPECT_EQ(qAlpha(empty.pixel(0, 0)), 0);
}

TEST(RingsPainter, ArcsTracksAndCore) {
  const QColor red(200, 0, 0);
  auto rings = [&](QList<RingSlice> slices) {
    return render(
        [&](QPainter& p, QSizeF s) {
          RingsPainter{slices, 6, 4, QColor(0, 0, 200)}.paint(p, s);
        },
        QSize(158, 158));
  };
  // A quarter: drawn from the top clockwise, so the right is coloured and the left is only track.
  const QImage quarter = rings({RingSlice{red, 0.25, u("a")}});
  const QRgb top = quarter.pixel(79 + 10, 79 - 75);
  const QRgb left = quarter.pixel(79 - 75, 79);
  EXPECT_GT(qAlpha(top), 200);
  EXPECT_LT(qAlpha(left), 80) << "the track alone is faint";
  EXPECT_GT(qBlue(quarter.pixel(79, 79)), 150) << "the core disc of one ring";
  const QImage over = rings({RingSlice{red, 1.7, u("a")}});
  EXPECT_GT(qAlpha(over.pixel(79 - 75, 79)), 200) << "more than 1 is a full circle";
  const QImage under = rings({RingSlice{red, -0.2, u("a")}});
  EXPECT_LT(qAlpha(under.pixel(79 + 10, 79 - 75)), 80) << "below 0 draws no arc";
  const QImage nan = rings({RingSlice{red, std::numeric_limits<double>::quiet_NaN(), u("a")}});
  EXPECT_LT(qAlpha(nan.pixel(79 + 10, 79 - 75)), 80);

  const RingsPainter base{{RingSlice{red, 0.5, u("a")}}, 6, 4, QColor(Qt::blue)};
  EXPECT_FALSE(base.shouldRepaint(base));
  EXPECT_FALSE(base.shouldRepaint(RingsPainter{{RingSlice{Qt::green, 0.5, u("b")}}, 6, 4, QColor(Qt::blue)}))
      << "colours and labels are not compared";
  EXPECT_TRUE(base.shouldRepaint(RingsPainter{{RingSlice{red, 0.6, u("a")}}, 6, 4, QColor(Qt::blue)}));
  EXPECT_TRUE(base.shouldRepaint(RingsPainter{{}, 6, 4, QColor(Qt::blue)}));
  EXPECT_TRUE(base.shouldRepaint(RingsPainter{base.slices, 6, 4, QColor(Qt::red)}));
}

class GrowthRingCardTest : public LettersHomeFixture {};

TEST_F(GrowthRingCardTest, LoadsAfterTheFirstFrameAndLaysOutByWidth) {
  ConcentricRingProgress::setAnimationsOffForTesting(true);
  answer(kProgress, R"({"code":0,"data":{"dimensions":[
      {"key":"self_cognition","progress":0.1},{"key":"emotion","progress":0.2},{"key":"relationship","progress":0.3},
      {"key":"career","progress":0.4},{"key":"health","progress":0},{"key":"growth","progress":0.6},
      {"key":"meaning","progress":0.7}],"overall":63.5,"hub_progress":{"round_label":"第 3 圈"}}})");
  auto* card = new GrowthRingCard(QColor(0x7A, 0x99, 0x88));
  card->setSource([this] { return &api; }, [this] { return storage.getString(QStringLiteral("moru_id")); });
  EXPECT_EQ(server.requestCount(), 0u) << "nothing before the first frame";
  Stage stage(card, {560, 400});
  ASSERT_TRUE(spinUntil([&] { return !card->loading; }));
  EXPECT_EQ(server.requests().at(0).method, "GET");
  EXPECT_EQ(server.requests().at(0).query, "moru_id=10001");
  ASSERT_EQ(card->slices.size(), 7);
  spinFor(20);
  EXPECT_EQ(named<design::PaperText>(card, "overall")->text(), u("64%"));
  EXPECT_EQ(named<design::PaperText>(card, "round")->text(), u("第 3 圈"));
  QStringList values;
  for (auto* v : card->findChildren<design::PaperText*>(QStringLiteral("legendValue"))) values << v->text();
  EXPECT_EQ(values, (QStringList{u("10%"), u("20%"), u("30%"), u("40%"), u("—"), u("60%"), u("70%")}));
  EXPECT_TRUE(card->sideBySide());
  auto* rings = card->findChild<ConcentricRingProgress*>();
  auto* summary = named<design::PaperText>(card, "overall");
  EXPECT_GT(summary->mapTo(card, QPoint()).x(), rings->mapTo(card, QPoint()).x() + 150) << "side by side";
  stage.window.resize(380, 600);
  spinFor(30);
  EXPECT_FALSE(card->sideBySide());
  EXPECT_GT(summary->mapTo(card, QPoint()).y(), rings->mapTo(card, QPoint()).y() + 150) << "stacked";
  saveScreenshot(&stage.window, QStringLiteral("growth_ring_card-narrow"));
  ConcentricRingProgress::setAnimationsOffForTesting(std::nullopt);
}

TEST_F(GrowthRingCardTest, EmptyAndFailedLoadsShowTheEmptyLine) {
  const std::pair<const char*, int> cases[] = {{R"({"code":0,"data":{"overall":50}})", 200},
                                               {R"({"code":500,"message":"x"})", 500}};
  for (const auto& [body, status] : cases) {
    answer(kProgress, body, status);
    auto* card = new GrowthRingCard(QColor(Qt::darkGreen));
    card->setSource([this] { return &api; }, [this] { return storage.getString(QStringLiteral("moru_id")); });
    Stage stage(card);
    ASSERT_TRUE(spinUntil([&] { return !card->loading; }));
    spinFor(20);
    EXPECT_TRUE(named<design::PaperText>(card, "empty")) << body;
  }
}

// The rings a load brought are kept per user: a later card of the same user shows them at once,
// with no request, until it reads again; another user's card shows none of them.
TEST_F(GrowthRingCardTest, TheLastRingsShownAreKeptPerUserAndShownAtOnce) {
  ConcentricRingProgress::setAnimationsOffForTesting(true);
  answer(kProgress, R"({"code":0,"data":{"dimensions":[{"key":"self_cognition","progress":0.1},
      {"key":"emotion","progress":0.2}],"overall":63.5,"hub_progress":{"round_label":"第 3 圈"}}})");
  const auto source = [this](GrowthRingCard* card) {
    card->setSource([this] { return &api; }, [this] { return storage.getString(QStringLiteral("moru_id")); });
    card->setStore([this] { return &storage; });
  };
  QList<RingSlice> loaded;
  {
    auto* first = new GrowthRingCard(QColor(Qt::darkGreen));
    source(first);
    EXPECT_FALSE(first->restoreLastShown()) << "nothing kept yet";
    Stage stage(first);
    ASSERT_TRUE(spinUntil([&] { return !first->loading; }));
    loaded = first->slices;
    ASSERT_FALSE(loaded.isEmpty());
  }
  const size_t asked = server.requestCount();
  {
    auto* next = new GrowthRingCard(QColor(Qt::darkGreen));
    source(next);
    next->setLoadsItself(false);
    ASSERT_TRUE(next->restoreLastShown());
    EXPECT_FALSE(next->loading);
    EXPECT_EQ(next->slices, loaded);
    EXPECT_DOUBLE_EQ(next->overall, 63.5);
    EXPECT_EQ(next->roundLabel, u("第 3 圈"));
    Stage stage(next);
    spinFor(20);
    EXPECT_EQ(named<design::PaperText>(next, "overall")->text(), u("64%"));
    EXPECT_EQ(server.requestCount(), asked);
  }
  storage.setString(QStringLiteral("moru_id"), QStringLiteral("10002"));
  auto* other = new GrowthRingCard(QColor(Qt::darkGreen));
  source(other);
  other->setLoadsItself(false);
  EXPECT_FALSE(other->restoreLastShown());
  EXPECT_TRUE(other->loading);
  EXPECT_TRUE(other->slices.isEmpty());
  delete other;
  ConcentricRingProgress::setAnimationsOffForTesting(std::nullopt);
}

TEST(ConcentricRings, EntranceTurnsAndFadesUnlessAnimationsAreOff) {
  ConcentricRingProgress::setAnimationsOffForTesting(false);
  ConcentricRingProgress animated({RingSlice{Qt::red, 0.5, u("a")}}, 158, 6, 4, QColor(Qt::blue));
  EXPECT_EQ(animated.entrance()->state(), QAbstractAnimation::Running);
  EXPECT_LT(animated.t(), 0.5);
  animated.setSlices({RingSlice{Qt::red, 0.9, u("a")}});
  EXPECT_EQ(animated.entrance()->state(), QAbstractAnimation::Running) << "new slices do not restart it";
  ConcentricRingProgress::setAnimationsOffForTesting(true);
  ConcentricRingProgress still({RingSlice{Qt::red, 0.5, u("a")}}, 158, 6, 4, QColor(Qt::blue));
  EXPECT_EQ(still.entrance()->state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(still.t(), 1.0);
  ConcentricRingProgress::setAnimationsOffForTesting(std::nullopt);
}

// The trace card over a sampling service fed by the host end of the channel.
class TraceCardTest : public ::testing::Test {
protected:
  void foreground(const std::string& app, int minutes) { world.foreground(app, minutes); }
  // A page of the tree with the services provided.
  QWidget* tree(QWidget* view) {
    auto* host = new QWidget;
    Provider* p = Provider::on(host);
    p->provide<DesktopSettings>(&settings);
    p->provide<DesktopContextService>(&context);
    p->provide<DesktopController>(&world.controller);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    return host;
  }

  ContextWorld world;
  DesktopSettings& settings = world.settings;
  ContextSamplingService& context = world.context;
};

TEST_F(TraceCardTest, BarsSummaryAndBadge) {
  const std::pair<const char*, int> apps[] = {{"code.exe", 300}, {"chrome.exe", 40},   {"winword.exe", 30},
                                              {"zoom.exe", 20},  {"explorer.exe", 10}, {"vlc.exe", 6},
                                              {"steam.exe", 1},  {"code.exe", 0}};
  for (const auto& [app, minutes] : apps) foreground(app, minutes);
  auto* card = new TraceAwarenessCard(
      QColor(0x7A, 0x99, 0x88), [] {}, false);
  Stage stage(tree(card), {520, 640});
  spinFor(30);
  const QList<ContextBucket> all = context.todayBuckets(100);
  ASSERT_GE(all.size(), 7);
  const auto bars = card->findChildren<ValueBar*>(QStringLiteral("bucketBar"));
  ASSERT_EQ(bars.size(), 5) << "the five largest";
  EXPECT_DOUBLE_EQ(bars[0]->value(), 1.0);
  EXPECT_EQ(named<design::PaperText>(card, "activeMinutes")->text(),
            ContextSamplingService::humanMinutes(context.activeMinutes()))
      << "the total counts every application";
  const QString summary = named<design::PaperText>(card, "awareSummary")->text();
  EXPECT_TRUE(summary.startsWith(u("正在感知 软件·节奏·"))) << summary.toStdString();
  EXPECT_TRUE(named<QWidget>(card, "clearTrace")) << "samples held: the clear action shows";
  saveScreenshot(&stage.window, QStringLiteral("trace_card-bars"));

  waitFor(settings.setContextWatch(false));
  spinFor(30);
  EXPECT_TRUE(named<design::PaperText>(card, "awareSummary")->text().startsWith(u("正在感知 节奏·")))
      << "the readings still held are counted";
  bool offHint = false;
  for (auto* t : card->findChildren<design::PaperText*>())
    offHint |= t->text() == u("「感知软件」已关，这里没有数据。");
  EXPECT_TRUE(offHint);
}

TEST_F(TraceCardTest, TheSenseLineTurnsTheWatchOn) {
  waitFor(settings.setContextWatch(false));
  auto* line = new SenseLine;
  Stage stage(tree(line), {520, 80});
  spinFor(30);
  EXPECT_EQ(named<design::PaperText>(line, "senseTrailing")->text(), u("去打开"));
  QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
  ASSERT_TRUE(spinUntil([&] { return settings.contextWatch(); }));
  // The line follows the watch through the event loop (and makes its texts anew): wait for it
  // rather than a fixed time.
  const auto main = [&] { return named<design::PaperText>(line, "senseMain")->text(); };
  EXPECT_TRUE(spinUntil([&] { return main() == u("还没捕捉到 —— 切个窗口试试"); })) << main().toStdString();
  foreground("code.exe", 3);
  EXPECT_TRUE(spinUntil([&] { return main().startsWith(u("正在用 ")); })) << main().toStdString();
}

TEST_F(TraceCardTest, SaveButtonIsDisabledWhileSaving) {
  int digests = 0;
  auto* idle = new TraceAwarenessCard(
      QColor(Qt::darkGreen), [&] { ++digests; }, false);
  auto* busy = new TraceAwarenessCard(QColor(Qt::darkGreen), {}, true);
  auto* both = new QWidget;
  auto* l = new QVBoxLayout(both);
  l->addWidget(idle);
  l->addWidget(busy);
  Stage stage(tree(both), {520, 900});
  spinFor(30);
  auto* save = named<HomeButton>(idle, "digestButton");
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  EXPECT_EQ(digests, 1);
  auto* saving = named<HomeButton>(busy, "digestButton");
  EXPECT_FALSE(saving->buttonEnabled());
  EXPECT_FALSE(saving->isEnabled()) << "an inactive button is a disabled widget";
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(saving->label(), u("保存中…"));
  EXPECT_FALSE(named<QWidget>(idle, "clearTrace")) << "no samples: no clear action";
}

// A home button draws its label and its leading mark itself: it holds no view but a leading view
// it is given, gives its label to accessibility, and the label and the mark lie where a one-line
// text view and the mark's view would lie in the button's row, pixel for pixel (bare text
// buttons, whose face is clear at rest, against that row built with the views over the same
// background; the glaze marks, whose gradients the toolkit rounds a little differently when
// drawn at an offset instead of on a view of their own, within two levels).
TEST(HomeButtonTest, DrawsItsLabelAndMarkWhereTheirViewsWouldWithoutThem) {
  // A small square standing for a leading mark.
  const QColor square(0x30, 0x60, 0x90);
  class Mark : public QWidget {
  public:
    explicit Mark(QColor colour) : colour_(colour) { setFixedSize(16, 16); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
    QColor colour_;
  };
  enum class Lead { None, View, Drawn, Glaze };
  struct Case {
    const char* label;
    Lead lead;
    QSize minimum;  // none: its own size
  };
  const QColor ink(0x55, 0x4E, 0x44);
  for (const Case& c : {Case{"怎么用", Lead::View, {}}, Case{"全部", Lead::None, {}},
                        Case{"想主动问？", Lead::Drawn, {160, 44}}, Case{"", Lead::Drawn, {}},
                        Case{"随手记一句", Lead::Glaze, {}}}) {
    SCOPED_TRACE(c.label);
    HomeButton* button = nullptr;
    switch (c.lead) {
      case Lead::None:
      case Lead::View:
        button = new HomeButton(
            HomeButton::Kind::Text, u(c.label), ink, [] {},
            c.lead == Lead::View ? new Mark(square) : nullptr);
        break;
      case Lead::Drawn:
        button = new HomeButton(
            HomeButton::Kind::Text, u(c.label), ink, [] {},
            ButtonMark{16, [square](QPainter& p) { p.fillRect(QRect(0, 0, 16, 16), square); }});
        break;
      case Lead::Glaze:
        button = new HomeButton(
            HomeButton::Kind::Text, u(c.label), ink, [] {},
            glazeButtonMark(GlyphId::bolt, ink, 15, false, false));
        break;
    }
    if (c.minimum.isValid()) button->setMinimum(c.minimum, 10);
    // The row as it was built with a view for the mark and a text view for the label.
    auto* reference = new QWidget;
    auto* row = new QHBoxLayout(reference);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);
    row->addStretch(1);
    if (c.lead == Lead::View || c.lead == Lead::Drawn) row->addWidget(new Mark(square), 0, Qt::AlignVCenter);
    if (c.lead == Lead::Glaze)
      row->addWidget(new GlazeMark(GlyphId::bolt, ink, 15, false, false), 0, Qt::AlignVCenter);
    row->addWidget(new design::PaperText(u(c.label), design::ts(ink, 13, 500)), 0, Qt::AlignVCenter);
    row->addStretch(1);
    reference->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (c.minimum.isValid()) reference->setMinimumSize(c.minimum);
    auto* both = new QWidget;
    auto* l = new QVBoxLayout(both);
    l->addWidget(button, 0, Qt::AlignLeft);
    l->addWidget(reference, 0, Qt::AlignLeft);
    l->addStretch(1);
    Stage stage(both, {320, 200});
    EXPECT_EQ(button->findChildren<QWidget*>().size(), c.lead == Lead::View ? 1 : 0);
    EXPECT_EQ(button->accessibleName(), u(c.label));
    ASSERT_EQ(button->size(), reference->size());
    auto area = [&](QWidget* w) { return QRect(w->mapTo(&stage.window, QPoint()), w->size()); };
    const QImage drawn = stage.window.grab(area(button)).toImage();
    const QImage want = stage.window.grab(area(reference)).toImage();
    ASSERT_EQ(drawn.size(), want.size());
    const int tolerance = c.lead == Lead::Glaze ? 2 : 0;
    int off = 0, marked = 0;
    for (int y = 0; y < want.height(); ++y) {
      for (int x = 0; x < want.width(); ++x) {
        const QColor a = drawn.pixelColor(x, y), b = want.pixelColor(x, y);
        off += std::abs(a.red() - b.red()) > tolerance || std::abs(a.green() - b.green()) > tolerance ||
               std::abs(a.blue() - b.blue()) > tolerance;
        marked += b != want.pixelColor(0, 0);
      }
    }
    EXPECT_EQ(off, 0);
    EXPECT_GT(marked, c.lead == Lead::None || QString::fromUtf8(c.label).isEmpty() ? 0 : 40);
  }
}

TEST(DigestDialog, SaysWhatSavingUploadsAndHandsBackTheText) {
  QWidget window;
  new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &window);
  window.resize(900, 700);
  window.show();
  std::optional<QString> result = QStringLiteral("unset");
  auto run = [&]() -> Task<> { result = co_await showDigestDialog(&window, u("今天在电脑前大约 2 小时")); };
  run();
  auto* dialog = window.findChild<DigestDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->disclosure()->text().contains(u("软件名和窗口标题也会一起上去")))
      << "the editor says truthfully that the text below is uploaded";
  EXPECT_EQ(dialog->text(), u("今天在电脑前大约 2 小时\n\n今天最想记一笔的是："));
  auto* glass = window.findChild<design::GlassDialog*>();
  EXPECT_FALSE(glass->barrierDismissible());
  named<QPlainTextEdit>(dialog, "digestField")->setPlainText(u("  改过的文字  "));
  named<HomeButton>(dialog, "save")->click();
  ASSERT_TRUE(spinUntil([&] { return !result || *result != u("unset"); }));
  EXPECT_EQ(result, std::optional<QString>(u("  改过的文字  "))) << "untrimmed; the home trims it";
  QPointer<DigestDialog> first = dialog;
  result = QStringLiteral("unset");
  run();
  DigestDialog* second = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (auto* d : window.findChildren<DigestDialog*>())
      if (d != first) second = d;
    return second != nullptr;
  }));
  named<HomeButton>(second, "cancel")->click();
  ASSERT_TRUE(spinUntil([&] { return !result; }));
}

// The page against the loopback server.
class HomePageTest : public LettersHomeFixture {
protected:
  HomePageTest() : auth(&storage, &api, &credentials, &clock) {}
  JianxiaHomePage* page(QSize size, Stage*& stage, bool dark = false) {
    auto* host = new QWidget;
    Provider::on(host)->provide<AuthService>(&auth);
    auto* p = new JianxiaHomePage([this](const QString& id) { modules << id; }, &clock);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(p);
    stage = new Stage(host, size, dark);
    return p;
  }
  AuthService auth;
  QStringList modules;
};

TEST_F(HomePageTest, LoadsAfterTheFirstFrameAndSwitchesLayouts) {
  answer(
      kList,
      R"({"code":0,"data":{"records":[{"request_id":"r1","title":"第一封","message":"先睡","dimension":"health",
      "created_at":"2024-05-06 08:00:00"},{"request_id":"r2","title":"第二封","reflection_question":"问题","status":"completed"}]}})");
  answer(kCheck, R"({"code":0,"data":{"pending":{"request_id":"p1","question":"等你拆开的那封"}}})");
  Stage* stage = nullptr;
  JianxiaHomePage* home = page({1400, 900}, stage);
  ASSERT_TRUE(spinUntil([&] { return !home->state()->loading && home->state()->loadGeneration() == 1; }));
  spinFor(30);
  EXPECT_TRUE(home->wide());
  auto* bags = qobject_cast<MyBagsCard*>(home->bagsCard()->findChild<MyBagsCard*>());
  ASSERT_TRUE(bags);
  EXPECT_EQ(bags->findChildren<JianxiaWardrobeCard*>().size(), 2);
  ASSERT_TRUE(home->optionalCard("pending"));
  saveScreenshot(&stage->window, QStringLiteral("letters_home-wide"));
  // In a tall window the rails hold all they have: none shows a scroll bar; a bar shows only
  // where there is something to scroll.
  for (int height : {2400, 900}) {
    stage->window.resize(1400, height);
    spinFor(50);
    int fitting = 0;
    for (QScrollArea* area : home->findChildren<QScrollArea*>()) {
      if (!area->isVisibleTo(home)) continue;
      QScrollBar* bar = area->verticalScrollBar();
      fitting += bar->maximum() == 0;
      EXPECT_EQ(bar->isVisibleTo(home), bar->maximum() > 0) << height << " " << area->width();
    }
    if (height == 2400) EXPECT_GE(fitting, 2);
  }

  // Crossing the width threshold moves the cards, it does not build them again: what they hold
  // stays, and the growth ring does not load again.
  const QPointer<MyBagsCard> bagsBefore = bags;
  const QPointer<GrowthRingCard> growthBefore = home->growthCard();
  stage->window.resize(900, 900);
  spinFor(50);
  EXPECT_FALSE(home->wide());
  ASSERT_TRUE(home->bagsCard()->findChild<MyBagsCard*>());
  saveScreenshot(&stage->window, QStringLiteral("letters_home-narrow"));
  stage->window.resize(1400, 900);
  spinFor(50);
  EXPECT_TRUE(home->wide());
  stage->window.resize(900, 900);
  spinFor(50);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(home->bagsCard()->findChild<MyBagsCard*>(), bagsBefore.data());
  EXPECT_TRUE(bagsBefore);
  EXPECT_TRUE(growthBefore);
  EXPECT_EQ(home->growthCard(), growthBefore.data());
  EXPECT_TRUE(bagsBefore->isVisible());

  // The pending card opens its letter (the page has no navigator here: the unfold shows, then
  // nothing is pushed) and the lists reload.
  auto* pending = qobject_cast<AppCard*>(home->optionalCard("pending"));
  ASSERT_TRUE(pending);
  const int lists = requestsTo(kList);
  QTest::mouseClick(pending->hover(), Qt::LeftButton, {}, pending->hover()->rect().center());
  ASSERT_TRUE(spinUntil([&] { return requestsTo(kList) > lists; }, 4000));
  delete stage;
}

// Some of the page's frames paint their shadows themselves (the hero card's glass shadow): their
// pieces are blurred on a worker while the page is put together, so the page's first paint
// blurs none of them on the main thread (the hero's frame blurred its two in its first paint).
TEST_F(HomePageTest, TheFirstPaintBlursNoShadowPieceItself) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    design::dropKeptBoxShadows();
    const int before = design::shadowSlicesMadeWhilePainting();
    Stage* stage = nullptr;
    JianxiaHomePage* home = page({1400, 900}, stage, dark);
    stage->window.repaint();
    ASSERT_TRUE(home->findChild<QWidget*>(QStringLiteral("heroCard")));
    EXPECT_EQ(design::shadowSlicesMadeWhilePainting() - before, 0);
    delete stage;
  }
}

TEST_F(HomePageTest, AskShowsTheStepsThenTheResultAndFoldsIt) {
  answer(
      kAsk,
      R"({"code":0,"data":{"message":"先写三行","title":"回信","request_id":"r7","auspicious_time":"21:00"}})");
  holdNext(kAsk);
  Stage* stage = nullptr;
  JianxiaHomePage* home = page({1400, 900}, stage);
  ASSERT_TRUE(spinUntil([&] { return home->state()->loadGeneration() == 1 && !home->state()->loading; }));
  // In the trigger mode the first coach mark points at the way to the question field.
  EXPECT_EQ(guideTarget(guideHomeInputKey), named<QWidget>(home, "segmentAskHover"));
  auto* toAsk = named<QWidget>(home, "segmentAsk");
  QTest::mouseClick(toAsk, Qt::LeftButton, {}, toAsk->rect().center());
  spinFor(20);
  // The switch moves its selected look over 140 ms, from the trigger segment to the ask one, and
  // a segment gives way to 0.975 while pressed.
  for (const auto& [name, from, to] : {std::tuple{"segmentAsk", 0.0, 1.0}, {"segmentTrigger", 1.0, 0.0}}) {
    auto* look = named<QWidget>(home, name)->findChild<QVariantAnimation*>(QStringLiteral("segmentLook"));
    ASSERT_TRUE(look) << name;
    EXPECT_EQ(look->duration(), JianxiaHomePage::kSegmentMs);
    EXPECT_EQ(look->startValue().toDouble(), from) << name;
    EXPECT_EQ(look->endValue().toDouble(), to) << name;
  }
  EXPECT_EQ(JianxiaHomePage::kSegmentMs, 140);
  auto* askHover = named<design::LiquidHover>(home, "segmentAskHover");
  ASSERT_TRUE(askHover);
  QTest::mousePress(askHover, Qt::LeftButton, {}, askHover->rect().center());
  EXPECT_DOUBLE_EQ(askHover->currentScale(), 0.975);
  QTest::mouseRelease(askHover, Qt::LeftButton, {}, askHover->rect().center());
  EXPECT_DOUBLE_EQ(askHover->currentScale(), 1.0);
  auto* field = named<design::PaperField>(home, "guideHomeInputKey");
  ASSERT_TRUE(field) << "the ask body with its field";
  EXPECT_EQ(guideTarget(guideHomeInputKey), field);
  home->state()->question->setText(u("我要怎么写简介"));
  auto* ask = named<HomeButton>(home, "askButton");
  QTest::mouseClick(ask, Qt::LeftButton, {}, ask->rect().center());
  ASSERT_TRUE(waitForRequests(kAsk, 1));
  spinFor(30);
  EXPECT_TRUE(named<QWidget>(home, "genSteps")) << "the steps replace the body while it is written";
  // The steps' names, reached and to come, read on the page and under the backdrop's glow (those
  // to come were a faded ink, 1.6:1).
  for (const design::PaperText* t : named<QWidget>(home, "genSteps")->findChildren<design::PaperText*>()) {
    if (t->objectName() == QLatin1String("waitingLine")) continue;  // the soft ink's line below them
    const design::DPalette pal = design::DQ::read(t);
    for (const QColor& page : design::textGrounds(pal))
      for (const QColor& ground : {page, design::over(JianxiaHomePage::backdropGlow(pal), page)})
        EXPECT_GE(design::contrastRatio(design::over(t->currentColour(), ground), ground), 4.5)
            << t->text().toStdString();
  }
  EXPECT_FALSE(named<QWidget>(home, "askButton"));
  saveScreenshot(&stage->window, QStringLiteral("letters_home-asking"));
  release();
  ASSERT_TRUE(spinUntil([&] { return !home->state()->asking; }));
  spinFor(30);
  ASSERT_TRUE(home->optionalCard("result"));
  EXPECT_EQ(named<HomeButton>(home, "auspiciousPill")->label(), u("吉时 21：00"));
  saveScreenshot(&stage->window, QStringLiteral("letters_home-result"));
  auto* fold = named<HomeButton>(home, "foldResult");
  QTest::mouseClick(fold, Qt::LeftButton, {}, fold->rect().center());
  spinFor(30);
  EXPECT_FALSE(home->optionalCard("result"));
  EXPECT_TRUE(home->state()->question->text().isEmpty());
  delete stage;
}

// The mode switch's segments draw their marks, titles and the lines under them themselves (three
// views inside each before, none now), the title in bold, and a line too long for a narrow
// segment is cut with an ellipsis as before.
TEST_F(HomePageTest, TheModeSegmentsDrawTheirMarksAndTextsThemselves) {
  struct Case {
    int width;
    bool cut;  // the lines under the titles no longer fit
  };
  for (const Case& c : {Case{1000, false}, Case{360, true}}) {
    SCOPED_TRACE(c.width);
    Stage* stage = nullptr;
    JianxiaHomePage* home = page({c.width, 700}, stage);
    spinFor(50);
    struct Want {
      const char* name;
      const char* title;
      const char* line;
    };
    for (const Want& w : {Want{"segmentAsk", "求笺匣", "写下问题，等一封回信"},
                          Want{"segmentTrigger", "主动触发", "不开口，也会收到"}}) {
      auto* segment = named<QWidget>(home, w.name);
      ASSERT_TRUE(segment) << w.name;
      EXPECT_TRUE(segment->findChildren<QWidget*>().isEmpty()) << w.name;
      std::vector<PaintedText> drawn = paintedTexts(segment);
      ASSERT_EQ(drawn.size(), 2u) << w.name;
      // The title first, by its weight.
      if (drawn[0].weight < drawn[1].weight) std::swap(drawn[0], drawn[1]);
      EXPECT_EQ(drawn[0].text, u(w.title));
      EXPECT_EQ(drawn[0].weight, 700);
      EXPECT_EQ(drawn[1].weight, 400);
      if (c.cut) {
        EXPECT_TRUE(drawn[1].text.endsWith(QChar(0x2026))) << drawn[1].text.toStdString();
        EXPECT_TRUE(u(w.line).startsWith(drawn[1].text.chopped(1))) << drawn[1].text.toStdString();
      } else {
        EXPECT_EQ(drawn[1].text, u(w.line));
      }
    }
    delete stage;
  }
}

TEST_F(HomePageTest, AllOpensTheLetterModule) {
  Stage* stage = nullptr;
  JianxiaHomePage* home = page({1000, 700}, stage);
  spinFor(50);
  auto* all = named<HomeButton>(home, "allLetters");
  ASSERT_TRUE(all);
  QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
  EXPECT_EQ(modules, QStringList{u("tipcase")});
  bool emptyLine = false;
  for (auto* t : home->findChildren<design::PaperText*>(QStringLiteral("emptyLine")))
    emptyLine |= t->text() == u("还没有笺匣 —— 在上面写下第一个问题试试");
  EXPECT_TRUE(emptyLine);
  delete stage;
}

}  // namespace
