#include "design/envelope_card.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "design/dq.h"
#include "design/page_title.h"
#include "design/readable_ink.h"
#include "design/surface.h"
#include "design/wax_seals.h"

namespace halvo::design {

namespace {

BoxShadows cardShadow() { return {{withAlpha(kit::cardShadow, QStringLiteral("14")), {0, 6}, 18, 0}}; }

// The six page-coloured punch holes, spread across the width.
class HolesRow : public QWidget {
public:
  explicit HolesRow(QWidget* parent) : QWidget(parent) {
    setFixedHeight(static_cast<int>(EnvelopeCard::kHoleSize));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.page);
    const double d = EnvelopeCard::kHoleSize;
    const double step = (width() - 6 * d) / 5;
    for (int i = 0; i < 6; ++i) p.drawEllipse(QRectF(i * (d + step), 0, d, d));
  }
};

// The fold line with the seal sitting on it, reaching down to the card's inner lower edge.
class SealFooter : public QWidget {
public:
  SealFooter(double sealSize, QWidget* seal, QWidget* parent) : QWidget(parent), s_(sealSize), seal_(seal) {
    // gap, line, the seal's box, and the card's bottom padding that the seal sits in
    setFixedHeight(static_cast<int>(std::ceil(0.58 * s_ + 1 + 0.3 * s_ + 0.2 * s_)));
    seal_->setParent(this);
    surfaceOf(seal_)->setShadows({{withAlpha(Qt::black, QStringLiteral("4D")), {0, 0.1 * s_}, 0.2 * s_, 0}},
                                 s_ / 2);
    surfaceOf(seal_)->setBoxMargins(
        QMarginsF(kWaxOverflow * s_, kWaxOverflow * s_, kWaxOverflow * s_, kWaxOverflow * s_));
  }

protected:
  void resizeEvent(QResizeEvent*) override {
    const double lineY = 0.58 * s_;
    seal_->move(static_cast<int>(std::round((width() - seal_->width()) / 2.0)),
                static_cast<int>(std::round(lineY + 0.5 - seal_->height() / 2.0)));
  }
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, withAlpha(pal.inkStrong, QStringLiteral("00")));
    g.setColorAt(0.16, withAlpha(pal.inkStrong, QStringLiteral("26")));
    g.setColorAt(0.84, withAlpha(pal.inkStrong, QStringLiteral("26")));
    g.setColorAt(1, withAlpha(pal.inkStrong, QStringLiteral("00")));
    p.fillRect(QRectF(0, 0.58 * s_, width(), 1), g);
  }

private:
  double s_;
  QWidget* seal_;
};

}  // namespace

StampTicket::StampTicket(const QString& text, const QString& subText, const QColor& colour, double leftGap,
                         QWidget* parent)
    : QWidget(parent), text_(text), sub_(subText), colour_(colour), leftGap_(leftGap) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize StampTicket::sizeHint() const {
  const double w = std::max(QFontMetricsF(ts(colour_, 10, 700, false, 0.8).font()).horizontalAdvance(text_),
                            QFontMetricsF(ts(colour_, 8.5, 400, false, 0.5).font()).horizontalAdvance(sub_));
  return QSize(static_cast<int>(std::ceil(leftGap_ + 2 + 7 + w)), kHeight);
}

void StampTicket::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(colour_, QStringLiteral("AA")));
  p.drawRoundedRect(QRectF(leftGap_, (kHeight - 26) / 2.0, 2, 26), 1, 1);
  const TextStyle main = ts(colour_, 10, 700, false, 0.8);
  const TextStyle sub = ts(pal.inkFaint, 8.5, 400, false, 0.5);
  const QFontMetricsF fm(main.font()), fs(sub.font());
  const double total = fm.height() + 1 + fs.height();
  const double x = leftGap_ + 2 + 7;
  double y = (kHeight - total) / 2;
  p.setFont(main.font());
  p.setPen(toneText(pal, colour_));
  p.drawText(QPointF(x, y + fm.ascent()), text_);
  y += fm.height() + 1;
  p.setFont(sub.font());
  p.setPen(pal.textRole(PaletteRole::InkFaint));
  p.drawText(QPointF(x, y + fs.ascent()), sub_);
}

