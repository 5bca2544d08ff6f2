// The palette lookup, the common views and the controls of the paper kit, driven with real
// mouse events and checked on state and pixels.
#include <sys/wait.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "design/box_shadow.h"
#include "design/box_shadow_cover.h"
#include "design/count_badge.h"
#include "design/glow_button.h"
#include "design/image_blur.h"
#include "design/liquid_hover.h"
#include "design/loaders.h"
#include "design/paper_text.h"
#include "design/paper_text_counts.h"
#include "design/seg_switch.h"
#include "design/surface.h"
#include "support/fresh_process.h"
#include "support/painted_texts.h"
#include "support/pool_handoffs.h"
#include "view_fixture.h"
#include "widgets/common_views.h"

using namespace halvo;
using namespace halvo::design;
using halvo::test::near;

namespace {

class DQTest : public test::ViewTest {};

// Counts the palette-change events a dependant receives.
class Dependant : public QWidget {
public:
  int changes = 0;

protected:
  bool event(QEvent* e) override {
    if (e->type() == DQ::changeEventType()) ++changes;
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override { DQ::of(this); }
};

TEST_F(DQTest, NotifiesOnlyWhenDarkOrAccentChange) {
  auto* d = show(new Dependant);
  ASSERT_EQ(DQ::of(d), dq_->palette());
  dq_->setPalette(DPalette(false, hexColor("#b0392e")));  // equal: nobody hears of it
  EXPECT_EQ(d->changes, 0);
  dq_->setPalette(DPalette(false, hexColor("#123456")));
  EXPECT_EQ(d->changes, 1);
  dq_->setPalette(DPalette(true, hexColor("#123456")));
  EXPECT_EQ(d->changes, 2);
  const int before = dq_->dependantCount();
  delete d;
  EXPECT_EQ(dq_->dependantCount(), before - 1);
  dq_->setPalette(DPalette(false, hexColor("#123456")));  // no dangling dependant
}

TEST(DQLookup, WithoutADQViewsGetTheLightFallback) {
  QWidget orphan;
  const DPalette p = DQ::of(&orphan);
  EXPECT_FALSE(p.dark);
  EXPECT_EQ(colorToHex(p.accent), "#7A9988");
  EXPECT_EQ(DQ::read(&orphan), p);
}

class CommonViewsTest : public test::ViewTest {};

TEST_F(CommonViewsTest, AppCardFillAndBorderFollowThePalette) {
  auto* card = show(new AppCard(new QWidget, QMargins(16, 16, 16, 16)));
  card->setFixedHeight(120);
  QApplication::processEvents();
  QWidget* box = card->box();
  const QPoint centre = box->rect().center();
  EXPECT_TRUE(near(pixelAt(box, centre), QColor(Qt::white)));
  EXPECT_TRUE(near(pixelAt(box, QPoint(box->width() / 2, 0)), QColor(0xE9, 0xE3, 0xD6), 6));
  setDark(true);
  QApplication::processEvents();
  EXPECT_TRUE(near(pixelAt(box, centre), QColor(0x23, 0x21, 0x20)));
  EXPECT_TRUE(near(pixelAt(box, QPoint(box->width() / 2, 0)), QColor(0x35, 0x31, 0x30), 6));
}

// A card with a section title is drawn straight onto the window, not through a picture of its
// content: the title's glowing dot is no surface of its own (a card holding one is drawn through
// a picture on every first paint). The glow is still there around the dot, in the theme's colour.
TEST_F(CommonViewsTest, ACardWithASectionTitleIsDrawnStraightWithTheDotsGlow) {
  auto* column = new QWidget;
  auto* col = new QVBoxLayout(column);
  col->addWidget(new AppSectionTitle(QString::fromUtf8("今天的轨迹")));
  col->addStretch(1);
  auto* card = show(new AppCard(column, QMargins(16, 16, 16, 16)));
  card->setFixedHeight(120);
  window_->repaint();
  QApplication::processEvents();
  EXPECT_EQ(surfaceOf(card->box())->picturesTaken(), 0);
  auto* title = card->findChild<AppSectionTitle*>();
  ASSERT_TRUE(title);
  QWidget* dot = title->childAt(QPoint(4, title->height() / 2));
  ASSERT_TRUE(dot);
  ASSERT_EQ(dot->size(), QSize(8, 8));
  // Just above the dot the glow tints the card's white; far right of the text it does not.
  ASSERT_GE(dot->y(), 3);
  const QPoint beside(dot->geometry().center().x(), dot->y() - 2);
  const QColor glow = pixelAt(title, beside);
  EXPECT_LT(glow.green(), 250) << glow.name().toStdString();
  EXPECT_TRUE(near(pixelAt(title, QPoint(title->width() - 4, title->height() / 2)), QColor(Qt::white)));
}

// A surface whose shadows an ancestor paints (restShadowsOn) looks the same as one whose parent
// paints them: the shadows cut at the same rects and lying beneath it, at rest and lifted. No card
// is drawn through a picture of its content for a surface it holds.
TEST_F(CommonViewsTest, RestingShadowsPaintedByAnAncestorLookTheSameAndLeaveTheCardStraight) {
  // The ancestor that paints the shadows.
  using Host = QWidget;
  struct Built {
    AppCard* card;
    QWidget* chip;
  };
  auto build = [&](bool hosted) {
    auto* host = new Host;
    host->setFixedSize(220, 90);
    // A branch with 6 px of room around the chip: its shadow is cut at the branch's rect.
    auto* branch = new QWidget(host);
    branch->setGeometry(30, 14, 72, 52);
    auto* chip = new QWidget(branch);
    chip->setAutoFillBackground(true);
    QPalette pal = chip->palette();
    pal.setColor(QPalette::Window, QColor(0xD9, 0xA4, 0x41));
    chip->setPalette(pal);
    chip->setGeometry(6, 6, 60, 40);
    // A second chip with room enough for its whole shadow, straight in the host.
    auto* wide = new QWidget(host);
    wide->setAutoFillBackground(true);
    wide->setPalette(pal);
    wide->setGeometry(140, 20, 50, 40);
    for (QWidget* w : {chip, wide}) {
      surfaceOf(w)->setShadows({BoxShadow{QColor(40, 20, 0, 110), QPointF(0, 4), 12, 0}}, 8);
      if (hosted) surfaceOf(w)->restShadowsOn(host);
    }
    auto* card = new AppCard(host, QMargins(10, 10, 10, 10));
    layout_->addWidget(card);
    return Built{card, chip};
  };
  const Built own = build(false);
  const Built hosted = build(true);
  show(own.card);
  window_->repaint();
  QApplication::processEvents();
  EXPECT_TRUE(surfaceOf(hosted.chip)->shadowsRestOnHost());
  EXPECT_FALSE(surfaceOf(own.chip)->shadowsRestOnHost());
  EXPECT_EQ(surfaceOf(own.chip)->shadowHost(), own.chip->parentWidget());
  for (const Built* b : {&own, &hosted}) {
    EXPECT_EQ(surfaceOf(b->card->box())->picturesTaken(), 0);
    EXPECT_EQ(b->chip->graphicsEffect(), nullptr);
  }

  auto area = [&](const Built& b) {
    const QRect r(b.card->box()->mapTo(window_.get(), QPoint(0, 0)), b.card->box()->size());
    return grab().copy(r);
  };
  auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += !near(a.pixelColor(x, y), b.pixelColor(x, y), 2);
    return n;
  };
  const QImage ownLook = area(own);
  ASSERT_EQ(ownLook.size(), area(hosted).size());
  EXPECT_EQ(differing(ownLook, area(hosted)), 0);
  // The shadow is there: below the wide chip the card's white is darkened.
  const QPoint below =
      hosted.chip->parentWidget()->parentWidget()->mapTo(hosted.card->box(), QPoint(165, 64));
  EXPECT_LT(area(hosted).pixelColor(below).lightness(), 245);

