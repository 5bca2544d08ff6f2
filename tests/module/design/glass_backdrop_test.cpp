// A glass dialog's frosted barrier is the page beneath it, blurred: its backdrop must line up
// with the page pixel for pixel. The page here is laid out as in the full window (a side column,
// then the page with cards that cast shadows, one inside another and one alone), the dialog opens over it as
// an alert card does, and what the dialog's backdrop holds is compared with the page as it was
// drawn before the dialog, at full size and at the reduced size the barrier's blur uses.
#include "design/ambient_background.h"
#include "design/backdrop_blur.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/surface.h"
#include "support/screenshot.h"
#include "view_fixture.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QWindow>

namespace halvo::test {
namespace {

using namespace design;

// Bands of strong colours with a mark, so a copy shifted by a few pixels shows.
class BandedPage : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor bands[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 60, 200),
                            QColor(230, 200, 40)};
    for (int y = 0, i = 0; y < height(); y += 18, ++i) p.fillRect(0, y, width(), 18, bands[i % 4]);
    p.fillRect(30, 30, 24, 24, Qt::black);
  }
};

// A card that casts the glass shadow, on the page or inside another card.
QWidget* shadowedCard(QWidget* parent, const QRect& at, QColor fill) {
  auto* card = new QWidget(parent);
  card->setGeometry(at);
  card->setAutoFillBackground(true);
  QPalette pal = card->palette();
  pal.setColor(QPalette::Window, fill);
  card->setPalette(pal);
  surfaceOf(card)->setShadows(GlassPalette::shadow(false), 12);
  return card;
}

// The share of pixels whose channels differ by more than `tolerance` between two images.
double differingShare(const QImage& a, const QImage& b, int tolerance = 40) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32).scaled(x.size());
  int differ = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) {
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        ++differ;
    }
  return double(differ) / (x.width() * x.height());
}

class GlassBackdropTest : public ViewTest {};

TEST_F(GlassBackdropTest, TheDialogsBackdropLinesUpWithThePageBeneathIt) {
  layout_->setContentsMargins(0, 0, 0, 0);
  window_->resize(640, 420);
  auto* frame = new QWidget;
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* side = new QWidget;
  side->setFixedWidth(150);
  row->addWidget(side);
  auto* page = new BandedPage;
  row->addWidget(page, 1);
  QWidget* outer = shadowedCard(page, QRect(60, 90, 300, 200), QColor(250, 250, 250));
  shadowedCard(outer, QRect(40, 40, 160, 90), QColor(30, 30, 30));
  // A card holding none, drawn straight onto the window (not through a picture of itself).
  shadowedCard(page, QRect(250, 316, 200, 56), QColor(30, 30, 30));
  show(frame);
  const QImage before = grab();

  struct Row {
    const char* name;
    bool card;
  };
  for (const Row row : {Row{"alert card", true}, Row{"bare content", false}}) {
    SCOPED_TRACE(row.name);
    GlassDialog* dialog = openGlassDialog(
        page,
        [row](GlassDialog* d) {
          if (row.card) d->showCard();
          auto* w = new QWidget;
          w->setFixedHeight(120);
          return w;
        },
        260);
    finish(dialog->transition());
    QApplication::processEvents();
    ASSERT_EQ(dialog->geometry(), window_->rect());
    // The whole window, and a part of it (the barrier grabs its area with a margin, so its
    // picture starts away from the window's corner), at full size and at the half size the
    // barrier's blur works on.
    for (const QRect area : {dialog->rect(), QRect(100, 60, 400, 300)}) {
      for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4 at %5")
                         .arg(area.x())
                         .arg(area.y())
                         .arg(area.width())
                         .arg(area.height())
                         .arg(scale)
                         .toStdString());
        const QImage below = BackdropBlur::grabBelow(dialog, area, scale);
        const QImage page =
            before.copy(area).scaled(below.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(differingShare(below, page), 0.02) << "the backdrop is the page where it lies";
      }
    }
    saveScreenshot(window_.get(), QStringLiteral("glass_backdrop_%1").arg(row.card ? "card" : "bare"));
    dialog->close();
    finish(dialog->transition());
    QApplication::processEvents();
  }
}

// A glass column straight over the ambient background, with a page beside it inside the blur's
// reach, as in the full window. Its first frame takes its backdrop from the ambient background
// alone: the page beside it is painted once for that frame, not rendered a second time into the
// column's backdrop. Right after that frame the whole backdrop replaces it, and the window then
// looks as a column that took the whole backdrop at once does.
TEST_F(GlassBackdropTest, AQuickColumnsFirstFrameLeavesThePageBesideItForTheNextFrame) {
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick ? "quick first picture" : "whole backdrop at once");
    QWidget window;
    window.resize(640, 420);
    new design::DQ(design::DPalette(false, QColor(176, 57, 46)), &window);
    auto* layers = new QWidget;
    auto* ambient = new AmbientBackground(layers, false, QColor(170, 120, 60), QColor(60, 120, 170), &window);
    ambient->setGeometry(window.rect());
    auto* page = new BandedPage;
    page->setParent(layers);
    page->setGeometry(230, 20, 390, 380);
    GlassPanelOptions options;
    options.blur = 30;
    options.width = 200;
    options.quickFirstBackdrop = quick;
    auto* column = new GlassPanel(new QWidget, options, layers);
    column->setGeometry(12, 12, 200, 396);

    // A frame begins with "|" (the window's expose or paint), then "p" for a paint of the page
    // beside the column, "c" for one of the column.
    QString order;
    struct Paints : QObject {
      QString* order;
      QWidget* page;
      QWidget* column;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
          order->append(watched == page     ? QLatin1Char('p')
                        : watched == column ? QLatin1Char('c')
                                            : QLatin1Char('|'));
        if (event->type() == QEvent::Expose) order->append(QLatin1Char('|'));
        return false;
      }
    } paints;
    paints.order = &order;
    paints.page = page;
    paints.column = column;
    page->installEventFilter(&paints);
    column->installEventFilter(&paints);

    window.winId();
    window.windowHandle()->installEventFilter(&paints);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    BackdropBlur* blur = column->backdrop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blur->grabCount() == 1; })) << order.toStdString();
    QApplication::processEvents();
    // The first frame paints the page beside the column, then the column; taking the whole
    // backdrop renders the page once more. With the quick picture that comes in a later frame.
    const QStringList frames = order.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(frames[0], quick ? QStringLiteral("pc") : QStringLiteral("pcp")) << order.toStdString();
    if (quick)
      EXPECT_TRUE(frames.size() > 1 && frames[1].contains(QStringLiteral("cp"))) << order.toStdString();
    EXPECT_EQ(blur->quickPictures(), quick ? 1 : 0);

    // Settled, the column shows the whole backdrop: a picture of it taken afresh is the same.
    const QImage settled = window.grab().toImage();
    blur->invalidate();
    const QImage fresh = window.grab().toImage();
    EXPECT_EQ(blur->grabCount(), 2);
    EXPECT_EQ(blur->quickPictures(), quick ? 1 : 0);
    EXPECT_EQ(differingShare(settled, fresh, 0), 0.0);
  }
}

}  // namespace
}  // namespace halvo::test
