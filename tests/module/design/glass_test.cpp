// Glass views: fills, the cached backdrop, pressing, dialogs and page transitions.
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QPainter>
#include <QSignalSpy>

#include "design/backdrop_blur.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/liquid_hover.h"
#include "design/surface.h"
#include "view_fixture.h"
#include "widgets/bottom_sheet.h"

using namespace halvo;
using namespace halvo::design;
using halvo::test::near;

namespace {

class GlassTest : public test::ViewTest {};

TEST_F(GlassTest, PanelFillRadiusAndTint) {
  GlassPanelOptions o;
  o.radius = 1;
  o.blur = 0;
  auto* flat = show(new GlassPanel(new QWidget, o));
  EXPECT_EQ(flat->innerRadius(), 0);
  EXPECT_FALSE(flat->hasBackdropBlur());
  EXPECT_EQ(flat->fillColour(), GlassPalette::fill(false));

  o.radius = 24;
  o.tint = QColor(Qt::red);
  o.tintOpacity = 0;
  EXPECT_EQ(show(new GlassPanel(new QWidget, o))->fillColour(), GlassPalette::fill(false));
  o.tintOpacity = 1.5;  // counts as 1: the tint covers the fill
  EXPECT_EQ(colorToArgbHex(show(new GlassPanel(new QWidget, o))->fillColour()), "#FFFF0000");
  o.strong = true;
  o.tintOpacity = 0;
  EXPECT_EQ(show(new GlassPanel(new QWidget, o))->fillColour(), GlassPalette::fillStrong(false));
  EXPECT_NEAR(GlassPalette::tinted(QColor(255, 255, 255, 153), Qt::black, 0.5).alphaF(), 0.8, 1e-3);
}

TEST_F(GlassTest, PanelFollowsTheThemeBrightness) {
  GlassPanelOptions o;
  o.blur = 0;
  auto* panel = show(new GlassPanel(new QWidget, o));
  EXPECT_EQ(panel->fillColour(), GlassPalette::fill(false));
  setDark(true);
  EXPECT_EQ(panel->fillColour(), GlassPalette::fill(true));
  EXPECT_EQ(GlassPalette::shadow(true).size(), 2);
  EXPECT_EQ(GlassPalette::shadow(true)[0].spread, -8);
}

// A backdrop with a known colour on the left and another on the right.
class TwoTone : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
    p.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
  }
};

TEST_F(GlassTest, BackdropIsBlurredOnceAndKeptUntilItMoves) {
  auto* backdrop = show(new TwoTone);
  backdrop->setFixedSize(400, 240);
  GlassPanelOptions o;
  o.radius = 20;
  o.blur = 24;
  auto* panel = new GlassPanel(new QWidget, o, backdrop);
  panel->setGeometry(100, 40, 200, 160);
  panel->show();
  QApplication::processEvents();
  const QImage first = grab();
  const int grabs = panel->backdrop()->grabCount();
  EXPECT_GE(grabs, 1);
  panel->update();
  QApplication::processEvents();
  (void)grab();
  EXPECT_EQ(panel->backdrop()->grabCount(), grabs);  // cached
  // The seam between red and blue is blurred behind the panel but sharp beside it.
  const QPoint seam = panel->mapTo(window_.get(), QPoint(100, 80));
  const QColor mid = first.pixelColor(seam);
  EXPECT_GT(mid.red(), 60);
  EXPECT_GT(mid.blue(), 60);
  panel->move(90, 40);
  QApplication::processEvents();
  (void)grab();
  EXPECT_GT(panel->backdrop()->grabCount(), grabs);
}

TEST_F(GlassTest, CardBorderFollowsThePalette) {
  auto* card = show(new GlassCard(new QWidget, 16, 12, 0));
  EXPECT_EQ(card->borderColour().alpha(), 0x59);
  setDark(true);
  EXPECT_EQ(card->borderColour().alpha(), 0x1F);
}