  // Lifted, the chip is drawn through a picture of itself and its shadows rise with it; back at
  // rest the look is the same as before.
  surfaceOf(hosted.chip)->setTransform(1, 3);
  surfaceOf(own.chip)->setTransform(1, 3);
  QApplication::processEvents();
  EXPECT_TRUE(surfaceOf(hosted.chip)->shadowsRestOnHost());
  EXPECT_NE(hosted.chip->graphicsEffect(), nullptr);
  EXPECT_EQ(differing(area(own), area(hosted)), 0);
  surfaceOf(hosted.chip)->setTransform(1, 0);
  surfaceOf(own.chip)->setTransform(1, 0);
  QApplication::processEvents();
  EXPECT_EQ(hosted.chip->graphicsEffect(), nullptr);
  EXPECT_EQ(differing(ownLook, area(hosted)), 0);
}

TEST_F(CommonViewsTest, AppCardWithoutTapIsInert) {
  auto* card = show(new AppCard(new QWidget, QMargins(16, 16, 16, 16)));
  EXPECT_EQ(card->hover(), nullptr);
  EXPECT_EQ(surfaceOf(card->box())->scale(), 1.0);
}

TEST_F(CommonViewsTest, AppCardRisesOnHoverAndShrinksWhilePressed) {
  int taps = 0;
  auto* card = show(new AppCard(new QWidget, QMargins(16, 16, 16, 16), {}, [&] { ++taps; }));
  card->setFixedHeight(100);
  LiquidHover* h = card->hover();
  ASSERT_NE(h, nullptr);
  QTest::mouseMove(h, QPoint(40, 30));
  QApplication::processEvents();
  EXPECT_GT(h->hoverAnimation()->state(), QAbstractAnimation::Stopped);
  finish(h->hoverAnimation());
  EXPECT_DOUBLE_EQ(h->currentLift(), 2.5);
  EXPECT_NEAR(h->currentScale(), 1.006, 1e-9);
  QTest::mousePress(h, Qt::LeftButton, {}, QPoint(40, 30));
  EXPECT_NEAR(surfaceOf(h)->scale(), 0.975 * 1.006, 1e-9);  // at once, not animated
  QTest::mouseRelease(h, Qt::LeftButton, {}, QPoint(40, 30));
  EXPECT_EQ(taps, 1);
  EXPECT_NEAR(surfaceOf(h)->scale(), 1.006, 1e-9);
  EXPECT_EQ(h->cursor().shape(), Qt::PointingHandCursor);
}

// An opaque card hides the middle of its shadow: the layer beneath it fills only the bands the
// card leaves showing (the whole middle was a card-sized blend on every paint of the shadow, for
// nothing), and the window's pixels are those of the middle filled. A card told it is no longer
// opaque gets its whole middle again.
TEST_F(CommonViewsTest, AnOpaqueCardsShadowFillsNothingUnderTheCardAndLooksTheSame) {
  auto* card = show(new AppCard(new QWidget, QMargins(16, 16, 16, 16)));
  card->setFixedHeight(160);
  window_->repaint();
  QApplication::processEvents();
  QWidget* box = card->box();
  const qint64 boxArea = qint64(box->width()) * box->height();
  ASSERT_GT(boxArea, 0);
  // The window drawn, and the area of shadow middles that took.
  const auto drawn = [&] {
    const qint64 before = shadowMiddlePixelsFilled();
    QImage image = grab();
    return std::pair{image, shadowMiddlePixelsFilled() - before};
  };
  ASSERT_TRUE(opaqueBox(box)) << "the light card is filled opaque";
  const auto [covered, coveredFill] = drawn();
  // The layer paints before the card, which says it is opaque again as it paints.
  setOpaqueBox(box, false);
  const auto [whole, wholeFill] = drawn();
  EXPECT_GT(wholeFill, boxArea / 2);
  EXPECT_LT(coveredFill, boxArea / 10) << "filled " << coveredFill << " of a box of " << boxArea;
  EXPECT_EQ(covered, whole);
}

// A hovered card rises through a picture of itself while the pointer is over it, its shadow
// painted beneath it by its parent from the same cached pieces at every frame (nothing blurred
// per frame); back at rest it is drawn as any widget again, with no graphics effect, and looks
// as before.
TEST_F(CommonViewsTest, AHoveredCardsShadowRisesFromTheSamePiecesAndTheEffectGoesAtRest) {
  auto* card = show(new AppCard(new QWidget, QMargins(16, 16, 16, 16), {}, [] {}));
  card->setFixedHeight(100);
  LiquidHover* h = card->hover();
  ASSERT_NE(h, nullptr);
  window_->repaint();
  QApplication::processEvents();
  EXPECT_EQ(h->graphicsEffect(), nullptr);
  const QImage rest = grab();
  const int blurred = shadowCacheMisses();
  QEnterEvent enter(QPointF(40, 30), QPointF(40, 30), QPointF(h->mapToGlobal(QPoint(40, 30))));
  QApplication::sendEvent(h, &enter);
  QVariantAnimation* a = h->hoverAnimation();
  ASSERT_GT(a->state(), QAbstractAnimation::Stopped);
  for (int t = 0; t <= a->duration(); t += 24) {
    a->setCurrentTime(t);
    window_->repaint();
  }
  finish(a);
  window_->repaint();
  EXPECT_EQ(shadowCacheMisses(), blurred) << "shadow pieces blurred again while the card rose";
  EXPECT_NE(h->graphicsEffect(), nullptr);
  EXPECT_NE(grab(), rest) << "the hovered card looks as at rest";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(h, &leave);
  finish(a);
  QApplication::processEvents();
  EXPECT_EQ(h->graphicsEffect(), nullptr);
  window_->repaint();
  EXPECT_EQ(grab(), rest);
}

TEST(LiquidHoverFormula, ScaleAndGlowFollowTheEasedController) {
  struct Case {
    bool pressed;
    double c;
    double hoverScale;
  };
  for (const Case& k : {Case{false, 0, 1.1}, Case{false, 0.5, 1.1}, Case{true, 0, 1.1}, Case{true, 1, 1.14},
                        Case{false, 1, 1.0}}) {
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(k.c);
    const double expected = (k.pressed ? 0.975 : 1.0) * ((k.hoverScale - 1) * t + 1);
    LiquidHoverOptions o;
    o.hoverScale = k.hoverScale;
    o.onTap = [] {};
    LiquidHover h(new QWidget, o);
    h.hoverAnimation()->setStartValue(0.0);
    h.hoverAnimation()->setEndValue(1.0);
    h.hoverAnimation()->setDuration(1000);
    h.hoverAnimation()->setCurrentTime(static_cast<int>(k.c * 1000));
    if (k.pressed) {
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&h, &press);
    }
    EXPECT_NEAR(h.currentScale(), expected, 1e-9) << k.c;
  }
  GlowPainter g{QPointF(), 0.01, false, Qt::red};
  QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    g.paint(p, img.size());
  }
  EXPECT_EQ(img.pixelColor(20, 20).alpha(), 0);  // invisible until past 0.01
  g.t = 1;
  {
    QPainter p(&img);
    g.paint(p, img.size());
  }
  EXPECT_GT(img.pixelColor(20, 20).alpha(), img.pixelColor(1, 1).alpha());  // centred without a pointer
}

