// The paper kit's cards, seals, header, page frame and fields.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include "design/aura_background.h"
#include "design/font_fallbacks.h"
#include "design/envelope_card.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/route_host.h"
#include "design/wax.h"
#include "design/wax_seals.h"
#include "view_fixture.h"

using namespace halvo;
using namespace halvo::design;
using halvo::test::near;

namespace {

class PaperKitTest : public test::ViewTest {};

TEST_F(PaperKitTest, EnvelopeCardHeaderStampAndSealRules) {
  struct Case {
    const char* what;
    EnvelopeCardOptions o;
    bool stamp, plainStamp, summary, seal;
  };
  auto opts = [](QString title, QString kicker, QString summary, QString stamp, bool sealed,
                 QString position) {
    EnvelopeCardOptions o;
    o.title = title;
    o.kicker = kicker;
    o.summary = summary;
    o.stampText = stamp;
    o.sealed = sealed;
    o.sealPosition = position;
    return o;
  };
  const Case cases[] = {
      {"stamp alone", opts("", "", "", "No.1", false, "bottom"), true, false, false, false},
      {"stamp alone, sealed", opts("", "", "", "No.1", true, "bottom"), false, false, false, true},
      {"summary without header", opts("", "", "总结", "", false, "bottom"), false, false, false, false},
      {"header with stamp", opts("标题", "", "总结", "No.1", false, "bottom"), true, false, true, false},
      {"bottom seal: plain stamp text", opts("标题", "", "", "No.1", true, "bottom"), false, true, false,
       true},
      {"corner seal: no stamp", opts("标题", "", "", "No.1", true, "corner"), false, false, false, true},
      {"none: plain stamp, no seal", opts("标题", "", "", "No.1", true, "none"), false, true, false, false},
  };
  for (const Case& c : cases) {
    auto* card = show(new EnvelopeCard(new QWidget, c.o));
    EXPECT_EQ(card->stamp() != nullptr, c.stamp) << c.what;
    EXPECT_EQ(card->plainStampText() != nullptr, c.plainStamp) << c.what;
    EXPECT_EQ(card->summaryText() != nullptr, c.summary) << c.what;
    EXPECT_EQ(card->seal() != nullptr, c.seal) << c.what;
    card->hide();
  }
}

TEST_F(PaperKitTest, EnvelopeCardSealKindAndFill) {
  EnvelopeCardOptions o;
  o.title = "信";
  o.sealed = true;
  o.sealLetter = "e";
  auto* lettered = show(new EnvelopeCard(new QWidget, o));
  ASSERT_NE(qobject_cast<LetterSeal*>(lettered->seal()), nullptr);
  EXPECT_EQ(qobject_cast<LetterSeal*>(lettered->seal())->shownLetter(), "E");
  o.sealLetter.clear();
  o.sealPosition = "corner";
  auto* pouch = show(new EnvelopeCard(new QWidget, o));
  EXPECT_NE(qobject_cast<PouchStamp*>(pouch->seal()), nullptr);
  QApplication::processEvents();
  // The card's fill is the palette's card colour below the top margin.
  const QRectF box = pouch->boxRect();
  EXPECT_TRUE(near(pixelAt(pouch, QPoint(int(box.center().x()) - 60, int(box.bottom()) - 4)), Qt::white));
}

// Text in the application font draws emoji from the colour emoji font, also those a monochrome
// symbol font (reached first by the system's own fallback chain) would cover, like "✉️".
TEST(FontFallbacks, EmojiInTheApplicationFontAreInColour) {
  if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
    GTEST_SKIP() << "no colour emoji font installed";
  const QFont before = QGuiApplication::font();
  design::nameApplicationFallbacks();
  auto saturated = [](const QString& text) {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont f = QGuiApplication::font();
    f.setPixelSize(32);
    p.setFont(f);
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, text);
    p.end();
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += image.pixelColor(x, y).hsvSaturationF() > 0.3 ? 1 : 0;
    return n;
  };
  for (const char* emoji : {"\u2709\uFE0F", "\U0001F525", "\U0001F4F1"})
    EXPECT_GT(saturated(QString::fromUtf8(emoji)), 20) << emoji;
  QGuiApplication::setFont(before);
}