TEST_F(GlassTest, PressableScaleShrinksOnlyWhenActive) {
  int taps = 0;
  auto* active = show(new PressableScale(new QWidget, 0.96, [&] { ++taps; }));
  active->setFixedHeight(40);
  QTest::mousePress(active, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(active->pressed());
  finish(active->scaleAnimation());
  EXPECT_DOUBLE_EQ(active->currentScale(), 0.96);
  QTest::mouseRelease(active, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(taps, 1);
  finish(active->scaleAnimation());
  EXPECT_DOUBLE_EQ(active->currentScale(), 1.0);

  auto* disabled = show(new PressableScale(
      new QWidget, 0.96, [&] { ++taps; }, false));
  auto* noTap = show(new PressableScale(new QWidget, 0.96, nullptr));
  for (PressableScale* p : {disabled, noTap}) {
    p->setFixedHeight(40);
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(p->pressed());
    EXPECT_DOUBLE_EQ(p->currentScale(), 1.0);
  }
  EXPECT_EQ(taps, 1);
}

// A card held hovered (grown by a fraction of a pixel, lifted 2.5) keeps its text as sharp as at
// rest: the content is drawn again at the size it is shown, not resampled (which blurred it).
TEST_F(GlassTest, AHoveredCardKeepsItsTextSharp) {
  auto* text = new QLabel(QStringLiteral("悬停时文字依旧清楚 Hover text stays crisp"));
  text->setStyleSheet(QStringLiteral("QLabel{background:white;color:black;font-size:14px;padding:12px;}"));
  LiquidHoverOptions o;
  o.glow = false;
  o.hoverScale = 1.006;
  o.lift = 2.5;
  o.onTap = [] {};
  auto* hover = show(new LiquidHover(text, o));
  hover->setFixedHeight(60);
  QApplication::processEvents();
  const QRect box = QRect(hover->mapTo(window_.get(), QPoint(0, 0)), hover->size()).adjusted(6, 8, -6, -8);
  // Blur turns the edges of the strokes into grey: count the pixels between ink and paper.
  auto greys = [&] {
    // Drawn as the window system's painter draws a window: with smooth pictures asked for.
    QImage image(window_->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    window_->render(&p);
    p.end();
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const int g = qGray(image.pixel(x, y));
        n += g > 60 && g < 195 ? 1 : 0;
      }
    return n;
  };
  const int idle = greys();
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), hover->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(hover, &enter);
  finish(hover->hoverAnimation());
  ASSERT_DOUBLE_EQ(hover->currentScale(), 1.006);
  const int held = greys();
  EXPECT_LT(held, idle * 1.15);
}

TEST_F(GlassTest, DialogClosesFromTheBarrierOnlyWhenAllowed) {
  show(new QWidget);
  window_->resize(600, 400);
  QApplication::processEvents();
  auto* strict = openGlassDialog(
      window_.get(),
      [](GlassDialog*) {
        auto* w = new QWidget;
        w->setFixedHeight(100);
        return w;
      },
      430, false);
  QSignalSpy strictDone(strict, &GlassDialog::finished);
  finish(strict->transition());
  EXPECT_NEAR(strict->progress(), 1.0, 1e-9);
  EXPECT_LE(strict->content()->width(), 430);
  QTest::mouseClick(strict, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(strictDone.count(), 0);
  strict->close(QVariant(42));
  ASSERT_EQ(strictDone.count(), 1);
  EXPECT_EQ(strictDone.at(0).at(0).value<std::optional<QVariant>>(), std::optional<QVariant>(42));

  auto* loose = openGlassDialog(
      window_.get(), [](GlassDialog*) { return new QWidget; }, 480);
  QSignalSpy looseDone(loose, &GlassDialog::finished);
  QTest::mouseClick(loose, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(looseDone.count(), 1);
  EXPECT_FALSE(looseDone.at(0).at(0).value<std::optional<QVariant>>().has_value());
}

// Paints a dark square over white: on the window itself (through a filter, as a frameless
// main window paints its own ground) or as a child page.
class MarkPainter : public QObject {
public:
  explicit MarkPainter(QRect mark) : mark_(mark) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      auto* w = static_cast<QWidget*>(o);
      QPainter p(w);
      p.fillRect(w->rect(), Qt::white);
      p.fillRect(mark_, Qt::black);
    }
    return false;
  }

private:
  QRect mark_;
};

class MarkedPage : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(320, 200, 40, 40), Qt::black); }
};

