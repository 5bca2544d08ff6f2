#include "design/paper_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

#include "design/dq.h"

namespace halvo::design {

PaperText::PaperText(const QString& text, const TextStyle& style, QWidget* parent)
    : QWidget(parent), text_(text), style_(style) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

PaperText& PaperText::setRole(PaletteRole role, const QString& alphaHex) {
  role_ = role;
  roleAlpha_ = alphaHex;
  update();
  return *this;
}

PaperText& PaperText::clearRole() {
  role_.reset();
  roleAlpha_.clear();
  update();
  return *this;
}

const QStringList& PaperText::linesFor(double width, bool wrap) const {
  Kept& k = kept_[wrap ? 1 : 0];
  if (k.width != width) {
    k.lines = layoutLines(text_, style_, width, maxLines_, wrap);
    k.width = width;
    ++layouts_;
  }
  return k.lines;
}

void PaperText::forgetLayouts() {
  for (Kept& k : kept_) k = Kept();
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
  style_ = style;
  forgetLayouts();
  updateGeometry();
  update();
}

QColor PaperText::currentColour() const {
  if (!role_) return style_.colour;
  const QColor c = DQ::read(this).role(*role_);
  return roleAlpha_.isEmpty() ? c : withAlpha(c, roleAlpha_);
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
  for (int pi = 0; pi < paragraphs.size(); ++pi) {
    const QString& para = paragraphs[pi];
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

QSize PaperText::sizeHint() const {
  const QFontMetricsF fm(style_.font());
  double w = 0;
  for (const QString& line : text_.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
  if (!wrap_) w = fm.horizontalAdvance(QString(text_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  const int lines = wrap_ ? static_cast<int>(layoutLines(text_, style_, w + 1, maxLines_, true).size()) : 1;
  return QSize(static_cast<int>(std::ceil(w)) + 1, static_cast<int>(std::ceil(lines * style_.lineAdvance())));
}

QSize PaperText::minimumSizeHint() const {
  if (wrap_ || maxLines_ == 1) return QSize(0, sizeHint().height());
  return sizeHint();
}

int PaperText::heightForWidth(int width) const {
  const QStringList& lines = linesFor(width, true);
  return static_cast<int>(std::ceil(lines.size() * style_.lineAdvance()));
}

void PaperText::paintEvent(QPaintEvent*) {
  if (role_) DQ::of(this);  // repaint when the palette changes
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
  for (const QString& line : lines) {
    const double w = fm.horizontalAdvance(line);
    double x = 0;
    if (alignment_ & Qt::AlignHCenter)
      x = (width() - w) / 2;
    else if (alignment_ & Qt::AlignRight)
      x = width() - w;
    p.drawText(QPointF(x, y + lead + fm.ascent()), line);
    y += advance;
  }
}

}  // namespace halvo::design
