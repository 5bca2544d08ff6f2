// The drawn-contrast probe on Qt's own text fields: a line edit's text and, while it is empty, its
// placeholder; a text edit's runs of one format each, in their own colours (a Markdown view's
// body and link). Qt draws these inside its own widgets, where the probe's wrapped text calls do
// not see them; they are read from the fields themselves, each against what lies behind it.
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

#include "design/backdrop_blur.h"
#include "design/palette.h"
#include "design/wax_seals.h"
#include "drawn_contrast.h"

namespace {

using halvo::design::contrastRatio;
using halvo::gallery::readTexts;
using halvo::gallery::TextReading;

const QColor kGround(0xFF, 0xFF, 0xFF);

struct Window {
  QWidget window;
  QVBoxLayout* column = new QVBoxLayout(&window);
  Window() {
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, kGround);
    pal.setColor(QPalette::Base, kGround);
    window.setPalette(pal);
    window.resize(420, 360);
  }
  void show() {
    window.show();
    QCoreApplication::processEvents();
  }
};

template <typename Field>
void colour(Field* field, QPalette::ColorRole role, const QColor& c) {
  QPalette pal = field->palette();
  pal.setColor(role, c);
  field->setPalette(pal);
}

const TextReading* find(const QList<TextReading>& readings, const QString& text) {
  for (const TextReading& r : readings)
    if (r.text == text) return &r;
  return nullptr;
}

TEST(DrawnContrast, QtFieldsAreReadInTheColoursTheyAreDrawnIn) {
  struct Case {
    const char* text;
    QColor ink;
  };
  // A grey that fails the body bound, one that passes, a faint placeholder and a dark run.
  const QColor faint(0xBB, 0xBB, 0xBB), dark(0x33, 0x33, 0x33), link(0x99, 0xAA, 0xEE);
  Window w;
  auto* typed = new QLineEdit(QStringLiteral("typed text"));
  colour(typed, QPalette::Text, faint);
  auto* hinted = new QLineEdit;
  hinted->setPlaceholderText(QStringLiteral("a hint"));
  colour(hinted, QPalette::PlaceholderText, faint);
  auto* plain = new QPlainTextEdit(QStringLiteral("plain body"));
  colour(plain, QPalette::Text, dark);
  auto* rich = new QTextEdit;
  QTextCursor at(rich->document());
  QTextCharFormat body, anchor;
  body.setForeground(dark);
  anchor.setForeground(link);
  at.insertText(QStringLiteral("body run "), body);
  at.insertText(QStringLiteral("link run"), anchor);
  for (QWidget* field : std::initializer_list<QWidget*>{typed, hinted, plain, rich}) w.column->addWidget(field);
  w.show();

  const QList<TextReading> readings = readTexts(&w.window);
  for (const Case& c : {Case{"typed text", faint}, Case{"a hint", faint}, Case{"plain body", dark},
                        Case{"body run ", dark}, Case{"link run", link}}) {
    SCOPED_TRACE(c.text);
    const TextReading* r = find(readings, QString::fromLatin1(c.text));
    ASSERT_NE(r, nullptr) << "not read";
    EXPECT_NEAR(r->ratio, contrastRatio(c.ink, kGround), 0.2);
    EXPECT_EQ(r->readable(), contrastRatio(c.ink, kGround) >= 4.5);
  }
  // Put back as they were: the text, the placeholder and each run's colour.
  EXPECT_EQ(typed->palette().color(QPalette::Text), faint);
  EXPECT_EQ(hinted->placeholderText(), QStringLiteral("a hint"));
  QTextCursor second(rich->document());
  second.setPosition(12);
  EXPECT_EQ(second.charFormat().foreground().color(), link);
  EXPECT_FALSE(rich->document()->isRedoAvailable());
}

