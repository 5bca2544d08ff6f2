#include "widgets/safe_markdown_view.h"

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

bool startsBlock(QStringView trimmed) {
  if (trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char('>'))) return true;
  if (trimmed.size() >= 2 &&
      (trimmed[0] == QLatin1Char('-') || trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('*')) &&
      trimmed[1] == QLatin1Char(' '))
    return true;
  qsizetype digits = 0;
  while (digits < trimmed.size() && digits < 9 && trimmed[digits].isDigit()) ++digits;
  return digits > 0 && digits + 1 < trimmed.size() &&
         (trimmed[digits] == QLatin1Char('.') || trimmed[digits] == QLatin1Char(')')) &&
         trimmed[digits + 1] == QLatin1Char(' ');
}

}  // namespace

qint64 SafeMarkdownView::emphasisWeight(const QString& markdown) {
  qint64 weight = 0;
  qint64 paragraphRuns = 0;
  bool fenced = false;
  QChar fence;
  qsizetype from = 0;
  while (from <= markdown.size()) {
    qsizetype end = markdown.indexOf(QLatin1Char('\n'), from);
    if (end < 0) end = markdown.size();
    const QStringView line = QStringView(markdown).mid(from, end - from);
    from = end + 1;
    const QStringView trimmed = line.trimmed();
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
    const bool fenceLine =
        indent < 4 && (trimmed.startsWith(QLatin1String("```")) || trimmed.startsWith(QLatin1String("~~~")));
    // Each paragraph, list item, heading and quote line is a block of its own to the reader.
    if (trimmed.isEmpty() || startsBlock(trimmed)) {
      weight += paragraphRuns * paragraphRuns;
      paragraphRuns = 0;
    }
    if (fenceLine && (!fenced || trimmed.front() == fence)) {
      fenced = !fenced;
      fence = trimmed.front();
      continue;
    }
    // Code and rules hold no emphasis.
    if (fenced || indent >= 4 || (!line.isEmpty() && line.front() == QLatin1Char('\t')) || isRuleLine(line))
      continue;
    qsizetype i = indent;
    // A list marker ("* ") is no emphasis.
    if (i + 1 < line.size() && line[i] == QLatin1Char('*') && line[i + 1] == QLatin1Char(' ')) i += 2;
    qsizetype ticks = 0;  // the length of the backtick run that opened a code span, 0 outside one
    while (i < line.size()) {
      const QChar c = line[i];
      if (c == QLatin1Char('\\')) {
        i += 2;  // an escaped character is text
        continue;
      }
      qsizetype j = i + 1;
      while (j < line.size() && line[j] == c) ++j;
      if (c == QLatin1Char('`')) {
        // A code span is a format change like an emphasis: its ends count, the marks inside not.
        if (ticks == 0) {
          ticks = j - i;
          ++paragraphRuns;
        } else if (ticks == j - i) {
          ticks = 0;
          ++paragraphRuns;
        }
      } else if (ticks == 0 && c == QLatin1Char('[')) {
        ++paragraphRuns;  // a link's text is a format change too
      } else if (ticks == 0 && isEmphasisMark(c) &&
                 !(c == QLatin1Char('_') && i > 0 && j < line.size() && line[i - 1].isLetterOrNumber() &&
                   line[j].isLetterOrNumber())) {  // "_" inside a word is never emphasis
        ++paragraphRuns;
      }
      i = j;
    }
  }
  return weight + paragraphRuns * paragraphRuns;
}

void SafeMarkdownView::fill(SafeMarkdownDocument* doc, const QString& markdown,
                            const SafeMarkdownStyle& style) {
  doc->clear();
  QFont base = doc->defaultFont();
  base.setPixelSize(qRound(style.bodySize));
  doc->setDefaultFont(base);
  // Past the emphasis bound the reader would take seconds: the text is shown as typed.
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