TEST_F(CommonViewsTest, LiquidHoverWithoutTapRisesButNeverShrinks) {
  LiquidHoverOptions o;
  o.lift = 3;
  auto* h = show(new LiquidHover(new QWidget, o));
  h->setFixedHeight(80);
  QTest::mouseMove(h, QPoint(4, 4));
  QTest::mouseMove(h, QPoint(10, 10));
  QApplication::processEvents();
  finish(h->hoverAnimation());
  EXPECT_DOUBLE_EQ(h->currentLift(), 3);
  QTest::mousePress(h, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(h->pressed());
  QTest::mouseRelease(h, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_NE(h->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(h->glowPainter().pointer, QPointF(10, 10));
}

// At rest the glow draws nothing: a hover holds no layer for it, only its content, until the
// pointer first comes; then the glow lies over the whole view and shows.
TEST_F(CommonViewsTest, LiquidHoverMakesItsGlowLayerWithTheFirstHover) {
  LiquidHoverOptions o;
  o.glowColour = QColor(Qt::red);
  auto* content = new QWidget;
  auto* h = show(new LiquidHover(content, o));
  h->setFixedSize(120, 60);
  QApplication::processEvents();
  EXPECT_EQ(h->findChildren<QWidget*>(), QList<QWidget*>{content});
  EXPECT_FALSE(h->glowLayer());
  const QPoint centre(60, 30);
  const QColor rest = pixelAt(h, centre);
  QTest::mouseMove(h, QPoint(50, 30));
  QTest::mouseMove(h, centre);
  QApplication::processEvents();
  finish(h->hoverAnimation());
  QWidget* layer = h->glowLayer();
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->isVisible());
  EXPECT_EQ(layer->geometry(), h->rect());
  const QColor lit = pixelAt(h, centre);
  EXPECT_GT(lit.red() - std::max(lit.green(), lit.blue()),
            rest.red() - std::max(rest.green(), rest.blue()) + 10)
      << rest.name().toStdString() << " " << lit.name().toStdString();
  // Hovered again later, it keeps the one layer.
  QTest::mouseMove(h, QPoint(200, 200));
  finish(h->hoverAnimation());
  QTest::mouseMove(h, centre);
  finish(h->hoverAnimation());
  EXPECT_EQ(h->findChildren<QWidget*>().size(), 2);
}

TEST_F(CommonViewsTest, DisabledPrimaryButtonIsHalfTransparentAndInert) {
  auto* disabled = show(new PrimaryButton("保存", nullptr));
  QApplication::processEvents();
  EXPECT_EQ(surfaceOf(disabled->pressable())->opacity(), 0.5);
  EXPECT_TRUE(surfaceOf(disabled->pressable())->shadows().isEmpty());
  EXPECT_NE(disabled->cursor().shape(), Qt::PointingHandCursor);
  QTest::mousePress(disabled->pressable(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(disabled->pressable()->pressed());
  QTest::mouseRelease(disabled->pressable(), Qt::LeftButton, {}, QPoint(10, 10));
  // On pixels: the face is the theme colour at half strength over what lies below.
  const QColor below = grab().pixelColor(2, 2);
  const QColor face = pixelAt(disabled->face(), QPoint(6, disabled->face()->height() / 2));
  const QColor theme = hexColor("#B0392E");
  EXPECT_TRUE(near(face, mixColor(below, theme, 0.5), 8)) << face.name().toStdString();
  auto* enabled = show(new PrimaryButton("保存", [] {}));
  QApplication::processEvents();
  EXPECT_EQ(surfaceOf(enabled->pressable())->shadows().size(), 2);
  EXPECT_EQ(surfaceOf(enabled->pressable())->opacity(), 1.0);
}

// A clear scroll area shows what lies behind it wherever its page draws nothing, whether the page
// was put in before the area was cleared, after, or in place of another (putting a page in turns
// the page's fill on); under the theme's style sheet a field on the page keeps its own base.
TEST_F(CommonViewsTest, AClearScrollAreaShowsWhatLiesBehindItWhenEverItsPageComes) {
  ThemeScope::of(window_.get()).applyTo(window_.get());
  QPalette behind = window_->palette();
  behind.setColor(QPalette::Window, QColor(0x2E, 0x7D, 0x32));
  window_->setPalette(behind);
  window_->setAutoFillBackground(true);
  enum class Page { Before, After, Replaced };
  for (const Page when : {Page::Before, Page::After, Page::Replaced}) {
    SCOPED_TRACE(static_cast<int>(when));
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setMinimumSize(200, 200);
    auto* field = new QLineEdit(page);
    field->setGeometry(0, 0, 120, 30);
    if (when == Page::Replaced) area->setWidget(new QWidget);
    if (when == Page::Before) area->setWidget(page);
    clearScrollBackground(area);
    if (when != Page::Before) area->setWidget(page);
    show(area);
    EXPECT_EQ(pixelAt(page, QPoint(150, 150)).name(), QStringLiteral("#2e7d32"));
    EXPECT_EQ(field->palette().color(QPalette::Base).alpha(), 255);
    layout_->removeWidget(area);
    delete area;
  }
}

TEST_F(CommonViewsTest, ScrollBarThumbDarkensWhileThePointerIsOverTheBar) {
  ThemeScope::of(window_.get()).applyTo(window_.get());
  auto* area = new QScrollArea;
  auto* content = new QWidget;
  content->setFixedSize(200, 3000);
  area->setWidget(content);
  area->setFixedHeight(220);
  show(area);
  QScrollBar* bar = area->verticalScrollBar();
  QApplication::processEvents();
  const QPoint thumb(bar->width() / 2, 8);
  const QColor idle = pixelAt(bar, thumb);
  QTest::mouseMove(bar, QPoint(bar->width() / 2, 150));
  QApplication::processEvents();
  EXPECT_TRUE(bar->property("pointerOver").toBool());
  const QColor over = pixelAt(bar, thumb);
  EXPECT_LT(over.lightness(), idle.lightness())
      << idle.name().toStdString() << " " << over.name().toStdString();
}

TEST(FullImageUrl, MakesServiceAddressesLoadable) {
  const QUrl base("https://api.example.com/v1/");
  const std::pair<QString, QString> cases[] = {
      {"", ""},
      {"  ", ""},
      {"http://x/y.png", "http://x/y.png"},
      {"https://x/y.png", "https://x/y.png"},
      {"//cdn/y.png", "https://cdn/y.png"},
      {"assets/images/p1.jpg", "assets/images/p1.jpg"},
      {"/images/p1.jpg", "/images/p1.jpg"},
      {" /upload/a.jpg ", "https://api.example.com/upload/a.jpg"},
      {"relative.png", "relative.png"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(fullImageUrl(in, base), out) << in.toStdString();
}

TEST_F(CommonViewsTest, UserAvatarFallsBackToTheEmoji) {
  auto* none = show(new UserAvatar("", "🐱", 40));
  EXPECT_EQ(none->source(), UserAvatar::Source::Emoji);
  EXPECT_EQ(none->shownEmoji(), "🐱");
  auto* asset = show(new UserAvatar("/images/p3.jpg", "", 40));
  EXPECT_EQ(asset->assetPath(), "assets/images/p3.jpg");
  // Nothing listens on port 1: the load fails and the avatar says so.
  auto* remote = show(new UserAvatar("http://127.0.0.1:1/a.png", "", 40));
  EXPECT_TRUE(QTest::qWaitFor([&] { return remote->state() == UserAvatar::State::Failed; }, 5000));
  EXPECT_EQ(remote->shownEmoji(), "🧽");
  auto* local = show(new UserAvatar("file:///etc/passwd", "x", 40));
  EXPECT_TRUE(QTest::qWaitFor([&] { return local->state() == UserAvatar::State::Failed; }, 2000));
}

class PaperControlsTest : public test::ViewTest {};

TEST_F(PaperControlsTest, GlowButtonTapsOnlyWhenEnabledAndNotBusy) {
  int taps = 0;
  auto* button = show(new GlowButton("写信", hexColor("#B0392E"), 46, [&] { ++taps; }));
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(taps, 1);

  button->setBusy(true);
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 20));
  finish(button->pressAnimation());
  EXPECT_DOUBLE_EQ(button->currentScale(), 0.96);  // still gives way
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(taps, 1);

  button->setBusy(false);
  button->setButtonEnabled(false);
  finish(button->pressAnimation());
  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(button->pressed());
  EXPECT_DOUBLE_EQ(button->currentScale(), 1.0);
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(surfaceOf(button)->opacity(), 0.5);
}

TEST_F(PaperControlsTest, SegSwitchTapReportsAndTheCallerMovesTheThumb) {
  QList<int> taps;
  SegSwitch* s = nullptr;
  s = show(new SegSwitch({"日", "周", "月"}, 0, [&](int i) {
    taps << i;
    s->setIndex(i);
  }));
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(s->thumbX(), 0);
  const QPoint third = s->segmentRect(2).center().toPoint();
  QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(third.x(), 3));  // the segment's edge, not its text
  EXPECT_EQ(taps, QList<int>{2});
  EXPECT_EQ(s->index(), 2);
  EXPECT_EQ(s->slideAnimation()->easingCurve().type(), QEasingCurve::OutBack);
  finish(s->slideAnimation());
  EXPECT_NEAR(s->thumbX(), s->targetThumbX(), 1e-6);
  EXPECT_NEAR(s->thumbX(), 2 * (s->width() - 6) / 3.0, 1e-6);
  QTest::mouseClick(s, Qt::LeftButton, {}, third);  // the selected one reports again
  EXPECT_EQ(taps, (QList<int>{2, 2}));
  EXPECT_EQ(SegSwitch({"a", "b", "c", "d"}, 0, nullptr).sizeHint().width(), 4 * 76);
}

TEST_F(PaperControlsTest, TubeBarLaysLaterTubesOverEarlierOnes) {
  auto* bar = show(new TubeBar(250, 10));
  bar->setFixedWidth(400);
  QApplication::processEvents();
  // Left half: the half third tube (red) on top; right half: the full second tube (amber).
  const QColor left = pixelAt(bar, QPoint(180, 5));
  const QColor right = pixelAt(bar, QPoint(390, 5));
  EXPECT_TRUE(near(left, hexColor("#E05D4A"), 40)) << left.name().toStdString();
  EXPECT_TRUE(near(right, hexColor("#F5B53D"), 12)) << right.name().toStdString();
}

TEST(CountBadgeText, HiddenBelowOneAndCappedAt99) {
  const std::pair<int, QString> cases[] = {{-3, ""},   {0, ""},      {1, "1"},
                                           {99, "99"}, {100, "99+"}, {4000, "99+"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(CountBadge::textOf(count), text) << count;
  EXPECT_EQ(CountBadge(0).sizeHint(), QSize(0, 0));
  EXPECT_EQ(CountBadge(5).sizeHint().height(), 16);
  EXPECT_GE(CountBadge(5).sizeHint().width(), 16);
}

// Height of the rows holding pixels unlike the chip's fill (its text), in device pixels.
int inkHeight(const QImage& image) {
  const QRgb fill = image.pixel(4, image.height() / 2);
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 6; x < image.width() - 6; ++x)
      if (qAbs(qRed(image.pixel(x, y)) - qRed(fill)) + qAbs(qGreen(image.pixel(x, y)) - qGreen(fill)) +
              qAbs(qBlue(image.pixel(x, y)) - qBlue(fill)) >
          60) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(PaperControlsTest, AnEmojiChipDrawsItsEmojiAsLargeAsTheTextOfAWordChip) {
  const QColor tone(0x2F, 0x8F, 0x83);
  auto* word = show(new GlazeChip(QString::fromUtf8("开心"), tone));
  auto* emoji = show(new GlazeChip(QString::fromUtf8("\U0001F60A"), tone));
  EXPECT_EQ(word->textSize(), 11);
  EXPECT_EQ(emoji->textSize(), 16);
  EXPECT_EQ(GlazeChip(QString::fromUtf8("\U0001F60A 开心"), tone).textSize(), 11);
  const int wordInk = inkHeight(word->grab().toImage());
  const int emojiInk = inkHeight(emoji->grab().toImage());
  ASSERT_GT(wordInk, 0);
  EXPECT_GE(emojiInk, wordInk) << "the emoji face reads at least as tall as the letters";
}

TEST(LoadingDotsOpacity, FirstFadesSecondRisesThirdStays) {
  struct Case {
    double v, a, b, c;
  };
  for (const Case& k :
       {Case{0, 1.0, 0.35, 0.675}, Case{1, 0.675, 1.0, 0.675}, Case{0.5, 0.8375, 0.675, 0.675}}) {
    const auto o = LoadingDots::opacities(k.v);
    EXPECT_NEAR(o[0], k.a, 1e-9);
    EXPECT_NEAR(o[1], k.b, 1e-9);
    EXPECT_NEAR(o[2], k.c, 1e-9);
  }
  EXPECT_EQ(LoadingDots(Qt::white, 5).controller()->duration(), 620);
}

TEST_F(PaperControlsTest, EmptyViewMarksAndOptionalHint) {
  EXPECT_EQ(EmptyView::markOf("tipcase"), "pouch");
  for (const char* k : {"diary", "ledger", "todo"}) EXPECT_EQ(EmptyView::markOf(k), "pear");
  EXPECT_EQ(EmptyView::markOf("default"), "ring");
  EXPECT_EQ(EmptyView::markOf("whatever"), "ring");
  auto* plain = show(new EmptyView("空", ""));
  EXPECT_EQ(plain->hintText(), nullptr);
  auto* hinted = show(new EmptyView("空", "写一条"));
  ASSERT_NE(hinted->hintText(), nullptr);
  EXPECT_TRUE(plain->controller()->isRunning());
  EXPECT_NEAR(EmptyView::markScaleAt(0), 0.96, 1e-9);
  EXPECT_NEAR(EmptyView::markScaleAt(1), 1.06, 1e-9);
  const auto [scale, opacity] = LoadingView::ringAt(1);
  EXPECT_NEAR(scale, 1.15, 1e-9);
  EXPECT_NEAR(opacity, 0.35, 1e-9);
}

TEST_F(PaperControlsTest, ShadowSlicesAreBlurredOnceAndReused) {
  QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
  const BoxShadow s{QColor(10, 20, 30, 77), {0, 6}, 18, 0};
  QPainter p(&img);
  paintBoxShadow(p, QRectF(40, 40, 200, 100), 18, s);
  const int misses = shadowCacheMisses();
  for (int i = 0; i < 20; ++i) paintBoxShadow(p, QRectF(40 + i, 40, 200 - i, 100 + i), 18, s);
  EXPECT_EQ(shadowCacheMisses(), misses);
}

// A surface's shadows are set while its page is built: their pieces are blurred on a worker by
// its first paint, which takes them from there and blurs nothing itself. A box too small for its
// radius still gets its shadow, from a piece its paint makes.
TEST_F(PaperControlsTest, ASurfacesShadowPiecesAreMadeAheadOfItsFirstPaint) {
  // A colour no other test uses: its pieces are not kept yet.
  const BoxShadows shadows{{QColor(3, 41, 59, 161), {0, 8}, 26, -4}, {QColor(3, 41, 59, 23), {0, 1}, 5, 0}};
  auto* holder = show(new QWidget);
  holder->setFixedSize(320, 240);
  auto* card = new QWidget(holder);
  card->setGeometry(60, 60, 160, 100);
  const int misses = shadowCacheMisses();
  const int inPaint = shadowSlicesMadeWhilePainting();
  surfaceOf(card)->setShadows(shadows, 18);
  EXPECT_EQ(shadowCacheMisses() - misses, 2);
  card->show();
  holder->repaint();
  EXPECT_EQ(shadowSlicesMadeWhilePainting(), inPaint);
  // The shadow is there: below the card, its first shadow darkens the holder's white.
  QImage img(holder->size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  holder->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_LT(qGreen(img.pixel(140, 60 + 100 + 6)), 240);
  EXPECT_EQ(qRed(img.pixel(5, 5)), 255);
  // Set again or on another card alike: nothing new to make.
  auto* twin = new QWidget(holder);
  twin->setGeometry(10, 10, 160, 100);
  surfaceOf(twin)->setShadows(shadows, 18);
  EXPECT_EQ(shadowCacheMisses() - misses, 2);
  // A box smaller than twice its radius clamps it: its paint makes that piece itself.
  auto* small = new QWidget(holder);
  small->setGeometry(250, 20, 20, 20);
  surfaceOf(small)->setShadows(shadows, 18);
  small->show();
  holder->repaint();
  EXPECT_GT(shadowSlicesMadeWhilePainting(), inPaint);
}

#if defined(__linux__)
// A page sets the shadows of many surfaces while it is built. Their pieces go to a worker of
// their own: the GUI thread starts no job on the global pool for them (each start took that
// pool's lock, and the toolkit's pooled fills of the first frame waited behind the blurs there),
// and the first paint still finds every piece made.
TEST_F(PaperControlsTest, ShadowPiecesOfABuiltPageAreMadeOffTheGlobalPool) {
  ASSERT_TRUE(test::poolHandoffsCounted());
  auto* holder = show(new QWidget);
  holder->setFixedSize(400, 300);
  const test::PoolHandoffs before = test::poolHandoffs();
  const int inPaint = shadowSlicesMadeWhilePainting();
  for (int i = 0; i < 6; ++i) {
    auto* card = new QWidget(holder);
    card->setGeometry(20 + 60 * i, 40, 50, 80);
    // Colours no other test uses: each card's two pieces are new.
    const BoxShadows shadows{{QColor(71, 5 + i, 90, 120), {0, 6}, 22, -2},
                             {QColor(71, 5 + i, 90, 20), {0, 1}, 4, 0}};
    surfaceOf(card)->setShadows(shadows, 12);
    card->show();
  }
  const test::PoolHandoffs after = test::poolHandoffs();
  EXPECT_EQ(after.globalJobs - before.globalJobs, 0);
  holder->repaint();
  EXPECT_EQ(shadowSlicesMadeWhilePainting(), inPaint);
}

// A shadow's flat middle under a tall box is filled without handing parts of the fill to the
// toolkit's pool (each hand-over made the GUI thread wait for the pool's threads; the first
// frame's shadows made 32 of them), and it stays one even colour down the box: the strips it is
// filled in meet on whole device rows, at fractional positions and device ratios too.
TEST_F(PaperControlsTest, AShadowsMiddleIsFilledWithoutTheToolkitsPoolAndWithoutSeams) {
  ASSERT_TRUE(test::poolHandoffsCounted());
  const struct {
    double dpr;
    QRectF box;
  } cases[] = {{1.0, QRectF(40, 40, 260, 520)},
               {1.5, QRectF(40.3, 40.7, 260, 520)},
               {2.0, QRectF(41, 39.5, 260, 520)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpr);
    QImage img((QSizeF(340, 620) * c.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(c.dpr);
    const BoxShadow shadow{QColor(20, 30, 40, 90), {0, 0}, 12, 0};
    const auto paint = [&] {
      img.fill(Qt::white);
      QPainter p(&img);
      p.setRenderHint(QPainter::Antialiasing);
      paintBoxShadow(p, c.box, 16, shadow);
    };
    paint();  // blurs the pieces (a paint of a shadow not asked for ahead does)
    const int before = test::poolHandoffs().toolkitFills;
    paint();
    EXPECT_EQ(test::poolHandoffs().toolkitFills - before, 0);
    const int x = int(c.box.center().x() * c.dpr);
    const QRgb middle = img.pixel(x, int(c.box.center().y() * c.dpr));
    EXPECT_LT(qGreen(middle), 255);
    // Down the middle and down the left edge's blur, every row alike.
    const int edge = int((c.box.left() - 6) * c.dpr);
    for (int y = int((c.box.top() + 40) * c.dpr); y < int((c.box.bottom() - 40) * c.dpr); ++y) {
      ASSERT_EQ(img.pixel(x, y), middle) << "row " << y;
      ASSERT_EQ(img.pixel(edge, y), img.pixel(edge, y - 1)) << "row " << y;
    }
  }
}

// A shadow around a very tall box (a long post's card in a scrolled list) is painted through the
// rows that can take paint: the strips its middle and sides are cut into follow the painter's
// clip, not the box's height (every strip down a card 200,000 px tall was painted on each step
// of a scroll).
TEST_F(PaperControlsTest, AShadowAroundATallBoxIsPaintedOnlyWhereItShows) {
  const BoxShadow shadow{QColor(20, 30, 40, 90), {0, 0}, 12, 0};
  QImage img(300, 400, QImage::Format_ARGB32_Premultiplied);
  const auto strips = [&](double height) {
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRect(0, 0, 300, 400));
    const qint64 before = shadowStripsPainted();
    paintBoxShadow(p, QRectF(40, -height / 2, 220, height), 16, shadow);
    return shadowStripsPainted() - before;
  };
  strips(1000);  // blurs the pieces
  const qint64 tall = strips(100000), taller = strips(200000);
  EXPECT_EQ(taller, tall) << "the strips grew with the box's height";
  EXPECT_LE(tall, 3 * (400 / 30 + 2)) << "the middle and two sides, each over the 400 rows shown";
  const QRgb middle = img.pixel(150, 200);
  EXPECT_LT(qGreen(middle), 255);
  for (int y = 0; y < 400; ++y) ASSERT_EQ(img.pixel(150, y), middle) << "row " << y;
}

// The worker that makes shadow pieces is no thread of the toolkit's pool, so the raster engine
// would hand parts of the pieces' antialiased shapes to that pool and wait: the pieces made
// ahead of a start's first frame added about twenty parts to the pool the first frame's own
// fills go to. It hands none, at the largest blurs and radii in use and at a device ratio of 2.
TEST_F(PaperControlsTest, ShadowPiecesMadeOnTheWorkerHandNothingToTheToolkitsPool) {
  ASSERT_TRUE(test::poolHandoffsCounted());
  dropKeptBoxShadows();
  const int before = test::poolHandoffs().toolkitFillsOffGui;
  for (const double dpr : {1.0, 2.0}) {
    // Colours no other test uses: the pieces are new.
    const BoxShadows glass{{QColor(5, 77, 31, 28), {0, 14}, 32, -8}, {QColor(5, 77, 31, 13), {0, 2}, 6, 0}};
    prepareBoxShadows(glass, 20, dpr);
    prepareBoxShadows({{QColor(5, 78, 31, 60), {0, 8}, 24, 0}}, 24, dpr);
    prepareBoxShadows({{QColor(5, 79, 31, 90), {0, 0}, 12, 0}}, 30, dpr);
  }
  dropKeptBoxShadows();  // waits for the worker
  EXPECT_EQ(test::poolHandoffs().toolkitFillsOffGui - before, 0);
}

// blurImage is three box passes, each along the rows and then down the columns, every pixel the
// rounded mean of the box around it (what lies outside counting as clear), with the box widths
// that approximate a Gaussian of the sigma. Here each mean is summed box by box, against the
// running sums, table of means and skipped clear rows of the real one, on a shadow's shape and
// on noise, at small and large sigmas.
QImage blurredBoxByBox(const QImage& input, double sigma) {
  QImage img = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0.2) return img;
  // The widths of the three boxes: the standard approximation of a Gaussian by three boxes.
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int m =
      int(std::lround((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4)));
  const int w = img.width();
  const int h = img.height();
  for (int pass = 0; pass < 3; ++pass) {
    const int width = pass < m ? lower : lower + 2;
    const int r = (width - 1) / 2;
    for (const bool rows : {true, false}) {
      const QImage from = img.copy();
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int sums[4] = {0, 0, 0, 0};
          for (int d = -r; d <= r; ++d) {
            const int sx = rows ? x + d : x;
            const int sy = rows ? y : y + d;
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
            const QRgb p = from.pixel(sx, sy);
            sums[0] += qAlpha(p);
            sums[1] += qRed(p);
            sums[2] += qGreen(p);
            sums[3] += qBlue(p);
          }
          const auto mean = [&](int k) { return (sums[k] + width / 2) / width; };
          img.setPixel(x, y, qRgba(mean(1), mean(2), mean(3), mean(0)));
        }
      }
    }
  }
  return img;
}

TEST(ImageBlur, IsThreeBoxPassesOfRoundedMeans) {
  QImage shape(90, 70, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 42, 38, 120));
    p.drawRoundedRect(QRectF(30.5, 22, 31, 26), 9, 9);
  }
  QImage noise(41, 29, QImage::Format_ARGB32_Premultiplied);
  quint32 seed = 7;
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int a = int(seed >> 24);
      noise.setPixel(x, y,
                     qRgba(a * int((seed >> 16) & 0xFF) / 255, a * int((seed >> 8) & 0xFF) / 255, a / 2, a));
    }
  }
  for (const double sigma : {0.5, 2.0, 6.27, 18.98, 40.0}) {
    SCOPED_TRACE(sigma);
    EXPECT_EQ(blurImage(shape, sigma), blurredBoxByBox(shape, sigma));
    EXPECT_EQ(blurImage(noise, sigma), blurredBoxByBox(noise, sigma));
  }
}

