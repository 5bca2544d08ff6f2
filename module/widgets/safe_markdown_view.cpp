#include "widgets/safe_markdown_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace halvo {

QVariant SafeMarkdownDocument::loadResource(int, const QUrl&) {
  ++refused_;
  return QVariant();
}

SafeMarkdownView::SafeMarkdownView(QWidget* parent)
    : QTextEdit(parent), doc_(new SafeMarkdownDocument(this)) {
  setDocument(doc_);
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  // Selecting and copying only: no link activation, no editing.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setCursorWidth(0);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit{background:transparent;}"));
  style_.ink = palette().color(QPalette::Text);
  style_.link = palette().color(QPalette::Link);
}

void SafeMarkdownView::setMarkdownText(const QString& markdown) {
  markdown_ = markdown;
  rebuild();
}

void SafeMarkdownView::setStyle(const SafeMarkdownStyle& style) {
  style_ = style;
  QPalette pal = palette();
  pal.setColor(QPalette::Text, style.ink);
  setPalette(pal);
  rebuild();
}

void SafeMarkdownView::setFitToContent(bool fit) {
  fit_ = fit;
  setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Expanding, fit ? QSizePolicy::Minimum : QSizePolicy::Expanding);
  updateGeometry();
}

void SafeMarkdownView::rebuild() {
  // The text is read into a document that has never been laid out: a layout asks Qt's image
  // handler for every image it meets, and that handler falls back to opening the name as a file
  // (a UNC name reaches the network). The view takes the document only once no image is left
  // in it, and laying out a finished document once is also far cheaper than re-laying it after
  // each of the many format changes below.
  auto* next = new SafeMarkdownDocument(this);
  next->setUndoRedoEnabled(false);
  fill(next, markdown_, style_);
  SafeMarkdownDocument* old = std::exchange(doc_, next);
  setDocument(next);
  delete old;
  heights_.clear();
  updateGeometry();
}

namespace {

bool isEmphasisMark(QChar c) {
  return c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('~');
}

// A line of marks and spaces alone: a rule, or the underline of a heading.
bool isRuleLine(QStringView line) {
  int marks = 0;
  for (QChar c : line) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
    if (c != QLatin1Char('*') && c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char('='))
      return false;
    ++marks;
  }
  return marks >= 3;
}

// "# Title" (one to six marks, then a blank or nothing): "#tag" is text.
bool isHeading(QStringView trimmed) {
  qsizetype marks = 0;
  while (marks < trimmed.size() && trimmed[marks] == QLatin1Char('#')) ++marks;
  return marks >= 1 && marks <= 6 &&
         (marks == trimmed.size() || trimmed[marks] == QLatin1Char(' ') || trimmed[marks] == QLatin1Char('\t'));
}

// The length of a list item's marker and its blank ("- ", "12. "), 0 when the line starts none.
qsizetype listMarker(QStringView trimmed) {
  if (trimmed.size() >= 2 &&
      (trimmed[0] == QLatin1Char('-') || trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('*')) &&
      (trimmed[1] == QLatin1Char(' ') || trimmed[1] == QLatin1Char('\t')))
    return 2;
  qsizetype digits = 0;
  while (digits < trimmed.size() && digits < 9 && trimmed[digits].isDigit()) ++digits;
  if (digits > 0 && digits + 1 < trimmed.size() &&
      (trimmed[digits] == QLatin1Char('.') || trimmed[digits] == QLatin1Char(')')) &&
      (trimmed[digits + 1] == QLatin1Char(' ') || trimmed[digits + 1] == QLatin1Char('\t')))
    return digits + 2;
  return 0;
}