EnvelopeCard::EnvelopeCard(QWidget* child, const EnvelopeCardOptions& options, QWidget* parent)
    : QWidget(parent), o_(options) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  const int pad = static_cast<int>(o_.padding);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->setContentsMargins(pad, static_cast<int>(o_.topMargin) + pad, pad,
                             bottomSeal() ? 0 : pad);  // the seal footer carries the bottom padding

  // A stamp with nothing to sit beside rides alone at the top right.
  if (o_.title.isEmpty() && !o_.stampText.isEmpty() && o_.kicker.isEmpty()) {
    if (!o_.sealed) {
      auto* row = new QHBoxLayout();
      row->addStretch(1);
      stamp_ = new StampTicket(o_.stampText, o_.stampSub, o_.tone, 0, this);
      row->addWidget(stamp_);
      column->addLayout(row);
    }
    column->addSpacing(12);
  }

  if (hasHeader()) {
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    auto* texts = new QVBoxLayout();
    texts_ = texts;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, cornerSeal() ? static_cast<int>(1.25 * o_.sealSize) : 0, 0);
    if (!o_.kicker.isEmpty()) texts->addWidget(new Kicker(o_.kicker, o_.tone, this));
    if (!o_.title.isEmpty()) {
      auto* title = new PaperText(o_.title, ts(QColor(), 15.5, 700), this);
      title->setRole(PaletteRole::InkStrong).setWrap(true).setMaxLines(2);
      texts->addWidget(title);
    }
    if (!o_.summary.isEmpty()) {
      texts->addSpacing(5);
      summary_ = new PaperText(o_.summary, ts(QColor(), 12, 400, false, 0, 1.55), this);
      summary_->setRole(PaletteRole::InkSoft).setWrap(true).setMaxLines(2);
      texts->addWidget(summary_);
    }
    row->addLayout(texts, 1);
    if (!o_.stampText.isEmpty() && !cornerSeal()) {
      if (o_.sealed) {
        auto* holder = new QVBoxLayout();
        holder->setContentsMargins(0, 16, 0, 0);
        plainStamp_ = new PaperText(o_.stampText, ts(QColor(), 9, 400, false, 0.6), this);
        plainStamp_->setRole(PaletteRole::InkFaint);
        holder->addWidget(plainStamp_);
        holder->addStretch(1);
        row->addLayout(holder);
      } else {
        stamp_ = new StampTicket(o_.stampText, o_.stampSub, o_.tone, 12, this);
        row->addWidget(stamp_, 0, Qt::AlignTop);
      }
    }
    column->addLayout(row);
  }

  if (child) column->addWidget(child);

  if (o_.holes) {
    column->addSpacing(12);
    column->addWidget(new HolesRow(this));
  }
  if (bottomSeal()) {
    seal_ = sealView(nullptr);
    column->addWidget(new SealFooter(o_.sealSize, seal_, this));
  } else if (cornerSeal()) {
    seal_ = sealView(this);
    seal_->raise();
  }
  surfaceOf(this)->setShadows(cardShadow(), o_.radius);
  surfaceOf(this)->setBoxMargins(QMarginsF(0, o_.topMargin, 0, 0));
}

QWidget* EnvelopeCard::sealView(QWidget* parent) const {
  if (!o_.sealLetter.isEmpty()) return new LetterSeal(o_.sealLetter, o_.sealSize, -8, parent);
  return new PouchStamp(o_.sealSize, o_.tone, parent);
}

void EnvelopeCard::setSummary(const QString& summary) {
  o_.summary = summary;
  if (!summary_ && texts_ && !summary.isEmpty()) {
    texts_->addSpacing(5);
    summary_ = new PaperText(summary, ts(QColor(), 12, 400, false, 0, 1.55), this);
    summary_->setRole(PaletteRole::InkSoft).setWrap(true).setMaxLines(2);
    texts_->addWidget(summary_);
  }
  if (!summary_) return;
  summary_->setText(summary);
  summary_->setVisible(!summary.isEmpty());
}

QRectF EnvelopeCard::boxRect() const { return QRectF(rect()).adjusted(0, o_.topMargin, 0, 0); }

void EnvelopeCard::placeCornerSeal() {
  if (!cornerSeal() || !seal_) return;
  // The seal's box sits 12 from the top and 16 from the right; its widget adds overflow room.
  const double overflow = (seal_->width() - o_.sealSize) / 2;
  seal_->move(static_cast<int>(std::round(width() - 16 - o_.sealSize - overflow)),
              static_cast<int>(std::round(o_.topMargin + 12 - overflow)));
}

void EnvelopeCard::resizeEvent(QResizeEvent* e) {
  placeCornerSeal();
  QWidget::resizeEvent(e);
}

void EnvelopeCard::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect();
  QLinearGradient fill(box.topLeft(), box.bottomRight());
  fill.setColorAt(0, pal.card);
  fill.setColorAt(1, o_.tinted ? withAlpha(o_.tone, QStringLiteral("0F")) : pal.card);
  p.setPen(QPen(pal.border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), o_.radius - 0.5, o_.radius - 0.5);
  // The tone strip sits on the card's top edge, over the padding.
  p.setPen(Qt::NoPen);
  p.setBrush(o_.tone);
  p.drawRoundedRect(QRectF(box.left() + kStripLeft, box.top(), kStripWidth, kStripHeight), 2, 2);
}

}  // namespace halvo::design