// A program that ends while the worker is still blurring pieces asked for ahead ends cleanly:
// the worker is done before the application object (and the toolkit's pool its painter hands
// fills to) goes. It crashed or hung at exit in most runs on one core when it was not. Run in a
// fresh process of this binary, which ends right after asking.
TEST(ShadowPieces, TheProgramEndsCleanlyWhileTheyAreBeingMade) {
  EXPECT_FRESH_PROCESS_PASSES("ShadowPieces.AskedForRightBeforeTheEnd", "the program did not end cleanly");
}

// Run on its own by the test above, in a process of its own.
TEST(ShadowPieces, AskedForRightBeforeTheEnd) {
  SKIP_UNLESS_IN_A_FRESH_PROCESS();
  // Wide blurs: each piece keeps the worker busy for a while.
  for (int i = 0; i < 8; ++i) prepareBoxShadows({{QColor(90, 12, i, 140), {0, 10}, 100, 0}}, 24, 1.0);
}
#endif

// Counts the paint events a widget receives.
class PaintCount : public QWidget {
public:
  int paints = 0;
  QColor fill = Qt::white;

protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), fill);
  }
};

// The kit's buttons sit in rows and bars of their own height (a field and "记下", a page's
// footer): Qt cuts a widget's effect at its parent's rect, which left the round button's glow a
// rectangle, shadow in the corners beside the pill and none past the row. The glow must follow
// the pill there, light and dark: shadow below the middle of the bottom edge, much less at the
// same distance beyond a corner of the button's rect, and less in the rect's own corner beside
// the pill than next to the middle of an edge. Hidden, it leaves no glow behind.
TEST_F(PaperControlsTest, AButtonsGlowFollowsItsRoundShapeInARowOfItsOwnHeight) {
  struct Kind {
    const char* name;
    std::function<QWidget*()> make;            // the widget laid in the row
    std::function<QWidget*(QWidget*)> pillOf;  // the widget whose rect is the pill
  };
  const Kind kinds[] = {
      {"GlowButton",
       [] {
         return new GlowButton(
             "记下", hexColor("#3FA089"), 46, [] {}, true, false, 88);
       },
       [](QWidget* w) { return w; }},
      {"PrimaryButton",
       [] {
         return new PrimaryButton(
             "投放", [] {}, QIcon(), false, 46);
       },
       [](QWidget* w) { return static_cast<PrimaryButton*>(w)->face(); }},
  };
  for (const bool dark : {false, true}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(kind.name) + (dark ? " dark" : " light"));
      const QColor ground = dark ? QColor(0x1E, 0x1E, 0x1C) : QColor(0xFA, 0xF7, 0xF0);
      auto* stage = new QWidget;
      stage->setAutoFillBackground(true);
      QPalette pal = stage->palette();
      pal.setColor(QPalette::Window, ground);
      stage->setPalette(pal);
      auto* stageLayout = new QVBoxLayout(stage);
      auto* row = new QWidget;  // exactly the button's size
      auto* rowLayout = new QHBoxLayout(row);
      rowLayout->setContentsMargins(0, 0, 0, 0);
      QWidget* button = kind.make();
      rowLayout->addWidget(button);
      stageLayout->addWidget(row, 0, Qt::AlignCenter);
      show(stage);
      QWidget* pill = kind.pillOf(button);
      const QRect box(pill->mapTo(window_.get(), QPoint(0, 0)), pill->size());
      ASSERT_EQ(row->height(), box.height());
      auto strength = [&](const QImage& img, QPoint at) {
        const QColor c = img.pixelColor(at);
        return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
               std::abs(c.blue() - ground.blue());
      };
      constexpr int d = 8;
      const QPoint belowMiddle(box.center().x(), box.bottom() + d);
      const QPoint beyondCorner(box.left() - d * 7 / 10, box.bottom() + d * 7 / 10);
      const QPoint rectCorner(box.left() + 1, box.bottom() - 1);
      const QPoint besideEdge(box.center().x(), box.bottom() + 2);
      EXPECT_TRUE(QTest::qWaitFor([&] { return strength(grab(), belowMiddle) >= 12; }, 3000))
          << "a glow below the button, past its row: " << strength(grab(), belowMiddle);
      const QImage img = grab();
      EXPECT_LT(strength(img, beyondCorner) * 2, strength(img, belowMiddle))
          << "beyond the corner " << strength(img, beyondCorner) << ", below the middle "
          << strength(img, belowMiddle);
      EXPECT_LT(strength(img, rectCorner), strength(img, besideEdge))
          << "in the rect's corner " << strength(img, rectCorner) << ", beside the edge "
          << strength(img, besideEdge);
      // Its glow goes with it: hidden, it leaves no shadow behind.
      button->hide();
      EXPECT_TRUE(QTest::qWaitFor([&] { return strength(grab(), belowMiddle) <= 3; }, 3000))
          << "a shadow left where the button was: " << strength(grab(), belowMiddle);
      delete stage;
    }
    setDark(!dark);
  }
}

