#include "widgets/safe_markdown_view.h"

#include <cmath>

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
  fill(doc_, markdown_, style_);
  updateGeometry();
}

void SafeMarkdownView::fill(SafeMarkdownDocument* doc, const QString& markdown,
                            const SafeMarkdownStyle& style) {
  doc->clear();
  QFont base = doc->defaultFont();
  base.setPixelSize(qRound(style.bodySize));
  doc->setDefaultFont(base);
  doc->setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                             QTextDocument::MarkdownNoHTML));
  // Images become a placeholder word before anything is laid out, so no image is ever asked for.
  QList<QPair<int, int>> images;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.isValid() && f.charFormat().isImageFormat()) images.append({f.position(), f.length()});
    }
  }
  for (auto it = images.crbegin(); it != images.crend(); ++it) {
    QTextCursor c(doc);
    c.setPosition(it->first);
    c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
    c.insertText(QString::fromUtf8(kImageWord), QTextCharFormat());
  }
  // Ranges first: changing formats while walking the fragments would split what is walked.
  struct Range {
    int start;
    int length;
    int level;
  };
  QList<Range> ranges;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    QTextBlockFormat bf = b.blockFormat();
    bf.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(bf);
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      if (f.isValid()) ranges.append({f.position(), f.length(), bf.headingLevel()});
    }
  }
  for (const Range& r : ranges) {
    QTextCursor fc(doc);
    fc.setPosition(r.start);
    fc.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
    QTextCharFormat cf = fc.charFormat();
    QTextCharFormat change;
    change.setForeground(cf.isAnchor() ? style.link : style.ink);
    if (r.level == 1 || r.level == 2) {
      QFont font = cf.font();
      font.setPixelSize(qRound(r.level == 1 ? style.h1Size : style.h2Size));
      font.setBold(true);
      change.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
      change.setFontWeight(QFont::Bold);
    }
    fc.mergeCharFormat(change);
  }
}

QSize SafeMarkdownView::sizeHint() const {
  if (!fit_) return QTextEdit::sizeHint();
  const int w = width() > 0 ? width() : 320;
  return QSize(w, heightForWidth(w));
}

int SafeMarkdownView::heightForWidth(int width) const {
  SafeMarkdownDocument probe;
  probe.setDefaultFont(doc_->defaultFont());
  QTextDocument* copy = doc_->clone(&probe);
  copy->setTextWidth(width);
  const int h = int(std::ceil(copy->size().height()));
  return h + 2;
}

void SafeMarkdownView::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  if (fit_ && event->oldSize().width() != event->size().width()) updateGeometry();
}

}  // namespace halvo