// A page's own modal layer (the me page's help): a barrier that dims the page on purpose. The
// texts it covers are held to no bound, as under a glass dialog; those on its card are measured.
TEST(DrawnContrast, TextUnderAPagesOwnModalLayerIsHeldToNoBound) {
  class Barrier : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 102)); }
  };
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "marked" : "not marked");
    Window w;
    auto* under = new QLabel(QStringLiteral("under the layer"));
    colour(under, QPalette::WindowText, QColor(0x73, 0x6E, 0x66));
    w.column->addWidget(under);
    auto* layer = new Barrier;
    layer->setParent(&w.window);
    layer->setGeometry(w.window.rect());
    if (marked) layer->setProperty(halvo::gallery::kModalLayer, true);
    auto* card = new QLabel(QStringLiteral("on the card"), layer);
    card->setAutoFillBackground(true);
    card->setGeometry(100, 250, 200, 40);
    w.show();
    const QList<TextReading> readings = readTexts(&w.window);
    const TextReading* dimmed = find(readings, QStringLiteral("under the layer"));
    const TextReading* onCard = find(readings, QStringLiteral("on the card"));
    ASSERT_NE(dimmed, nullptr);
    ASSERT_NE(onCard, nullptr);
    EXPECT_EQ(dimmed->exempt.isEmpty(), !marked);
    EXPECT_LT(dimmed->ratio, 4.5);  // dimmed below the bound: a low unless the layer is known
    EXPECT_TRUE(onCard->exempt.isEmpty());
  }
}