// A card's shadow costs no painting of its content: a part of the card that changes repaints
// that part alone, the card's other parts are not painted again, and a card holding another
// card with a shadow of its own draws both.
TEST_F(PaperControlsTest, ACardWithAShadowRepaintsOnlyWhatChanged) {
  const BoxShadows shadow{BoxShadow{QColor(10, 20, 30, 77), {0, 6}, 18, 0}};
  auto* card = new QWidget;
  card->setFixedSize(300, 120);
  auto* a = new PaintCount;
  auto* b = new PaintCount;
  a->setParent(card);
  b->setParent(card);
  a->setGeometry(10, 10, 100, 100);
  b->setGeometry(150, 10, 100, 100);
  b->fill = QColor(0x20, 0x60, 0xA0);
  surfaceOf(card)->setShadows(shadow, 12);
  show(card);
  QApplication::processEvents();
  EXPECT_TRUE(near(pixelAt(b, QPoint(50, 50)), b->fill));
  const QColor under = pixelAt(card, QPoint(150, 124));
  EXPECT_LT(under.lightness(), pixelAt(card, QPoint(150, 150)).lightness()) << "the shadow below the card";
  for (int i = 0; i < 5; ++i) {
    a->update();
    QApplication::processEvents();
  }
  EXPECT_GE(a->paints, 5);
  const int bPaints = b->paints;
  a->update();
  QApplication::processEvents();
  EXPECT_EQ(b->paints, bPaints) << "the other part of the card is not painted again";

  // A card within the card, with a shadow of its own: both paint.
  auto* inner = new PaintCount;
  inner->setParent(card);
  inner->setGeometry(120, 20, 20, 60);
  inner->fill = QColor(0xA0, 0x30, 0x20);
  surfaceOf(inner)->setShadows(shadow, 4);
  inner->show();
  card->update();
  QApplication::processEvents();
  EXPECT_TRUE(near(pixelAt(inner, QPoint(10, 30)), inner->fill));
  // The outer card, holding a surface, comes as a picture kept while nothing in it changes: a
  // change of the inner card paints it again and shows.
  const int innerPaints = inner->paints;
  inner->fill = QColor(0x30, 0xA0, 0x20);
  inner->update();
  QApplication::processEvents();
  EXPECT_GT(inner->paints, innerPaints);
  EXPECT_TRUE(near(pixelAt(inner, QPoint(10, 30)), inner->fill));
  EXPECT_TRUE(near(pixelAt(b, QPoint(50, 50)), b->fill));
  // On the window's own buffer a card holding a card comes as one picture (the inner card opens
  // a painter of its own on that buffer), and shows both.
  a->update();
  QApplication::processEvents();
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window_->winId()).toImage();
  auto onScreen = [&](QWidget* w, QPoint p) { return screen.pixelColor(w->mapTo(window_.get(), p)); };
  EXPECT_TRUE(near(onScreen(inner, QPoint(10, 30)), inner->fill));
  EXPECT_TRUE(near(onScreen(b, QPoint(50, 50)), b->fill));
  EXPECT_TRUE(near(onScreen(a, QPoint(50, 50)), a->fill));
}

