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

  // Emphasis runs (a run of "*", "_" or "~") the reader is given per paragraph and per text.
  // Qt's reader takes time that grows with the square of the runs in a paragraph, and faster
  // than their number over a text (30,000 characters of "**a** " took seconds), so past these
  // the marks are escaped: they show as the characters typed and cost what plain text costs.
  static constexpr int kMaxEmphasisRunsPerParagraph = 48;
  static constexpr int kMaxEmphasisRuns = 1024;
  // The text the reader is given: `markdown` with the runs past the bounds escaped (code blocks,
  // code spans, list markers and rules are left as they are). `runs` gets the runs left as marks.
  static QString boundEmphasis(const QString& markdown, int* runs = nullptr);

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
