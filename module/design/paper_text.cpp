#include "design/paper_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "design/dq.h"
#include "design/paper_text_counts.h"
#include "design/readable_ink.h"
#include "design/text_look.h"

namespace halvo::design {

namespace {
std::atomic<qint64> shapedParagraphs{0};
std::atomic<qint64> linesLaidOut{0};
}  // namespace

qint64 paperTextParagraphsShaped() { return shapedParagraphs.load(); }
qint64 paperTextLinesLaidOut() { return linesLaidOut.load(); }

PaperText::PaperText(const QString& text, const TextStyle& style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A new text scale or family changes every measure kept.
  onTextLook(this, [this] {
    forgetLayouts();
    if (wrap_) setMinimumHeight(heightForWidth(width()));
  });
}

PaperText& PaperText::setRole(PaletteRole role, const QString& alphaHex) {
  tone_.reset();
  role_ = role;
  roleAlpha_ = alphaHex;
  update();
  return *this;
}

PaperText& PaperText::setTone(const QColor& tone, double tint) {
  role_.reset();
  roleAlpha_.clear();
  tone_ = tone;
  toneTint_ = tint;
  update();
  return *this;
}

PaperText& PaperText::setWash(std::function<QColor(const DPalette&)> wash) {
  wash_ = std::move(wash);
  update();
  return *this;
}

PaperText& PaperText::clearRole() {
  tone_.reset();
  role_.reset();
  roleAlpha_.clear();
  update();
  return *this;
}

const QStringList& PaperText::linesFor(double width, bool wrap) const {
  for (qsizetype i = 0; i < kept_.size(); ++i) {
    if (kept_[i].width == width && kept_[i].wrap == wrap) {
      if (i > 0) kept_.move(i, 0);
      return kept_.front().lines;
    }
  }
  if (kept_.size() >= kWidthsKept) kept_.removeLast();
  ++layouts_;
  // A line that does not wrap and fits is the text itself: its width is the size hint's
  // measure, and eliding would shape it once more only to give it back unchanged.
  if (!wrap && (maxLines_ != 1 || width <= 0 || naturalWidth() <= width)) {
    QString one = text_;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    kept_.prepend(Kept{width, wrap, QStringList{one}});
    ++linesLaidOut;
    return kept_.front().lines;
  }
  // Wrapped paragraphs that each fit the width on one line, as the size hint measured them, are
  // the lines a layout would give: laying them out would shape each once more for every width a
  // layout settling asks about, only to find one line each.
  if (wrap) measureParagraphs();
  if (wrap && paragraphsAsLines_ && fitsFrom_ <= width && (maxLines_ <= 0 || paragraphs_ <= maxLines_)) {
    kept_.prepend(Kept{width, wrap, text_.split(QLatin1Char('\n'))});
  } else {
    ++measures_;
    kept_.prepend(Kept{width, wrap, layoutLines(text_, style_, width, maxLines_, wrap)});
  }
  linesLaidOut += kept_.front().lines.size();
  return kept_.front().lines;
}

void PaperText::forgetLayouts() {
  kept_.clear();
  hint_.reset();
  natural_ = -1;
  widestParagraph_ = -1;
}

double PaperText::naturalWidth() const {
  if (natural_ < 0) {
    ++measures_;
    natural_ = QFontMetricsF(style_.font())
                   .horizontalAdvance(QString(text_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  }
  return natural_;
}

PaperText& PaperText::setMaxLines(int lines) {
  maxLines_ = lines;
  forgetLayouts();
  updateGeometry();
  return *this;
}

PaperText& PaperText::setWrap(bool wrap) {
  wrap_ = wrap;
  forgetLayouts();
  QSizePolicy sp = sizePolicy();
  sp.setHeightForWidth(wrap);
  // Nested box layouts do not always ask for height-for-width; the minimum height set on
  // every resize (below) keeps wrapped lines from being cut whatever the layout does, and
  // the fixed policy keeps spare room from being handed to the text.
  setSizePolicy(sp);
  updateGeometry();
  return *this;
}

void PaperText::resizeEvent(QResizeEvent* e) {
  if (wrap_) {
    const int h = heightForWidth(width());
    if (h != minimumHeight()) setMinimumHeight(h);
  }
  QWidget::resizeEvent(e);
}

PaperText& PaperText::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
  return *this;
}

void PaperText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  forgetLayouts();
  if (wrap_) setMinimumHeight(heightForWidth(width()));
  updateGeometry();
  update();
}

void PaperText::setStyle(const TextStyle& style) {
  // A new colour alone (a theme change) keeps the lines: laying a long text out again for it
  // would cost as much as the first time.
  const bool sameShape = style.size == style_.size && style.weight == style_.weight &&
                         style.italic == style_.italic && style.letterSpacing == style_.letterSpacing &&
                         style.lineHeight == style_.lineHeight;
  style_ = style;
  if (!sameShape) {
    forgetLayouts();
    updateGeometry();
  }
  update();
}

QColor PaperText::currentColour() const {
  const DPalette palette = DQ::read(this);
  QColor c = style_.colour;
  if (tone_)
    c = toneText(palette, *tone_, toneTint_, textRatio(style_.font()));
  else if (role_)
    c = roleAlpha_.isEmpty() ? palette.textRole(*role_) : withAlpha(palette.textRole(*role_), roleAlpha_);
  if (!wash_) return c;
  const QColor wash = wash_(palette);
  QList<QColor> grounds = textGrounds(palette);
  for (const QColor& ground : textGrounds(palette)) grounds << over(wash, ground);
  return readableOnAll(c.alpha() < 255 ? over(c, palette.page) : c, grounds, textRatio(style_.font()));
}

QStringList PaperText::layoutLines(const QString& text, const TextStyle& style, double width, int maxLines,
                                   bool wrap) {
  const QFont font = style.font();
  const QFontMetricsF fm(font);
  QStringList lines;
  if (!wrap) {
    QString one = text;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << (maxLines == 1 && width > 0 ? fm.elidedText(one, Qt::ElideRight, width) : one);
    return lines;
  }
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  // A paragraph too short to reach the width even if every character were as wide as the widest
  // (the font's widest glyph, an emoji: up to one and a half lines high) is one line as it is:
  // shaping it would cost as much as a long one, and a body of many short lines paid that for
  // each of them. A glyph another font draws can be wider still (a three-em dash, a ligature
  // such as ﷽ is many lines high wide): each character's own advance is checked against that
  // bound, measured once per character and call.
  const double spacing =
      font.letterSpacingType() == QFont::AbsoluteSpacing ? std::max(0.0, font.letterSpacing()) : 0.0;
  const double widest = std::max(fm.maxWidth(), 1.5 * fm.height()) + spacing;
  std::array<signed char, 128> asciiFits;
  asciiFits.fill(-1);
  QHash<char32_t, bool> otherFits;
  const auto eachFits = [&](const QString& para) {
    for (qsizetype i = 0; i < para.size(); ++i) {
      char32_t c = para[i].unicode();
      qsizetype units = 1;
      if (para[i].isHighSurrogate() && i + 1 < para.size() && para[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(para[i], para[i + 1]);
        units = 2;
      }
      const auto fits = [&] { return fm.horizontalAdvance(para.mid(i, units)) + spacing <= widest * units; };
      if (c < 128) {
        if (asciiFits[c] < 0) asciiFits[c] = fits() ? 1 : 0;
        if (!asciiFits[c]) return false;
      } else {
        auto it = otherFits.constFind(c);
        if (it == otherFits.cend()) it = otherFits.insert(c, fits());
        if (!*it) return false;
      }
      i += units - 1;
    }
    return true;
  };
  for (int pi = 0; pi < paragraphs.size(); ++pi) {
    const QString& para = paragraphs[pi];
    if (!para.isEmpty() && !(maxLines > 0 && lines.size() >= maxLines - 1) &&
        double(para.size()) * widest <= width && !para.contains(QLatin1Char('\t')) && eachFits(para)) {
      lines << para;
      continue;
    }
    ++shapedParagraphs;
    QTextLayout layout(para, font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(std::max(1.0, width));
      if (maxLines > 0 && lines.size() == maxLines - 1) {
        // The last allowed line takes the rest of the text, elided.
        QString rest = para.mid(line.textStart());
        for (int k = pi + 1; k < paragraphs.size(); ++k) rest += QLatin1Char(' ') + paragraphs[k];
        const bool more =
            layout.createLine().isValid() || pi + 1 < paragraphs.size() || fm.horizontalAdvance(rest) > width;
        lines << (more ? fm.elidedText(rest, Qt::ElideRight, width) : rest);
        layout.endLayout();
        return lines;
      }
      lines << para.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (para.isEmpty()) lines << QString();
  }
  if (lines.isEmpty()) lines << QString();
  return lines;
}

void PaperText::measureParagraphs() const {
  if (widestParagraph_ >= 0) return;
  // At the width of its longest paragraph every paragraph takes one line: no layout needed.
  // A long text wraps at the width it is given: its first paragraphs give the width it asks
  // for, so measuring it does not cost a second pass over the text.
  const QFontMetricsF fm(style_.font());
  double w = 0, fits = 0;
  int lines = 1;
  bool asLines = !text_.contains(QLatin1Char('\t'));
  qsizetype from = 0;
  for (;;) {
    const qsizetype end = text_.indexOf(QLatin1Char('\n'), from);
    if (lines <= kMeasured) {
      const QStringView para = QStringView(text_).mid(from, end < 0 ? -1 : end - from);
      if (!para.isEmpty()) {
        ++measures_;
        const double width = fm.horizontalAdvance(para.toString());
        w = std::max(w, width);
        // The layout counts the overhang of a line's last glyph (a negative right bearing) as
        // part of its width; a pixel more covers the rounding.
        qsizetype last = para.size() - 1;
        while (last > 0 && para[last].isSpace()) --last;
        const QChar c = para[last];
        const double bearing =
            c.isSurrogate() || c.isMark() ? fm.minRightBearing() : fm.rightBearing(c);
        fits = std::max(fits, width - std::min(0.0, bearing) + 1);
      } else {
        asLines = false;  // an empty paragraph is left to the layout
      }
    } else {
      asLines = false;
    }
    if (end < 0) break;
    ++lines;
    from = end + 1;
  }
  widestParagraph_ = w;
  fitsFrom_ = fits;
  paragraphs_ = lines;
  paragraphsAsLines_ = asLines;
}

QSize PaperText::sizeHint() const {
  if (hint_) return *hint_;
  double w = 0;
  int lines = 1;
  if (wrap_) {
    measureParagraphs();
    w = widestParagraph_;
    lines = paragraphs_;
    if (maxLines_ > 0) lines = std::min(lines, maxLines_);
  } else {
    w = naturalWidth();
  }
  hint_ =
      QSize(static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(lines * style_.lineAdvance())));
  return *hint_;
}

QSize PaperText::minimumSizeHint() const {
  if (wrap_ || maxLines_ == 1) return QSize(0, sizeHint().height());
  return sizeHint();
}

int PaperText::heightForWidth(int width) const {
  const QStringList& lines = linesFor(width, true);
  return static_cast<int>(std::ceil(lines.size() * style_.lineAdvance()));
}

void PaperText::paintEvent(QPaintEvent* event) {
  if (role_ || tone_ || wash_) DQ::of(this);  // repaint when the palette changes
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(style_.font());
  p.setPen(currentColour());
  const QFontMetricsF fm(style_.font());
  const QStringList& lines = linesFor(width(), wrap_);
  const double advance = style_.lineAdvance();
  const double total = lines.size() * advance;
  double y = 0;
  if (alignment_ & Qt::AlignVCenter)
    y = (height() - total) / 2;
  else if (alignment_ & Qt::AlignBottom)
    y = height() - total;
  // Extra line height is shared above and below the glyphs, as the toolkit's text does.
  const double lead = (advance - fm.height()) / 2;
  // Only the lines the exposed part crosses (a long text inside a scroll area shows a few).
  const QRect exposed = event->rect();
  const auto first = static_cast<qsizetype>(
      std::clamp(std::floor((exposed.top() - y) / advance), 0.0, double(lines.size())));
  const auto last = static_cast<qsizetype>(
      std::clamp(std::ceil((exposed.bottom() + 1 - y) / advance), 0.0, double(lines.size())));
  for (qsizetype i = first; i < last; ++i) {
    const QString& line = lines[i];
    // Only a centred or right-aligned line needs its width (each measure shapes the line anew).
    double x = 0;
    if (alignment_ & (Qt::AlignHCenter | Qt::AlignRight)) {
      double w = 0;
      // The whole text on one line is the measure the size hint already took.
      if (lines.size() == 1 && line == text_) {
        w = naturalWidth();
      } else {
        ++measures_;
        w = fm.horizontalAdvance(line);
      }
      x = alignment_ & Qt::AlignHCenter ? (width() - w) / 2 : width() - w;
    }
    p.drawText(QPointF(x, y + i * advance + lead + fm.ascent()), line);
    ++linesDrawn_;
  }
}

}  // namespace halvo::design
