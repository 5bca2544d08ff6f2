// The one view for service text written in Markdown (letter layers, diary entries). GitHub
// Markdown without raw HTML; nothing is ever loaded (no local files, UNC paths or network: an
// image shows as a small placeholder word); links are drawn but do nothing; the text can be
// selected and copied.
#pragma once

#include <QColor>
#include <QHash>
#include <QTextDocument>
#include <QTextEdit>

namespace halvo {

// A document that refuses every resource, and counts the refusals (tests).
class SafeMarkdownDocument : public QTextDocument {
  Q_OBJECT
public:
  explicit SafeMarkdownDocument(QObject* parent = nullptr) : QTextDocument(parent) {}
  int refusedLoads() const { return refused_; }
  void addRefusedLoads(int n) { refused_ += n; }

protected:
  QVariant loadResource(int type, const QUrl& name) override;

private:
  int refused_ = 0;
};

struct SafeMarkdownStyle {
  QColor ink;
  QColor link;
  double bodySize = 14;
  double lineHeight = 1.8;
  double h1Size = 18;
  double h2Size = 16;
};

class SafeMarkdownView : public QTextEdit {
  Q_OBJECT
public:
  static constexpr const char* kImageWord = "[图片]";

  explicit SafeMarkdownView(QWidget* parent = nullptr);

  void setMarkdownText(const QString& markdown);
  QString markdownText() const { return markdown_; }
  void setStyle(const SafeMarkdownStyle& style);
  // Grows to its content instead of scrolling (for use inside a scrolling column).
  void setFitToContent(bool fit);
  SafeMarkdownDocument* safeDocument() const { return doc_; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return fit_; }
  int heightForWidth(int width) const override;

  // Markdown to the safe document: no HTML, images replaced by the placeholder word, styled.
  static void fill(SafeMarkdownDocument* doc, const QString& markdown, const SafeMarkdownStyle& style);

  // Qt's Markdown reader takes time that grows with the square of the pieces of a paragraph (runs
  // of "*", "_" or "~", code spans' backticks, links, the links it makes of http, www and e-mail
  // addresses, and every line of the paragraph), of the items of a list and of the rows of a table
  // (times its columns, and three times as dear): 24 KB of addresses, a table of 2,000 rows or
  // 4,000 lines of one paragraph took seconds, some 45 ns times the square. A text whose weight (the sum of those squares over the
  // whole text; marks inside code left out) passes kMaxReadingWeight is shown as plain text:
  // every character as typed, at the cost of plain text. At the bound the squares cost some 25 ms,
  // less than laying out 30,000 characters; a long diary with a few marks per paragraph weighs a
  // few thousand; one paragraph may hold 724 pieces, a list 724 items, a table of three columns
  // 241 rows.
  static constexpr qint64 kMaxReadingWeight = qint64{1} << 19;
  static qint64 readingWeight(const QString& markdown);
  // Whether a text is read as Markdown (false: shown as plain text).
  static bool readsAsMarkdown(const QString& markdown) {
    return readingWeight(markdown) <= kMaxReadingWeight;
  }

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Nothing is pasted or dropped into it; a link under the mouse is text like the rest.
  bool canInsertFromMimeData(const QMimeData*) const override { return false; }

private:
  void rebuild();

  SafeMarkdownDocument* doc_;
  SafeMarkdownStyle style_;
  QString markdown_;
  bool fit_ = false;
  mutable QHash<int, int> heights_;  // heightForWidth's answers for this text and style
};

}  // namespace halvo