// Where the darkness within `box` gathers, against the level of white seen in the image.
QPointF darkCentre(const QImage& img, const QRect& box) {
  int ground = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ground = std::max(ground, qGray(img.pixel(x, y)));
  double sum = 0, sx = 0, sy = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const double d = std::max(0, ground - qGray(img.pixel(x, y)));
      sum += d;
      sx += d * (x + 0.5);
      sy += d * (y + 0.5);
    }
  return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF(-1, -1);
}

// The blurred backdrop behind a dialog lies exactly over what it blurs: the window's own
// painting and the page on it alike, with no second copy shifted by the blur's margin.
TEST_F(GlassTest, DialogBackdropLiesOverThePage) {
  MarkPainter ground(QRect(40, 40, 40, 40));
  window_->installEventFilter(&ground);
  auto* page = show(new MarkedPage);
  const QPointF pageMark = QRectF(page->mapTo(window_.get(), QPoint(320, 200)), QSizeF(40, 40)).center();
  const QImage before = grab();
  const QRect windowBox(0, 0, 200, 160);
  const QRect pageBox(QPoint(240, 180), window_->rect().bottomRight());
  EXPECT_LT(QLineF(darkCentre(before, windowBox), QPointF(60, 60)).length(), 1.0);
  EXPECT_LT(QLineF(darkCentre(before, pageBox), pageMark).length(), 1.0);

  auto* dialog = openGlassDialog(
      window_.get(),
      [](GlassDialog*) {
        auto* w = new QWidget;
        w->setFixedHeight(20);
        return w;
      },
      100);
  finish(dialog->transition());
  QApplication::processEvents();
  const QImage behind = grab();
  EXPECT_LT(QLineF(darkCentre(behind, windowBox), QPointF(60, 60)).length(), 2.0)
      << darkCentre(behind, windowBox).x() << "," << darkCentre(behind, windowBox).y();
  EXPECT_LT(QLineF(darkCentre(behind, pageBox), pageMark).length(), 2.0)
      << darkCentre(behind, pageBox).x() << "," << darkCentre(behind, pageBox).y();
  dialog->close();
  window_->removeEventFilter(&ground);
}

// The dialog's panel follows its content: a content that grows or shrinks after the dialog
// opened (a long text replaced by a short one) takes the panel with it, centred again, with no
// resize of the window.
TEST_F(GlassTest, DialogFollowsItsContentWhenItGrowsOrShrinks) {
  show(new QWidget);
  window_->resize(600, 500);
  QApplication::processEvents();
  QWidget* content = nullptr;
  auto* dialog = openGlassDialog(
      window_.get(),
      [&content](GlassDialog*) {
        content = new QWidget;
        content->setFixedHeight(300);
        return content;
      },
      430, false);
  finish(dialog->transition());
  QWidget* frame = content->parentWidget();
  const int pad = 2 * int(GlassDialog::kPadding);
  EXPECT_EQ(frame->height(), 300 + pad);
  for (const int h : {120, 260, 40}) {
    SCOPED_TRACE(h);
    content->setFixedHeight(h);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame->height(), h + pad);
    EXPECT_EQ(content->height(), h);
    EXPECT_EQ(frame->geometry().center().y(), dialog->rect().center().y());
  }
  dialog->close();
}