// A card far taller than the page that shows it (a diary entry of thousands of lines in a
// scrolling page), faded as a page coming in is faded: each picture it is drawn through holds the
// part that shows (and a margin), not the whole card, and shows what is there at every scroll
// position.
TEST_F(PaperControlsTest, AFadedCardTallerThanItsPageIsPicturedWhereItShows) {
  auto* area = new QScrollArea;
  area->setFixedSize(320, 400);
  auto* card = new QWidget;
  card->setFixedSize(300, 20000);
  auto* top = new PaintCount;
  auto* bottom = new PaintCount;
  top->setParent(card);
  bottom->setParent(card);
  top->setGeometry(0, 0, 300, 10000);
  bottom->setGeometry(0, 10000, 300, 10000);
  top->fill = QColor(0xC0, 0x30, 0x30);
  bottom->fill = QColor(0x30, 0x30, 0xC0);
  area->setWidget(card);
  Surface* effect = surfaceOf(card);
  effect->setOpacity(0.5);
  show(area);
  const qint64 shown = 320 * 400;
  for (const int at : {0, 15000}) {
    SCOPED_TRACE(at);
    area->verticalScrollBar()->setValue(at);
    const int taken = effect->picturesTaken();
    const qint64 pixels = effect->picturePixels();
    card->update();
    QApplication::processEvents();
    ASSERT_GT(effect->picturesTaken(), taken);
    EXPECT_LE((effect->picturePixels() - pixels) / (effect->picturesTaken() - taken), 2 * shown)
        << "a picture of more than what shows";
    const QColor seen = pixelAt(area->viewport(), QPoint(150, 200));
    const PaintCount* there = at < 10000 ? top : bottom;
    EXPECT_GT(at < 10000 ? seen.red() - seen.blue() : seen.blue() - seen.red(), 30)
        << seen.name().toStdString() << " where " << there->fill.name().toStdString() << " is faded";
  }
}

