#include "widgets/account_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "design/dq.h"
#include "design/palette.h"
#include "design/module_glyph.h"
#include "design/paper_text.h"
#include "design/text_look.h"

namespace halvo::me {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

GlyphBox::GlyphBox(const QString& glyph, const QColor& colour, int box, int glyphSize, double radius,
                   bool border, QWidget* parent)
    : QWidget(parent), colour_(colour), radius_(radius), border_(border) {
  setFixedSize(box, box);
  auto* g = new design::ModuleGlyph(glyph, colour, glyphSize, this);
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
  g->move((box - g->width()) / 2, (box - g->height()) / 2);
}

void GlyphBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(design::withAlpha(colour_, QStringLiteral("1F")));
  p.setPen(border_ ? QPen(design::withAlpha(colour_, QStringLiteral("3D")), 1) : Qt::NoPen);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

NavRow::NavRow(const QString& glyph, const QColor& colour, const QString& title, const QString& subtitle,
               const QString& trailing, std::function<void()> onTap, QWidget* extra, int minHeight,
               bool arrow, QWidget* parent)
    : Tappable(std::move(onTap), parent), title_(title) {
  setObjectName(QStringLiteral("navRow"));
  setMinimumHeight(minHeight);
  setCursor(Qt::PointingHandCursor);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(14, 8, 14, 8);
  l->setSpacing(12);
  if (!glyph.isEmpty()) l->addWidget(new GlyphBox(glyph, colour, 30, 17, 9), 0, Qt::AlignVCenter);
  auto* texts = new QWidget;
  auto* tl = new QVBoxLayout(texts);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(2);
  auto* t = plainText(title, ts(QColor(), 14, 500), PaletteRole::Ink, false);
  t->setObjectName(QStringLiteral("rowTitle"));
  tl->addWidget(t);
  if (!subtitle.isEmpty()) {
    auto* s = plainText(subtitle, ts(QColor(), 11.5), PaletteRole::InkFaint, false);
    s->setMaxLines(1);
    tl->addWidget(s);
  }
  l->addWidget(texts, 1, Qt::AlignVCenter);
  if (!trailing.isEmpty()) {
    auto* tr = plainText(trailing, ts(QColor(), 12), PaletteRole::InkFaint, false);
    tr->setObjectName(QStringLiteral("rowTrailing"));
    l->addWidget(tr, 0, Qt::AlignVCenter);
  }
  if (extra) l->addWidget(extra, 0, Qt::AlignVCenter);
  if (arrow)
    l->addWidget(plainText(QStringLiteral("›"), ts(QColor(), 18), PaletteRole::InkFaint, false), 0,
                 Qt::AlignVCenter);
}

ChoiceChip::ChoiceChip(const QString& label, bool chosen, std::function<void()> onTap,
                       std::optional<QColor> colour, double fontSize, QWidget* parent)
    : Tappable(std::move(onTap), parent),
      label_(label),
      chosen_(chosen),
      colour_(colour),
      fontSize_(fontSize) {
  setCursor(Qt::PointingHandCursor);
  design::fixToHint(this);
}

QSize ChoiceChip::sizeHint() const {
  const QFontMetricsF fm(ts(QColor(), fontSize_, 500).font());
  return QSize(int(fm.horizontalAdvance(label_) + 24 + 1), int(fm.height() + 14));
}

void ChoiceChip::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::read(this);
  const QColor fill = chosen_ ? colour_.value_or(pal.accent) : pal.sunken;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  const QRectF r(rect());
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setFont(ts(QColor(), fontSize_, chosen_ ? 600 : 400).font());
  p.setPen(chosen_ ? chosenLabel(fill) : pal.ink);
  p.drawText(r, Qt::AlignCenter, label_);
}

QColor ChoiceChip::chosenLabel(const QColor& fill) { return design::readableOn(Qt::white, fill); }

ToggleSwitch::ToggleSwitch(bool on, std::function<void(bool)> onToggle, double scale, QWidget* parent)
    : Tappable({}, parent), on_(on), scale_(scale) {
  setOnTap([this, onToggle] {
    if (onToggle) onToggle(!on_);
  });
  setCursor(Qt::PointingHandCursor);
  design::fixToHint(this);
}

QSize ToggleSwitch::sizeHint() const { return QSize(int(51 * scale_), int(31 * scale_)); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::read(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(on_ ? pal.accent : pal.hairline);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const double d = r.height() - 4 * scale_;
  const double x = on_ ? r.right() - d - 2 * scale_ : r.left() + 2 * scale_;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, r.top() + 2 * scale_, d, d));
}

QWidget* labelledField(const QString& label, design::TextController* controller,
                       design::PaperFieldOptions o) {
  auto* l = plainText(label, ts(QColor(), 10, 500, false, 0.8), PaletteRole::InkSoft, false);
  o.height = 46;
  auto* field = new design::PaperField(controller, o);
  field->setObjectName(label);
  return tipcase::vColumn({l, field}, 6);
}

namespace {
class Rule : public QWidget {
public:
  explicit Rule(int inset) : inset_(inset) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect().adjusted(inset_, 0, 0, 0), design::DQ::read(this).hairline);
  }

private:
  int inset_;
};
}  // namespace

QWidget* room(int height) {
  auto* w = new QWidget;
  w->setFixedHeight(height);
  return w;
}

QWidget* ruled(QWidget* row, int inset) { return tipcase::vColumn({new Rule(inset), row}, 0); }

}  // namespace halvo::me