// The keyboard comes back to where it was when a dialog or a sheet goes: the field that had the
// focus has it again (typing and the window's shortcuts go on working without a click), whether
// the layer took the focus itself or one of its own fields held it.
TEST_F(GlassTest, DialogsAndSheetsGiveTheFocusBackWhenTheyClose) {
  auto* field = show(new QLineEdit);
  window_->resize(600, 400);
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_EQ(QApplication::focusWidget(), field);
  for (bool typedInside : {false, true}) {
    QLineEdit* inner = nullptr;
    QPointer<GlassDialog> dialog = openGlassDialog(
        window_.get(),
        [&inner](GlassDialog*) {
          inner = new QLineEdit;
          return inner;
        },
        430);
    finish(dialog->transition());
    ASSERT_NE(QApplication::focusWidget(), field);
    if (typedInside) {
      inner->setFocus();
      QTest::keyClicks(inner, QStringLiteral("ok"));
      ASSERT_EQ(QApplication::focusWidget(), inner);
    }
    dialog->close();
    finish(dialog->transition());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog.isNull());
    EXPECT_EQ(QApplication::focusWidget(), field) << "typed inside: " << typedInside;
    QTest::keyClick(window_->windowHandle(), Qt::Key_A);  // as the window system delivers it
  }
  EXPECT_EQ(field->text(), QStringLiteral("aa"));

  // A bottom sheet the same way (hiding it must not pass the keyboard to the next field in line).
  auto* next = new QLineEdit;
  layout_->addWidget(next);
  next->show();
  next->setFocus();
  QPointer<BottomSheet> sheet = new BottomSheet(window_.get(), [](BottomSheet*) { return new QLineEdit; });
  ASSERT_NE(QApplication::focusWidget(), next);
  sheet->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(sheet.isNull());
  EXPECT_EQ(QApplication::focusWidget(), next);
}

// In the program the app's view fills the engine's bare window and holds the theme and the
// palette. A dialog or a sheet opened from a page inside it covers the window within that view,
// so what it shows reads the app's theme (here dark) and not the default one (light, red).
TEST(OverlayTheme, DialogsAndSheetsOpenInsideTheViewThatHoldsTheTheme) {
  QWidget window;
  window.resize(600, 400);
  auto* windowLayout = new QVBoxLayout(&window);
  windowLayout->setContentsMargins(0, 0, 0, 0);
  auto* app = new QWidget;
  windowLayout->addWidget(app);
  new design::DQ(design::DPalette(true, design::hexColor("#D9A441")), app);
  new ThemeScope(AppTheme::build(AppearanceSettings().copyWith({{}, {}, {}, true})), app);
  auto* appLayout = new QVBoxLayout(app);
  auto* page = new QWidget;
  appLayout->addWidget(page);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_FALSE(ThemeScope::of(&window).dark);

  auto* dialog = openGlassDialog(
      page, [](GlassDialog*) { return new QWidget; }, 430);
  EXPECT_TRUE(ThemeScope::of(dialog->content()).dark);
  EXPECT_TRUE(design::DQ::of(dialog->content()).dark);
  EXPECT_EQ(dialog->geometry(), window.rect());
  dialog->close();

  auto* sheet = new BottomSheet(page, [](BottomSheet*) { return new QWidget; });
  EXPECT_TRUE(ThemeScope::of(sheet->content()).dark);
  EXPECT_TRUE(design::DQ::of(sheet->content()).dark);
  EXPECT_EQ(sheet->geometry(), window.rect());
  sheet->close();
}

TEST(GlassPageTransition, FadesAndRisesAlongTheCurves) {
  const auto start = GlassPageTransitionsBuilder::frameAt(0, 1000, false);
  EXPECT_NEAR(start.opacity, 0, 1e-9);
  EXPECT_NEAR(start.offsetY, 22, 1e-9);
  const auto end = GlassPageTransitionsBuilder::frameAt(1, 1000, false);
  EXPECT_NEAR(end.opacity, 1, 1e-9);
  EXPECT_NEAR(end.offsetY, 0, 1e-9);
  // Halfway the glass curve has nearly arrived while the exit curve has barely left.
  EXPECT_LT(GlassPageTransitionsBuilder::frameAt(0.5, 1000, false).offsetY, 3);
  EXPECT_GT(GlassPageTransitionsBuilder::frameAt(0.5, 1000, true).offsetY, 15);
}

}  // namespace