// A card drawn through its picture (held a little grown, as under the pointer) renders its
// content once and keeps that picture while the card is unchanged: a repaint around or under it
// lays the kept picture. A change inside it, one made while it was hidden included, takes a new
// picture that shows the change.
TEST_F(PaperControlsTest, ACardDrawnThroughItsPictureKeepsItUntilItChanges) {
  const BoxShadows shadow{BoxShadow{QColor(10, 20, 30, 77), {0, 6}, 18, 0}};
  auto* card = new QWidget;
  card->setFixedSize(300, 120);
  auto* a = new PaintCount;
  auto* b = new PaintCount;
  a->setParent(card);
  b->setParent(card);
  a->setGeometry(10, 10, 100, 100);
  b->setGeometry(150, 10, 100, 100);
  Surface* effect = surfaceOf(card);
  effect->setShadows(shadow, 12);
  effect->setTransform(1.006, 0);
  show(card);
  QApplication::processEvents();
  const int taken = effect->picturesTaken();
  const int aPaints = a->paints, bPaints = b->paints;
  ASSERT_GE(taken, 1);
  for (int i = 0; i < 3; ++i) window_->repaint();  // the window around it, the card unchanged
  EXPECT_EQ(effect->picturesTaken(), taken);
  EXPECT_EQ(a->paints, aPaints);
  EXPECT_EQ(b->paints, bPaints);

  b->fill = QColor(0x20, 0x60, 0xA0);
  b->update();
  QApplication::processEvents();
  EXPECT_EQ(effect->picturesTaken(), taken + 1);
  EXPECT_TRUE(near(pixelAt(b, QPoint(50, 50)), b->fill));

  // Changed while hidden: the update is dropped without a word to the card's picture.
  card->hide();
  QApplication::processEvents();
  b->fill = QColor(0xA0, 0x30, 0x20);
  b->update();
  card->show();
  QApplication::processEvents();
  EXPECT_TRUE(near(pixelAt(b, QPoint(50, 50)), b->fill));
  EXPECT_TRUE(near(pixelAt(a, QPoint(50, 50)), a->fill));
}

// A picture of a column rendered with render() draws its resting cards straight into itself, each
// where it stands in the column (as a grab of the column places them) with its shadow, and takes
// no picture of any card (a card drawn straight under render()'s painter through a graphics
// effect landed at twice its place).
TEST_F(PaperControlsTest, ACardRenderedIntoAPictureOfItsColumnIsDrawnStraightWhereItStands) {
  const BoxShadows shadow{BoxShadow{QColor(10, 20, 30, 77), {0, 6}, 18, 0}};
  auto* column = new QWidget;
  column->setFixedSize(360, 260);
  auto* inner = new QWidget(column);
  inner->setGeometry(30, 20, 320, 230);
  auto* card = new PaintCount;
  card->setParent(inner);
  card->setGeometry(20, 30, 200, 120);
  card->fill = QColor(0xF0, 0xE0, 0xC0);
  auto* dot = new PaintCount;
  dot->setParent(card);
  dot->setGeometry(40, 30, 50, 40);
  dot->fill = QColor(0x20, 0x60, 0xA0);
  Surface* effect = surfaceOf(card);
  effect->setShadows(shadow, 12);
  show(column);
  ASSERT_NE(column->mapTo(window_.get(), QPoint(0, 0)), QPoint(0, 0));
  const auto render = [&] {
    QPixmap shot(column->size());
    shot.fill(Qt::transparent);
    const int taken = effect->picturesTaken();
    column->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(effect->picturesTaken(), taken) << "a picture of the card was taken";
    return shot.toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const QPoint cardAt = card->mapTo(column, QPoint(0, 0));
  const QPoint inDot = cardAt + QPoint(65, 50), onPaper = cardAt + QPoint(150, 100);
  const QPoint below = cardAt + QPoint(100, 124);
  // Fresh, and again once a grab of the column has left Qt holding a picture of the card.
  const QImage fresh = render();
  const QImage grabbed = column->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage again = render();
  for (const QImage* rendered : {&fresh, &again}) {
    SCOPED_TRACE(rendered == &fresh ? "fresh" : "after a grab");
    for (const QPoint at : {inDot, onPaper}) {
      EXPECT_TRUE(near(rendered->pixelColor(at), grabbed.pixelColor(at)))
          << "at " << at.x() << "," << at.y() << ": " << rendered->pixelColor(at).name().toStdString()
          << " against the grab's " << grabbed.pixelColor(at).name().toStdString();
    }
    EXPECT_TRUE(near(rendered->pixelColor(inDot), dot->fill));
    EXPECT_GT(rendered->pixelColor(below).alpha(), 0) << "no shadow under the card";
    // The place the card would take at twice its offset holds none of it.
    EXPECT_FALSE(near(rendered->pixelColor(cardAt + inDot), dot->fill));
  }
}

// A surface laid out to no area, faded (so drawn through its picture), paints nothing and asks
// for no picture: the toolkit warned that it could not paint into an empty pixmap.
TEST_F(PaperControlsTest, AnEmptyFadedSurfacePaintsWithoutWarnings) {
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                              const QString& text) {
    if (text.contains(QLatin1String("paint"), Qt::CaseInsensitive) || text.contains(QLatin1String("render")))
      warnings << text;
  });
  auto* holder = show(new QWidget);
  holder->setFixedSize(120, 60);
  auto* empty = new QWidget(holder);
  empty->setGeometry(10, 10, 0, 40);
  surfaceOf(empty)->setOpacity(0.5);
  empty->show();
  holder->repaint();
  QApplication::processEvents();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Layout asks a wrapped text its height for the same width many times, and a paint lays it out
// again: each is one layout per text, style, line limit and width.
TEST_F(PaperControlsTest, TextLayoutIsKeptPerTextStyleAndWidth) {
  auto* t = show(new PaperText(QString::fromUtf8("一段会折行的文字，一段会折行的文字，一段会折行的文字"),
                               ts(Qt::black, 14)));
  t->setWrap(true);
  const int before = t->layouts();
  const int h = t->heightForWidth(120);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t->heightForWidth(120), h);
  EXPECT_EQ(t->layouts() - before, 1);
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  for (const Change& c :
       {Change{"text", [&] { t->setText(QString::fromUtf8("另一段会折行的文字，另一段会折行的文字")); }},
        Change{"style", [&] { t->setStyle(ts(Qt::black, 18)); }},
        Change{"line limit", [&] { t->setMaxLines(1); }}}) {
    c.apply();
    const int n = t->layouts();
    t->heightForWidth(120);
    t->heightForWidth(120);
    EXPECT_EQ(t->layouts() - n, 1) << c.what;
  }
  const int n = t->layouts();
  t->heightForWidth(240);
  EXPECT_EQ(t->layouts() - n, 1) << "another width";
}

// A short paragraph is taken as one line without being laid out only when it cannot pass the
// width: each line a wrapped text gives fits its width, whatever font draws its glyphs. A glyph
// of a fallback font can be wider than the bound the shortcut assumed (a three-em dash, the
// ligature ﷽): in a family whose own widest glyph is narrow (WenQuanYi Micro Hei, Nimbus Sans),
// three three-em dashes came back as one line of 103 px in 74 (94), their end cut off on screen.
TEST_F(PaperControlsTest, EveryLineOfAWrappedTextFitsItsWidthWhateverFontDrawsIt) {
  for (const char* family : {"", "WenQuanYi Micro Hei", "Nimbus Sans"}) {
    ui::setFontFamily(QString::fromUtf8(family));
    const TextStyle style = ts(Qt::black, 14);
    const QFontMetricsF fm(style.font());
    const double widest = std::max(fm.maxWidth(), 1.5 * fm.height());
    for (const char* text : {"\u2E3B\u2E3B\u2E3B", "\uFDFD\uFDFD", "\U00012219\U00012219", "一二三", "xyz"}) {
      const QString para = QString::fromUtf8(text);
      // The widest the shortcut would take the paragraph as one line at.
      const double width = para.size() * widest;
      const QStringList lines = PaperText::layoutLines(para, style, width, 0, true);
      EXPECT_EQ(lines.join(QString()), para) << family << ": " << text;
      // (A single glyph wider than the whole width has a line of its own, and cannot be helped.)
      for (const QString& line : lines)
        if (line.toUcs4().size() > 1)
          EXPECT_LE(fm.horizontalAdvance(line), width + 0.5)
              << family << ": " << text << ": a line " << fm.horizontalAdvance(line) << " wide in " << width;
    }
  }
  ui::setFontFamily(QString());
}