// A table's delimiter row ("|---|:-:|", "--- | ---"): its number of columns, 0 when it is none.
qsizetype tableColumns(QStringView trimmed) {
  bool dash = false;
  qsizetype pipes = 0;
  for (QChar c : trimmed) {
    if (c == QLatin1Char('-')) {
      dash = true;
    } else if (c == QLatin1Char('|')) {
      ++pipes;
    } else if (c != QLatin1Char(':') && c != QLatin1Char(' ') && c != QLatin1Char('\t')) {
      return 0;
    }
  }
  if (!dash || pipes == 0) return 0;
  qsizetype columns = pipes + 1;
  if (trimmed.startsWith(QLatin1Char('|'))) --columns;
  if (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('|'))) --columns;
  return std::max<qsizetype>(columns, 1);
}

bool startsWithText(QStringView text, const char* word) {
  return text.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// The pieces a line of a paragraph adds to it: each run of emphasis marks, each end of a code
// span, each link's text, and three for each address the reader turns into a link by itself
// (http and www addresses, e-mail addresses: the link and the text around it).
qint64 linePieces(QStringView line) {
  qint64 pieces = 0;
  qsizetype i = 0;
  qsizetype ticks = 0;  // the length of the backtick run that opened a code span, 0 outside one
  while (i < line.size()) {
    const QChar c = line[i];
    if (c == QLatin1Char('\\')) {
      i += 2;  // an escaped character is text
      continue;
    }
    if (ticks == 0 && (c == QLatin1Char('h') || c == QLatin1Char('H') || c == QLatin1Char('w') ||
                       c == QLatin1Char('W')) &&
        (i == 0 || !line[i - 1].isLetterOrNumber())) {
      const QStringView rest = line.mid(i);
      if (startsWithText(rest, "http://") || startsWithText(rest, "https://") || startsWithText(rest, "www.")) {
        // A link's own address ("](https://…)") is no text of the paragraph.
        if (!(i >= 2 && line[i - 1] == QLatin1Char('(') && line[i - 2] == QLatin1Char(']'))) pieces += 3;
        while (i < line.size() && !line[i].isSpace() && line[i] != QLatin1Char(')')) ++i;
        continue;
      }
    }
    if (ticks == 0 && c == QLatin1Char('@') && i > 0 && i + 1 < line.size() && line[i - 1].isLetterOrNumber() &&
        line[i + 1].isLetterOrNumber()) {
      pieces += 3;
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    while (j < line.size() && line[j] == c) ++j;
    if (c == QLatin1Char('`')) {
      // A code span is a format change like an emphasis: its ends count, the marks inside not.
      if (ticks == 0) {
        ticks = j - i;
        ++pieces;
      } else if (ticks == j - i) {
        ticks = 0;
        ++pieces;
      }
    } else if (ticks == 0 && c == QLatin1Char('[')) {
      ++pieces;  // a link's text is a format change too
    } else if (ticks == 0 && isEmphasisMark(c) &&
               !(c == QLatin1Char('_') && i > 0 && j < line.size() && line[i - 1].isLetterOrNumber() &&
                 line[j].isLetterOrNumber())) {  // "_" inside a word is never emphasis
      ++pieces;
    }
    i = j;
  }
  return pieces;
}

// Weights far past any bound are held here: a text of a few megabytes (a table of millions of
// rows and columns) weighs more than 64 bits count, and a weight that wrapped round would let it
// through to the reader. Two held values still add up without overflowing.
constexpr qint64 kHeldWeight = qint64{1} << 61;

qint64 heldProduct(qint64 a, qint64 b) {
  if (a <= 0 || b <= 0) return 0;
  return a > kHeldWeight / b ? kHeldWeight : std::min(a * b, kHeldWeight);
}

void addHeld(qint64& weight, qint64 more) { weight = std::min(weight + more, kHeldWeight); }

}  // namespace

qint64 SafeMarkdownView::readingWeight(const QString& markdown) {
  qint64 weight = 0;
  // The paragraph (or heading, list item's or quote's paragraph) being read.
  qint64 pieces = 0;
  int blockLines = 0;  // 0: none open
  bool headerHadPipe = false;
  int quoteDepth = 0;
  // The list being read (its items, nested ones too) and the table (rows and columns).
  qint64 items = 0;
  qint64 rows = 0;
  qint64 columns = 0;
  bool afterBlank = true;
  bool fenced = false;
  QChar fence;
  const auto closeBlock = [&] {
    addHeld(weight, heldProduct(pieces, pieces));
    pieces = 0;
    blockLines = 0;
  };
  const auto closeList = [&] {
    addHeld(weight, heldProduct(items, items));
    items = 0;
  };
  // A table costs the reader some three times what a paragraph's pieces do.
  const auto closeTable = [&] {
    addHeld(weight, heldProduct(3 * columns, heldProduct(rows, rows)));
    rows = columns = 0;
  };
  qsizetype from = 0;
  while (from <= markdown.size()) {
    qsizetype end = markdown.indexOf(QLatin1Char('\n'), from);
    if (end < 0) end = markdown.size();
    const QStringView line = QStringView(markdown).mid(from, end - from);
    from = end + 1;
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
    const QStringView trimmed = line.trimmed();
    if (indent < 4 && (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~"))) &&
        (!fenced || trimmed.front() == fence)) {
      closeBlock();
      closeTable();
      fenced = !fenced;
      fence = trimmed.front();
      afterBlank = false;
      continue;
    }
    if (fenced) continue;  // code holds no formats
    // Quote marks: a deeper quote starts a block of its own; a line with fewer marks goes on with
    // the paragraph it follows (the reader's lazy continuation).
    qsizetype at = indent;
    int depth = 0;
    while (at < line.size() && line[at] == QLatin1Char('>')) {
      ++depth;
      ++at;
      while (at < line.size() && line[at] == QLatin1Char(' ')) ++at;
    }
    const QStringView content = line.mid(at).trimmed();
    if (depth > quoteDepth) closeBlock();
    if (depth > 0 || content.isEmpty()) quoteDepth = depth;
    if (content.isEmpty()) {
      closeBlock();
      closeTable();
      afterBlank = true;
      continue;
    }
    const bool wasAfterBlank = std::exchange(afterBlank, false);
    if (columns > 0) {
      if (!isHeading(content) && !isRuleLine(content)) {
        ++rows;
        // Each cell is a block of its own: a row's pieces are counted as one.
        const qint64 rowPieces = linePieces(content);
        addHeld(weight, heldProduct(rowPieces, rowPieces));
        continue;
      }
      closeTable();
    }
    // Code indented by four blanks, outside a paragraph and a list.
    if (indent >= 4 && blockLines == 0 && items == 0) continue;
    // A list ends at text that is not one of its items, after a blank line or a block of its own.
    const qsizetype marker = isRuleLine(content) ? 0 : listMarker(content);
    if (items > 0 && marker == 0 && indent < 2 && depth == 0 &&
        (wasAfterBlank || isHeading(content) || isRuleLine(content)))
      closeList();
    if (isRuleLine(content)) {
      closeBlock();
      continue;
    }
    if (isHeading(content)) {
      closeBlock();
      pieces = linePieces(content);
      closeBlock();
      continue;
    }
    if (const qsizetype cols = tableColumns(content); cols > 0 && blockLines == 1 && headerHadPipe) {
      closeBlock();
      columns = cols;
      rows = 1;
      continue;
    }
    if (marker > 0) {
      closeBlock();
      ++items;
      pieces = linePieces(content.mid(marker));
      blockLines = 1;
      headerHadPipe = false;
      continue;
    }
    // A line of the open paragraph is a piece of its own (the line break between).
    pieces += (blockLines > 0 ? 1 : 0) + linePieces(content);
    headerHadPipe = blockLines == 0 && content.contains(QLatin1Char('|'));
    ++blockLines;
  }
  closeBlock();
  closeList();
  closeTable();
  return weight;
}

void SafeMarkdownView::fill(SafeMarkdownDocument* doc, const QString& markdown,
                            const SafeMarkdownStyle& style) {
  doc->clear();
  QFont base = doc->defaultFont();
  base.setPixelSize(qRound(style.bodySize));
  doc->setDefaultFont(base);
  // Past the bound the reader would take seconds: the text is shown as typed.
  if (readsAsMarkdown(markdown))
    doc->setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                               QTextDocument::MarkdownNoHTML));
  else
    doc->setPlainText(markdown);
  // Images become a placeholder word before anything is laid out, so no image is ever asked for.
  QList<QPair<int, int>> images;
  // Ranges first: changing formats while walking the fragments would split what is walked.
  struct Range {
    int start;
    int length;
    int level;
  };
  QList<Range> styled;  // links and the fragments of large headings
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (!f.isValid()) continue;
      const QTextCharFormat cf = f.charFormat();
      if (cf.isImageFormat()) {
        images.append({f.position(), f.length()});
      } else if (cf.isAnchor() || level == 1 || level == 2) {
        styled.append({f.position(), f.length(), level});
      }
    }
  }
  // From the end, so the positions before each replacement stay valid; a styled range then
  // shifts by the length difference of every image before it.
  const int wordLength = int(QString::fromUtf8(kImageWord).size());
  for (auto it = images.crbegin(); it != images.crend(); ++it) {
    QTextCursor c(doc);
    c.setPosition(it->first);
    c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
    c.insertText(QString::fromUtf8(kImageWord), QTextCharFormat());
  }

  // One pass over the whole text for the line height and the ink, then only what differs.
  QTextCursor all(doc);
  all.select(QTextCursor::Document);
  QTextBlockFormat lines;
  lines.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
  all.mergeBlockFormat(lines);
  QTextCharFormat ink;
  ink.setForeground(style.ink);
  all.mergeCharFormat(ink);
  int imageIndex = 0;
  int shift = 0;
  for (const Range& r : styled) {
    // Ranges and images are both in document order: the shift grows as the walk passes images.
    while (imageIndex < images.size() && images[imageIndex].first < r.start) {
      shift += wordLength - images[imageIndex].second;
      ++imageIndex;
    }
    QTextCursor fc(doc);
    fc.setPosition(r.start + shift);
    fc.setPosition(r.start + shift + r.length, QTextCursor::KeepAnchor);
    const QTextCharFormat cf = fc.charFormat();
    if (r.level == 1 || r.level == 2) {
      // One fragment, one format: it is replaced whole, without the importer's relative size
      // step for headings, which would otherwise set the size from the body's (an 18 px heading
      // drew at 28 px, and any step at all overrides a pixel size).
      QTextCharFormat heading = cf;
      heading.clearProperty(QTextFormat::FontSizeAdjustment);
      QFont font = cf.font();
      font.setPixelSize(qRound(r.level == 1 ? style.h1Size : style.h2Size));
      font.setBold(true);
      heading.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
      heading.setFontWeight(QFont::Bold);
      if (cf.isAnchor()) heading.setForeground(style.link);
      fc.setCharFormat(heading);
      continue;
    }
    QTextCharFormat change;
    if (cf.isAnchor()) change.setForeground(style.link);
    fc.mergeCharFormat(change);
  }
}

QSize SafeMarkdownView::sizeHint() const {
  if (!fit_) return QTextEdit::sizeHint();
  const int w = width() > 0 ? width() : 320;
  return QSize(w, heightForWidth(w));
}

int SafeMarkdownView::heightForWidth(int width) const {
  // Layouts ask for the same few widths again and again; each answer lays out a copy of the
  // whole text.
  if (const auto it = heights_.constFind(width); it != heights_.constEnd()) return *it;
  // Measured on the document itself at that width and put back: Qt's clone of a document
  // crashes on some list and frame structures.
  const qreal shownWidth = doc_->textWidth();
  doc_->setTextWidth(width);
  const int h = int(std::ceil(doc_->size().height())) + 2;
  doc_->setTextWidth(shownWidth);
  if (heights_.size() > 8) heights_.clear();
  heights_.insert(width, h);
  return h;
}

void SafeMarkdownView::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  if (fit_ && event->oldSize().width() != event->size().width()) updateGeometry();
}

}  // namespace halvo