TEST(WaxShapeIndex, WrapsAndTreatsNegativeAsTheFirst) {
  EXPECT_EQ(WaxDisk(40, Qt::red, 7).shapeIndex(), 2);
  EXPECT_EQ(WaxDisk(40, Qt::red, -1).shapeIndex(), 0);
  EXPECT_EQ(&WaxShape::at(7), &WaxShape::at(2));
  EXPECT_EQ(WaxShape::at(4).rotation, -9);
  EXPECT_EQ(LetterSeal("", 40).shownLetter(), "");
}

TEST(WaxPixels, LetterSealDrawsTheWaxColourOfItsLetter) {
  QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    paintWaxDisk(p, QPointF(60, 60), 80, waxColorOf("D"), 2);
  }
  // The pool's centre is the wax colour shaded by 0.9 to 0.95.
  const QColor centre = img.pixelColor(66, 70);
  const QColor wax = waxColorOf("D");
  EXPECT_TRUE(near(centre, shade(wax, 0.92), 10)) << centre.name().toStdString();
}

// A navigator stand-in: counts pops and says whether one is allowed.
class Stack : public QWidget, public RouteHost {
public:
  bool poppable = false;
  int pops = 0;
  bool canPop() const override { return poppable; }
  void pop() override { ++pops; }
};

// On the first route of a navigator the back button would lead nowhere: it is not shown, and
// its tap pops nothing. A page that comes on screen where it can be popped shows it.
TEST_F(PaperKitTest, BackButtonShowsAndPopsOnlyWhenTheRouteMayBePopped) {
  auto* stack = show(new Stack);
  stack->setFixedHeight(140);
  auto* title = new PageTitle("页", "", true, "", {}, stack);
  title->setGeometry(0, 0, 400, 120);
  title->show();
  QApplication::processEvents();
  EXPECT_FALSE(title->backButton()->isVisible());
  emit title->backButton()->tapped();
  EXPECT_EQ(stack->pops, 0);
  title->hide();
  stack->poppable = true;
  title->show();
  QApplication::processEvents();
  ASSERT_TRUE(title->backButton()->isVisible());
  QTest::mouseClick(title->backButton(), Qt::LeftButton, {}, QPoint(17, 17));
  EXPECT_EQ(stack->pops, 1);
  // Shown on its own, outside any navigator, a page keeps its back button.
  auto* alone = show(new PageTitle("页"));
  EXPECT_TRUE(alone->backButton()->isVisible());
}