// A wax piece's letter is pressed into the wax (gold over a dark shadow, with a highlight): part of
// the seal's picture, held to no bound, on every kind of piece (the pouch's stamp "R" was measured
// as text, gold on the celadon wax). The same gold as a plain text beside them is measured.
TEST(DrawnContrast, ALetterPressedIntoAWaxPieceIsPartOfItsPicture) {
  struct Case {
    const char* what;
    QString letter;
    std::function<QWidget*()> make;
  };
  using namespace halvo::design;
  const QList<Case> cases{
      {"letter seal", QStringLiteral("A"), [] { return new LetterSeal(QStringLiteral("A"), 40, -6); }},
      {"round seal", QStringLiteral("B"), [] { return new WaxSeal(40, QStringLiteral("B"), kit::teal); }},
      {"pouch stamp", QStringLiteral("R"), [] { return new PouchStamp(40, kit::gold); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    w.column->addWidget(c.make());
    auto* plain = new QLabel(QStringLiteral("plain gold"));
    colour(plain, QPalette::WindowText, kit::letterGold);
    w.column->addWidget(plain);
    w.show();
    const QList<TextReading> readings = readTexts(&w.window);
    const TextReading* pressed = find(readings, c.letter);
    const TextReading* beside = find(readings, QStringLiteral("plain gold"));
    ASSERT_NE(pressed, nullptr);
    ASSERT_NE(beside, nullptr);
    EXPECT_FALSE(pressed->exempt.isEmpty());
    EXPECT_TRUE(pressed->readable());
    EXPECT_TRUE(beside->exempt.isEmpty());
    EXPECT_FALSE(beside->readable());
  }
}

// A passing transition (the ball-to-window morph) draws the window through its effect, scaled and
// on its way in: while it is enabled the texts below it are held to no bound; an effect that is not
// a transition (a row dimmed on purpose) is measured, and so is the text once the transition ends.
TEST(DrawnContrast, TextMidTransitionIsHeldToNoBound) {
  struct Case {
    const char* what;
    bool marked, enabled;
    bool exempt;
  };
  for (const Case& c : {Case{"mid-transition", true, true, true}, Case{"dimmed on purpose", false, true, false},
                        Case{"transition ended", true, false, false}}) {
    SCOPED_TRACE(c.what);
    Window w;
    auto* holder = new QWidget;
    auto* label = new QLabel(QStringLiteral("on its way"), holder);
    label->setGeometry(10, 10, 200, 30);
    colour(label, QPalette::WindowText, QColor(0x33, 0x33, 0x33));
    holder->setMinimumHeight(60);
    auto* fade = new QGraphicsOpacityEffect(holder);
    fade->setOpacity(0.3);
    if (c.marked) fade->setProperty(halvo::gallery::kTransition, true);
    fade->setEnabled(c.enabled);
    holder->setGraphicsEffect(fade);
    w.column->addWidget(holder);
    w.show();
    const QList<TextReading> readings = readTexts(&w.window);
    const TextReading* r = find(readings, QStringLiteral("on its way"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(!r->exempt.isEmpty(), c.exempt);
    EXPECT_EQ(r->ratio >= 4.5, !c.enabled);  // faded below the bound only while the effect draws
  }
}

// A text scrolled out of its list's view is no reading, even where its box lies over another text
// below the list (a footer's): what shows of a widget's painting is clipped to it and to every
// widget above it.
TEST(DrawnContrast, ATextScrolledOutOfViewIsNotReadOnWhatLiesThere) {
  Window w;
  auto* list = new QScrollArea;
  list->setFrameShape(QFrame::NoFrame);
  list->setFixedHeight(40);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* rows = new QWidget;
  rows->setFixedSize(300, 80);
  auto* shown = new QLabel(QStringLiteral("in view"), rows);
  shown->setGeometry(0, 0, 300, 40);
  auto* hidden = new QLabel(QStringLiteral("out of view"), rows);
  hidden->setGeometry(0, 40, 300, 40);
  list->setWidget(rows);
  auto* footer = new QLabel(QStringLiteral("footer"));
  footer->setFixedHeight(40);
  colour(footer, QPalette::WindowText, QColor(0xBB, 0xBB, 0xBB));  // a low of its own
  w.column->setSpacing(0);
  w.column->setContentsMargins(0, 0, 0, 0);
  w.column->addWidget(list);
  w.column->addWidget(footer);
  w.column->addStretch(1);
  w.show();
  const QList<TextReading> readings = readTexts(&w.window);
  EXPECT_NE(find(readings, QStringLiteral("in view")), nullptr);
  EXPECT_EQ(find(readings, QStringLiteral("out of view")), nullptr);
  const TextReading* low = find(readings, QStringLiteral("footer"));
  ASSERT_NE(low, nullptr);
  EXPECT_FALSE(low->readable());
}

// A text beneath a frosted bar stacked above it (a page scrolled under a tab bar) shows only
// blurred in the bar's picture: it is no reading, and the bar's own label lying over its box is
// not read as its glyphs. A text beside the bar is read as ever.
TEST(DrawnContrast, ATextUnderAFrostedBarIsNotReadOnTheBarsLabel) {
  Window w;
  auto* page = new QWidget(&w.window);
  page->setGeometry(0, 0, 420, 360);
  auto* under = new QLabel(QStringLiteral("under the bar"), page);
  under->setGeometry(10, 300, 200, 30);
  colour(under, QPalette::WindowText, QColor(0x20, 0x20, 0x20));
  auto* beside = new QLabel(QStringLiteral("beside the bar"), page);
  beside->setGeometry(10, 200, 200, 30);
  colour(beside, QPalette::WindowText, QColor(0x20, 0x20, 0x20));
  auto* bar = new QWidget(&w.window);  // created after the page: stacked above it
  bar->setGeometry(0, 290, 420, 70);
  bar->setAutoFillBackground(true);
  colour(bar, QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
  new halvo::design::BackdropBlur(bar);
  auto* tab = new QLabel(QStringLiteral("tab tab tab tab"), bar);
  tab->setGeometry(10, 10, 200, 30);
  colour(tab, QPalette::WindowText, QColor(0x30, 0x30, 0x30));
  w.show();
  const QList<TextReading> readings = readTexts(&w.window);
  EXPECT_EQ(find(readings, QStringLiteral("under the bar")), nullptr);
  EXPECT_NE(find(readings, QStringLiteral("beside the bar")), nullptr);
  EXPECT_NE(find(readings, QStringLiteral("tab tab tab tab")), nullptr);
}

}  // namespace
