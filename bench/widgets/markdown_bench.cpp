// The safe Markdown view showing a long diary (about 76,000 characters of headings, lists,
// links, emphasis and images) and 8,000 characters of nested emphasis, against Qt's own
// setMarkdown on the same text laid out at the same width. Both end with a laid-out document.
// Then long runs of emphasis, addresses the reader makes links of, a long table, one paragraph of
// many lines and runs on lines that only look like headings, each about 30,000 characters,
// against plain text of the same length, all in the view.
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <QTextDocument>

#include "widgets/safe_markdown_view.h"

using halvo::SafeMarkdownView;

namespace {

constexpr int kWidth = 640;

QString diary() {
  QString text;
  for (int i = 0; text.size() < 76000; ++i) {
    text += QStringLiteral(
                "## 第%1天\n\n今天**天气**很好，出门*散步*，看见[一只猫](https://example.com/%1)。"
                "![照片](https://example.com/p%1.png)\n\n- 买菜\n- 读书 `第%1章`\n\n> 记一句话\n\n")
                .arg(i);
  }
  return text;
}

QString nested() {
  QString text;
  while (text.size() < 8000) text += QStringLiteral("*a **b *c **d ");
  return text;
}

QString repeated(const QString& unit, qsizetype length) {
  QString text;
  while (text.size() < length) text += unit;
  return text;
}

QString numbered(const QString& unit, qsizetype length) {
  QString text;
  for (int i = 0; text.size() < length; ++i) text += QString(unit).arg(i);
  return text;
}

// 2..4: runs of emphasis in one paragraph (a copied text); 5, 6: plain text of the same lengths;
// 7..11: http and e-mail addresses in one paragraph, a table of two columns, one paragraph of
// short lines, "#tag **a** **b**" lines.
const QString& input(int which) {
  static const QString texts[] = {diary(),
                                  nested(),
                                  repeated(QStringLiteral("**a** "), 30000),
                                  repeated(QStringLiteral("~~a~~ "), 30000),
                                  repeated(QStringLiteral("*a"), 16000),
                                  repeated(QStringLiteral("abcde "), 30000),
                                  repeated(QStringLiteral("ab"), 16000),
                                  numbered(QStringLiteral("see https://example.com/%1 now "), 30000),
                                  numbered(QStringLiteral("a%1@example.com "), 30000),
                                  QStringLiteral("|a|b|\n|---|---|\n") + numbered(QStringLiteral("|x%1|y|\n"), 30000),
                                  numbered(QStringLiteral("line number %1\n"), 30000),
                                  repeated(QStringLiteral("#tag **a** **b**\n"), 30000)};
  return texts[which];
}

void BM_QtMarkdown(benchmark::State& state) {
  const QString& text = input(int(state.range(0)));
  for (auto _ : state) {
    QTextDocument doc;
    doc.setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                          QTextDocument::MarkdownNoHTML));
    doc.setTextWidth(kWidth);
    benchmark::DoNotOptimize(doc.size());
  }
}
BENCHMARK(BM_QtMarkdown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SafeMarkdownView(benchmark::State& state) {
  const QString& text = input(int(state.range(0)));
  // The fonts' first use and the first long text, out of whichever case a filter runs first.
  static const bool warm = [] {
    SafeMarkdownView view;
    view.resize(kWidth, 480);
    view.setFitToContent(true);
    view.setMarkdownText(QStringLiteral("**a** ~~b~~ *c* d\n\n") + input(5));
    return view.heightForWidth(kWidth) > 0;
  }();
  benchmark::DoNotOptimize(warm);
  for (auto _ : state) {
    SafeMarkdownView view;
    view.resize(kWidth, 480);
    view.setFitToContent(true);
    view.setMarkdownText(text);
    benchmark::DoNotOptimize(view.heightForWidth(kWidth));
  }
}
BENCHMARK(BM_SafeMarkdownView)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"safe Markdown view / Qt, long diary", "BM_SafeMarkdownView/0", "BM_QtMarkdown/0", "aim: under 4"},
       {"safe Markdown view / Qt, nested emphasis", "BM_SafeMarkdownView/1", "BM_QtMarkdown/1",
        "aim: under 8; the widget's own cost weighs on a short text"},
       {"safe Markdown view, 30,000 characters of bold runs / plain", "BM_SafeMarkdownView/2",
        "BM_SafeMarkdownView/5", "aim: under 4"},
       {"safe Markdown view, 30,000 characters of strike-through runs / plain", "BM_SafeMarkdownView/3",
        "BM_SafeMarkdownView/5", "aim: under 4"},
       {"safe Markdown view, 16,000 characters of star runs / plain", "BM_SafeMarkdownView/4",
        "BM_SafeMarkdownView/6", "aim: under 4"},
       {"safe Markdown view, 30,000 characters of http addresses / plain", "BM_SafeMarkdownView/7",
        "BM_SafeMarkdownView/5", "aim: under 4"},
       {"safe Markdown view, 30,000 characters of e-mail addresses / plain", "BM_SafeMarkdownView/8",
        "BM_SafeMarkdownView/5", "aim: under 4"},
       {"safe Markdown view, a table of 3,000 rows / plain", "BM_SafeMarkdownView/9", "BM_SafeMarkdownView/5",
        "aim: under 4"},
       {"safe Markdown view, one paragraph of 2,000 lines / plain", "BM_SafeMarkdownView/10",
        "BM_SafeMarkdownView/5", "aim: under 4"},
       {"safe Markdown view, 30,000 characters of #tag lines with runs / plain", "BM_SafeMarkdownView/11",
        "BM_SafeMarkdownView/5", "aim: under 4"}});
}
