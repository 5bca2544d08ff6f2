// The rich-text scanner as a table of HTML fixtures: what blocks each body gives, hostile
// bodies included.
#include <gtest/gtest.h>


#include "widgets/rich_html.h"

using namespace halvo::design;
using K = RichBlockKind;

namespace {

// One block as "kind:text" (+ "*" when bold, "@RRGGBB" when coloured, url for images).
QString brief(const RichHtmlBlock& b) {
  static const char* names[] = {"h", "sub", "p", "quote", "li", "img", "hr"};
  QString s = QString::fromLatin1(names[int(b.kind)]);
  if (b.kind == K::image) return s + QLatin1Char(':') + b.url;
  if (b.kind == K::divider) return s;
  s += QLatin1Char(':') + b.text;
  if (b.bold) s += QLatin1Char('*');
  if (b.colour) s += QLatin1Char('@') + b.colour->name().mid(1).toUpper();
  return s;
}

QStringList briefs(const QString& html) {
  QStringList out;
  for (const RichHtmlBlock& b : RichHtml::parse(html)) out << brief(b);
  return out;
}

TEST(RichHtmlParse, Fixtures) {
  struct Case {
    const char* html;
    QStringList expected;
  };
  const Case cases[] = {
      {"", {}},
      {"   \n\t ", {}},
      {"just words", {"p:just words"}},
      // Every text between tags is a block; b and strong do not make bold.
      {"<p>one <b>two</b></p>", {"p:one", "p:two"}},
      {"<p><strong>x</strong></p>", {"p:x"}},
      {"<p style=\"font-weight:bold\">a</p>", {"p:a*"}},
      {"<p style=\"font-weight: 600\">a</p>", {"p:a*"}},
      {"<p style=\"font-weight:599\">a</p>", {"p:a"}},
      {"<p style=\"font-weight:700\"><span style=\"font-weight:normal\">a</span></p>", {"p:a"}},
      {"<ul><li>item</li></ul>", {"li:item"}},
      {"<h1>T</h1><h2>S</h2><h3>S3</h3><h4>P</h4>", {"h:T", "sub:S", "sub:S3", "p:P"}},
      {"<p style='font-size:18px'>s</p><p style='font-size:24px'>h</p><p style='font-size:17.9px'>p</p>",
       {"sub:s", "h:h", "p:p"}},
      // Quote by element or left border, and inherited by everything inside.
      {"<blockquote><p>q <span>in</span></p></blockquote>", {"quote:q", "quote:in"}},
      {"<div style=\"border-left:3px solid\"><h1>x</h1></div>", {"quote:x"}},
      // li wins over quote; quote over size.
      {"<blockquote><li>l</li><p style='font-size:30px'>big</p></blockquote>", {"li:l", "quote:big"}},
      // Dividers: thin divs and hr; doubles merge; none at the start or the end.
      {"<hr><p>a</p><div style='height:1px'></div><hr><p>b</p><hr>", {"p:a", "hr", "p:b"}},
      {"<p>a</p><div style=\"border-top:1px solid #eee\"></div><p>b</p>", {"p:a", "hr", "p:b"}},
      {"<p>a</p><div style=\"border-top:1px;height:20px\">c</div>", {"p:a", "p:c"}},
      {"<p>a</p><div style='height:3px'></div><p>b</p>", {"p:a", "hr", "p:b"}},
      // The height pattern also reads line-height.
      {"<p>z</p><div style='line-height:2px'><p>a</p></div>", {"p:z", "hr", "p:a"}},
      // Line breaks never show a block of their own; text around them does.
      {"<p>a<br>b<br/></p>", {"p:a", "p:b"}},
      {"<br><br>", {}},
      // Entities, in order: &amp;lt; stays &lt;; unknown ones stay.
      {"<p>&amp;lt; &mdash; &hellip; &quot;x&quot; &#39;y&apos; &copy;</p>", {"p:&lt; — … \"x\" 'y' &copy;"}},
      {"<p>a&nbsp;&nbsp;b</p>", {"p:a b"}},
      // Colours: 3, 6 and 8 digits; background colour does not colour text; bad ones give none.
      {"<p style='color:#f00'>a</p>", {"p:a@FF0000"}},
      {"<p style='color:#FF3A7F9A'>a</p>", {"p:a@3A7F9A"}},
      {"<p style='background-color:#123456'>a</p>", {"p:a"}},
      {"<p style='background-color:#123456;color:#abcdef'>a</p>", {"p:a@ABCDEF"}},
      {"<p style='color:#12345'>a</p>", {"p:a"}},
      {"<p style='color:#123456'><span>in</span></p>", {"p:in@123456"}},
      // Images: the address whatever it is; the view decides what it loads.
      {"<p>x</p><img src=\"https://h/a.png\"><img alt=x>", {"p:x", "img:https://h/a.png"}},
      {"<img src='file:///etc/passwd'>", {"img:file:///etc/passwd"}},
      // Void elements open nothing, so the next text keeps its context.
      {"<li><input type=checkbox>done</li>", {"li:done"}},
      // A whole document keeps only the body's text.
      {"<!DOCTYPE html><html><head><title>T</title><meta charset=utf-8><style>p{}</style>"
       "<script>var a = '<p>x</p>';</script></head><body class=x><!-- c --><p>body</p></body></html>",
       {"p:body"}},
      {"<STYLE>a{}</STYLE><Script>b</SCRIPT><p>k</p>", {"p:k"}},
      // A body without its end: the whole text is scanned.
      {"<body><p>open</p>", {"p:open"}},
      // A closing tag removes the innermost context whatever it belongs to; the tag itself
      // is not inherited.
      {"<h1><p>a</h2>b", {"p:a", "h:b"}},
      // Not a tag: "<>" and a lone "<" are text.
      {"a <> b", {"p:a <> b"}},
      // A "<" in text starts a tag that runs to the next ">".
      {"<p>x < y</p>", {"p:x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(briefs(QString::fromUtf8(c.html)), c.expected) << c.html;
}

TEST(RichHtmlParse, FallsBackToPlainTextWhenTheScannerFindsNoBlock) {
  // The scanner drops titles; the plain text keeps them.
  EXPECT_EQ(briefs(QStringLiteral("<title>标题</title>")), QStringList{"p:标题"});
  EXPECT_TRUE(briefs(QStringLiteral("<p></p><div></div>")).isEmpty());
}

TEST(RichHtmlParse, StripTags) {
  EXPECT_EQ(
      RichHtml::stripTags(QStringLiteral("<style>x</style><p>a&nbsp;<b>b</b>\n\n c</p><script>s</script>")),
      QStringLiteral("a b c"));
  EXPECT_EQ(RichHtml::stripTags(QStringLiteral("&amp;amp;")), QStringLiteral("&amp;"));
}

TEST(RichHtmlParse, DepthKeepsTheInnermostSixtyFour) {
  // An h1 under n spans, then as many closings: while the h1 is kept, the text after the
  // closings is its heading; once the stack dropped it, that text is a plain paragraph.
  struct Case {
    int spans;
    QStringList expected;
  };
  const Case cases[] = {
      {63, {"p:x", "h:y"}},
      {64, {"p:x", "p:y"}},
      {69, {"p:x", "p:y"}},
  };
  for (const Case& c : cases) {
    QString html = QStringLiteral("<h1>") + QString(QStringLiteral("<span>")).repeated(c.spans) +
                   QStringLiteral("x") + QString(QStringLiteral("</span>")).repeated(c.spans) +
                   QStringLiteral("y");
    EXPECT_EQ(briefs(html), c.expected) << c.spans;
  }
  // 70 openings, then closings from the inside: the 64th closing empties the stack.
  const QString deep = QStringLiteral("<blockquote>") + QString(QStringLiteral("<span>")).repeated(69) +
                       QStringLiteral("a") + QString(QStringLiteral("</span>")).repeated(63) +
                       QStringLiteral("b</span>c");
  EXPECT_EQ(briefs(deep), (QStringList{"quote:a", "quote:b", "p:c"}));
}

TEST(RichHtmlParse, HostileBodiesStayCheap) {
  struct Case {
    const char* name;
    QString html;
  };
  const QString many = QString(QStringLiteral("<div>")).repeated(100000);
  const Case cases[] = {
      {"deep nesting", many + QStringLiteral("x")},
      {"unclosed styles", QString(QStringLiteral("<style>")).repeated(60000) + QStringLiteral("<p>x</p>")},
      {"unclosed scripts and comments",
       QString(QStringLiteral("<script><!--<title>")).repeated(30000) + QStringLiteral("<p>x</p>")},
      {"one endless tag", QStringLiteral("<p ") + QString(1000000, QLatin1Char('a'))},
      {"huge text", QString(2000000, QLatin1Char('w'))},
  };
  // Each case ends well inside the test's time limit only if the parser stays linear; the rich-HTML
  // fuzz target holds every input to a per-input time limit too. No clock is read here: a loaded
  // machine or a sanitizer build would make any figure meaningless.
  for (const Case& c : cases) {
    const auto blocks = RichHtml::parse(c.html);
    for (const auto& b : blocks) EXPECT_LE(b.text.size(), RichHtml::kMaxLength) << c.name;
  }
  // Past the cap nothing is read: a paragraph after it never shows.
  const QString padded = QString(RichHtml::kMaxLength, QLatin1Char(' ')) + QStringLiteral("<p>late</p>");
  EXPECT_TRUE(RichHtml::parse(QStringLiteral("<p>a</p>") + padded).size() == 1);
}

TEST(RichHtmlParse, ContextInheritance) {
  Ctx parent = Ctx::fromAttrs(
      QStringLiteral("div style=\"font-size:20px;font-weight:800;color:#00ff00;height:10px\""), nullptr);
  EXPECT_EQ(parent.tag, "div");
  EXPECT_EQ(parent.fontSize, 20);
  EXPECT_TRUE(parent.bold);
  EXPECT_EQ(parent.colour, QColor(0, 255, 0));
  EXPECT_EQ(parent.height, 10);
  const Ctx child = Ctx::fromAttrs(QStringLiteral("span"), &parent);
  EXPECT_EQ(child.tag, "span");
  EXPECT_EQ(child.fontSize, 20);
  EXPECT_TRUE(child.bold);
  EXPECT_EQ(child.colour, QColor(0, 255, 0));
  EXPECT_EQ(child.height, 10);
  const Ctx over = Ctx::fromAttrs(QStringLiteral("em style='font-weight:lighter;color:#zz0000'"), &parent);
  EXPECT_FALSE(over.bold);
  EXPECT_EQ(over.colour, QColor(0, 255, 0)) << "a colour the pattern does not take keeps the parent's";
  const Ctx bad = Ctx::fromAttrs(QStringLiteral("em style='color:#12345'"), &parent);
  EXPECT_FALSE(bad.colour.has_value()) << "five digits match the pattern but read as none";
  const Ctx top = Ctx::fromAttrs(QString(), nullptr);
  EXPECT_EQ(top.tag, "div");
}

}  // namespace