TEST_F(PaperKitTest, PageTitleRowAndPill) {
  int actions = 0;
  auto* bare = show(new PageTitle("标题", "", false, "", [&] { ++actions; }));
  EXPECT_EQ(bare->backButton(), nullptr);
  EXPECT_EQ(bare->actionPill(), nullptr);  // an action without text shows no pill
  EXPECT_EQ(bare->subtitleText(), nullptr);
  EXPECT_GE(bare->titleText()->y(), 8 + PageTitle::kRowHeight);  // the 40 px row stays
  auto* full = show(new PageTitle("标题", "副标题", true, "保存", [&] { ++actions; }));
  ASSERT_NE(full->actionPill(), nullptr);
  QTest::mouseClick(full->actionPill(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(actions, 1);
}

TEST_F(PaperKitTest, ScaffoldScrollPaddingAndAura) {
  PaperScaffoldOptions o;
  o.title = "页";
  o.scroll = false;
  o.padding = QMargins(40, 40, 40, 40);
  o.auraAnimated = true;  // without a colour there is no aura at all
  auto* body = new QWidget;
  auto* page = show(new PaperScaffold(body, o));
  window_->resize(400, 500);
  QApplication::processEvents();
  EXPECT_EQ(page->scrollArea(), nullptr);
  EXPECT_EQ(page->aura(), nullptr);
  EXPECT_EQ(body->x(), 0);  // the padding is ignored without scrolling
  EXPECT_TRUE(near(pixelAt(page, QPoint(page->width() - 2, page->height() - 2)), QColor(0xFA, 0xF9, 0xF4)));
  setDark(true);
  QApplication::processEvents();
  EXPECT_TRUE(near(pixelAt(page, QPoint(page->width() - 2, page->height() - 2)), QColor(0x1A, 0x18, 0x17)));

  o.scroll = true;
  o.auraColour = QColor(Qt::green);
  o.auraAnimated = false;
  auto* scrolled = new PaperScaffold(new QWidget, o);
  EXPECT_NE(scrolled->scrollArea(), nullptr);
  ASSERT_NE(scrolled->aura(), nullptr);
  EXPECT_FALSE(scrolled->aura()->hasDustLayer());
  EXPECT_EQ(scrolled->aura()->controller(), nullptr);
  delete scrolled;
}

TEST(AuraDust, OpacityFollowsThePhaseAndOnlyTickOrBrightnessRepaint) {
  DustPainter d{0, false, Qt::red, QColor(0xC9, 0xA0, 0x63)};
  // Dot 0 at t = 0: phase -0.5, sin = -1: the floor of the light range.
  EXPECT_NEAR(d.opacityOf(0), 0.14, 1e-9);
  d.dark = true;
  EXPECT_NEAR(d.opacityOf(0), 0.10, 1e-9);
  EXPECT_EQ(d.colourOf(2), QColor(Qt::white));
  DustPainter other = d;
  other.accent = Qt::blue;
  EXPECT_FALSE(other.shouldRepaint(d));
  other.t = 0.1;
  EXPECT_TRUE(other.shouldRepaint(d));
}

TEST_F(PaperKitTest, HiddenAuraPagesShareOrDropTheirStillPicture) {
  // Pages stacked in one column as the full window's modules are: each is shown and painted in
  // turn, then hidden while the next one is visited. Only what is on screen (and a few recent
  // pictures) may stay: the kept bytes do not grow with the number of pages visited.
  auto* column = show(new QWidget);
  window_->resize(640, 480);
  QApplication::processEvents();
  auto visit = [&](int pages, QSize size, std::optional<QColor> colour) {
    QList<AuraBackground*> auras;
    for (int i = 0; i < pages; ++i) {
      auto* aura = new AuraBackground(colour, false, column);
      aura->setGeometry(QRect(QPoint(0, 0), size));
      for (AuraBackground* other : auras) other->hide();
      aura->show();
      aura->repaint();
      auras.push_back(aura);
    }
    return auras;
  };
  const QList<AuraBackground*> narrow = visit(12, QSize(300, 200), std::nullopt);
  // A picture keeps a fraction of the page's pixels each way.
  constexpr int s = AuraBackground::kStillScale;
  const qint64 one = AuraBackground::stillBytesHeld();
  EXPECT_GE(one, qint64(300 / s) * (200 / s) * 4);
  EXPECT_LT(one, 2 * qint64(300 / s) * (200 / s) * 4);

  // Pages of their own colour or size each paint their own picture; hidden, they let it go
  // but for the last one, kept for the way back.
  const QList<AuraBackground*> tinted = visit(6, QSize(300, 200), QColor(Qt::green));
  const QList<AuraBackground*> wide = visit(6, QSize(420, 200), std::nullopt);
  for (AuraBackground* aura : narrow + tinted + wide) aura->hide();
  EXPECT_EQ(AuraBackground::stillBytesHeld(), qint64(420 / s) * (200 / s) * 4);
  // A page shown again takes its picture from the cache and paints the same.
  narrow.front()->show();
  narrow.front()->repaint();
  EXPECT_EQ(narrow.front()->grab().toImage().pixelColor(20, 20), narrow.back()->grab().toImage().pixelColor(20, 20));

  // With every wash gone nothing stays.
  qDeleteAll(narrow + tinted + wide);
  EXPECT_EQ(AuraBackground::stillBytesHeld(), 0);
}

TEST_F(PaperKitTest, FieldBorderTakesTheAccentWhileFocused) {
  TextController text("");
  PaperFieldOptions o;
  o.hint = "手机号";
  auto* field = show(new PaperField(&text, o));
  auto* other = show(new QLineEdit);
  EXPECT_EQ(field->height(), 48);
  EXPECT_EQ(field->resolvedKeyboardType(), InputType::Text);
  EXPECT_TRUE(near(field->borderColour(), QColor(0, 0, 0)));  // hairline: black at alpha 0x14
  field->editor()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(field->focused());
  finish(field->focusAnimation());
  EXPECT_EQ(field->borderColour(), hexColor("#B0392E"));
  other->setFocus();
  QApplication::processEvents();
  finish(field->focusAnimation());
  EXPECT_FALSE(field->focused());
  EXPECT_EQ(field->borderColour().alpha(), 0x14);
}

TEST_F(PaperKitTest, FieldEditsGoThroughFormattersIntoTheController) {
  TextController text("");
  QStringList changes;
  PaperFieldOptions o;
  o.onChanged = [&](const QString& t) { changes << t; };
  // Digits only, at most four.
  o.inputFormatters << [](const QString&, const QString& next) {
    QString digits;
    for (QChar c : next) {
      if (c.isDigit()) digits += c;
    }
    return digits.left(4);
  };
  auto* field = show(new PaperField(&text, o));
  field->editor()->setFocus();
  QTest::keyClicks(field->lineEdit(), "1a2b345");
  EXPECT_EQ(text.text(), "1234");
  EXPECT_EQ(field->lineEdit()->text(), "1234");
  EXPECT_EQ(changes.last(), "1234");
  text.setText("99");
  EXPECT_EQ(field->lineEdit()->text(), "99");
}

TEST_F(PaperKitTest, APressAnywhereInTheBoxTypesIntoTheField) {
  // The box is taller than its editor: a press on the padding above the text, or beside it, must
  // still take the typing.
  for (const int maxLines : {1, 3}) {
    SCOPED_TRACE(maxLines);
    TextController text("");
    PaperFieldOptions o;
    o.maxLines = maxLines;
    auto* field = show(new PaperField(&text, o));
    auto* other = show(new QLineEdit);
    other->setFocus();
    QApplication::processEvents();
    const QPoint padding(field->width() - 4, 3);
    ASSERT_EQ(field->childAt(padding), nullptr);
    QTest::mouseClick(field, Qt::LeftButton, {}, padding);
    EXPECT_TRUE(field->editor()->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "Reed Walker");
    EXPECT_EQ(text.text(), "Reed Walker");
  }
}

TEST_F(PaperKitTest, MultiLineFieldStartsAtItsHeightAndGrows) {
  TextController text("");
  PaperFieldOptions o;
  o.maxLines = 2;
  o.height = 52;
  auto* field = show(new PaperField(&text, o));
  EXPECT_EQ(field->resolvedKeyboardType(), InputType::Multiline);
  EXPECT_EQ(field->height(), 52);
  EXPECT_EQ(field->layout()->contentsMargins().top(), 10);
  text.setText("一\n二\n三\n四");
  QApplication::processEvents();
  const int grown = field->height();
  EXPECT_GT(grown, 52);
  text.setText("一\n二\n三\n四\n五\n六");
  QApplication::processEvents();
  EXPECT_EQ(field->height(), grown);  // further lines scroll inside
}

TEST_F(PaperKitTest, EmptyHintTakesNoRoom) {
  auto* hint = show(new PaperHint(""));
  QApplication::processEvents();
  EXPECT_FALSE(hint->isVisible());
  EXPECT_EQ(hint->heightForWidth(200), 0);
  hint->setText("请输入手机号");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_GT(hint->heightForWidth(200), 12);
}

}  // namespace