// A long text in a scroll area costs what is on screen: it is laid out once for its width (the
// size hint, asked on every layout pass, lays out nothing), each paint draws only the lines it
// exposes, and a new colour (a theme change) keeps the lines.
TEST_F(PaperControlsTest, ALongTextIsLaidOutOnceAndDrawsOnlyTheExposedLines) {
  QString text;
  for (int i = 0; i < 20000; ++i) text += QStringLiteral("第%1行\n").arg(i);
  text += QStringLiteral("末行");
  auto* area = show(new QScrollArea);
  area->setFixedSize(320, 240);
  area->setWidgetResizable(true);
  auto* t = new PaperText(text, ts(Qt::black, 14, 400, false, 0, 1.8));
  t->setWrap(true);
  area->setWidget(t);
  ASSERT_TRUE(QTest::qWaitFor([&] { return t->height() > 20000 * 14; }));
  QApplication::processEvents();
  const int layouts = t->layouts();
  EXPECT_LE(layouts, 2);
  const auto perScreen = qint64(std::ceil(area->viewport()->height() / t->style().lineAdvance())) + 2;
  ASSERT_TRUE(QTest::qWaitFor([&] { return t->linesDrawn() > 0; }));
  for (const double at : {0.0, 0.5, 1.0}) {
    area->verticalScrollBar()->setValue(int(at * area->verticalScrollBar()->maximum()));
    QApplication::processEvents();
    // The whole text asks to be painted again (a new colour does): only what is on screen is.
    const qint64 drawn = t->linesDrawn();
    t->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->linesDrawn() > drawn; })) << at;
    EXPECT_LE(t->linesDrawn() - drawn, perScreen) << at;
  }
  for (int i = 0; i < 10; ++i) t->sizeHint();
  t->setStyle(ts(Qt::darkRed, 14, 400, false, 0, 1.8));
  area->viewport()->repaint();
  EXPECT_EQ(t->layouts(), layouts);
}

// A text on one line is shaped for its width once (the size hint); its first paint shapes it
// only to draw it: a line that fits is not elided again, and a left-aligned one not measured
// again. A line too long for its width is elided once more. Whatever was skipped, the line is
// drawn as before: the whole text or its elided form, centred where asked.
TEST_F(PaperControlsTest, AOneLineTextIsMeasuredOnceBeforeItsFirstFrame) {
  const QString text = QString::fromUtf8("今天也写一封信吧");
  const TextStyle style = ts(Qt::black, 16);
  const double natural = QFontMetricsF(style.font()).horizontalAdvance(text);
  struct Case {
    const char* what;
    Qt::Alignment alignment;
    int maxLines;
    int width;  // 0: its own width
    int measures;
    bool elided;
  };
  for (const Case& c : {Case{"left", Qt::AlignLeft | Qt::AlignVCenter, 0, 0, 1, false},
                        Case{"left, one line", Qt::AlignLeft | Qt::AlignVCenter, 1, 0, 1, false},
                        Case{"centred, one line", Qt::AlignCenter, 1, 0, 1, false},
                        Case{"right, room to spare", Qt::AlignRight | Qt::AlignVCenter, 1, 400, 1, false},
                        Case{"cut, one line", Qt::AlignLeft | Qt::AlignVCenter, 1, 60, 2, true}}) {
    auto* holder = show(new QWidget);
    holder->resize(480, 60);
    auto* t = new PaperText(text, style, holder);
    t->setMaxLines(c.maxLines).setAlignment(c.alignment);
    const QSize hint = t->sizeHint();
    t->setGeometry(0, 0, c.width ? c.width : hint.width(), hint.height());
    t->show();
    holder->repaint();
    EXPECT_EQ(t->measures(), c.measures) << c.what;
    const std::vector<test::PaintedText> drawn = test::paintedTexts(holder);
    ASSERT_EQ(drawn.size(), 1u) << c.what;
    if (c.elided) {
      EXPECT_TRUE(drawn[0].text.endsWith(QChar(0x2026))) << c.what;
      EXPECT_LT(drawn[0].text.size(), text.size()) << c.what;
    } else {
      EXPECT_EQ(drawn[0].text, text) << c.what;
    }
    // Where the glyphs went: the alignment's place for the whole line.
    QImage img(t->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    t->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    int left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(img.pixel(x, y)) > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    ASSERT_GE(right, left) << c.what;
    const double start = c.alignment & Qt::AlignHCenter ? (t->width() - natural) / 2
                         : c.alignment & Qt::AlignRight ? t->width() - natural
                                                        : 0.0;
    EXPECT_NEAR(left, start, 3.0) << c.what;
    delete holder;
  }
}

// A wrapped text whose paragraphs each fit the width it is given is one line a paragraph, as the
// size hint measured them: a layout settling asks for its height at several such widths, and each
// used to lay the text out (shaping it) only to find the same lines. Where it does wrap, or has
// an empty paragraph or more paragraphs than lines, it is laid out as before. At every width the
// height and the lines drawn are the layout's.
TEST_F(PaperControlsTest, AWrappedTextThatFitsItsWidthIsNotLaidOutForEachWidth) {
  const TextStyle style = ts(Qt::black, 13);
  struct Case {
    const char* what;
    QString text;
    int maxLines;
    bool linesAsMeasured;  // fitting widths take the paragraphs as they are
  };
  for (const Case& c :
       {Case{"one paragraph", QString::fromUtf8("它看着你今天在忙什么，时机到了会主动给你一封。"), 0, true},
        Case{"two paragraphs", QString::fromUtf8("感知已关闭。\n笺匣不会知道你在做什么，也不会记下。"), 0, true},
        Case{"words", QStringLiteral("Write a question and wait for a letter"), 0, true},
        Case{"two paragraphs in two lines", QString::fromUtf8("写下问题，\n等一封回信"), 2, true},
        Case{"more paragraphs than lines", QString::fromUtf8("一\n二\n三"), 2, false},
        Case{"an empty paragraph", QString::fromUtf8("上面\n\n下面"), 0, false}}) {
    auto* holder = show(new QWidget);
    auto* t = new PaperText(c.text, style, holder);
    t->setWrap(true);
    t->setMaxLines(c.maxLines);
    t->show();
    const int hinted = t->sizeHint().width();
    // The widths a layout settling asks about, all with room for the widest paragraph and its last
    // glyph's overhang (and two tight ones, laid out).
    const std::vector<int> widths = {hinted + 200, hinted + 40, hinted + 2, hinted + 90, hinted + 300};
    std::vector<int> heights;
    for (const int w : widths)
      heights.push_back(int(std::ceil(PaperText::layoutLines(c.text, style, w, c.maxLines, true).size() *
                                      style.lineAdvance())));
    const qint64 shaped = paperTextParagraphsShaped();
    for (size_t i = 0; i < widths.size(); ++i)
      EXPECT_EQ(t->heightForWidth(widths[i]), heights[i]) << c.what << " " << widths[i];
    if (c.linesAsMeasured) EXPECT_EQ(paperTextParagraphsShaped(), shaped) << c.what;
    // Fitting, tight and wrapping widths alike draw the layout's lines.
    for (const int w : {hinted + 40, hinted, hinted - 1, hinted * 2 / 3, hinted / 3}) {
      EXPECT_EQ(t->heightForWidth(w),
                int(std::ceil(PaperText::layoutLines(c.text, style, w, c.maxLines, true).size() *
                              style.lineAdvance())))
          << c.what << " " << w;
      QStringList lines;
      for (const QString& line : PaperText::layoutLines(c.text, style, w, c.maxLines, true))
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
      t->setGeometry(0, 0, w, t->heightForWidth(w));
      holder->resize(std::max(w, 10), t->height());
      holder->repaint();
      QStringList drawn;
      for (const test::PaintedText& p : test::paintedTexts(holder))
        if (!p.text.trimmed().isEmpty()) drawn << p.text.trimmed();
      // Each text drawn is listed once.
      drawn.removeDuplicates();
      lines.removeDuplicates();
      drawn.sort();
      lines.sort();
      EXPECT_EQ(drawn, lines) << c.what << " " << w;
    }
    delete holder;
  }
}

TEST_F(PaperControlsTest, PlainTextStaysText) {
  auto* t = show(new PaperText("<b>not bold</b> &amp;", ts(Qt::black, 14)));
  // The markup is shown as typed: its width is that of the raw characters.
  const QFontMetricsF fm(ts(Qt::black, 14).font());
  EXPECT_GE(t->sizeHint().width(), static_cast<int>(fm.horizontalAdvance("<b>not bold</b> &amp;")));
}

}  // namespace
