#include "features/todo/todo_views.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "features/todo/todo_records.h"

namespace halvo::todo {

using design::ts;

ThinProgress::ThinProgress(double ratio, const QColor& colour, const QColor& track, QWidget* parent)
    : QWidget(parent), ratio_(ratio), colour_(colour), track_(track) {
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThinProgress::setRatio(double ratio) {
  ratio_ = ratio;
  update();
}

void ThinProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(track_.isValid() ? track_
                              : design::withAlpha(design::DQ::of(this).inkStrong, QStringLiteral("1A")));
  p.drawRoundedRect(QRectF(rect()), 3, 3);
  const double w = width() * std::clamp(ratio_, 0.0, 1.0);
  if (w <= 0) return;
  QLinearGradient g(0, 0, w, 0);
  QColor from = colour_;
  from.setAlphaF(0.7);
  g.setColorAt(0, from);
  g.setColorAt(1, colour_);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0, 0, w, height()), 3, 3);
}

ChoiceChip::ChoiceChip(const QString& label, bool selected, const QColor& colour, std::function<void()> onTap,
                       QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label), selected_(selected), colour_(colour) {
  setObjectName(QStringLiteral("choiceChip"));
}

QSize ChoiceChip::sizeHint() const {
  const QFontMetrics fm(ts(QColor(), 12.5, 500).font());
  return QSize(fm.horizontalAdvance(label_) + 26, 30);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(selected_ ? QPen(colour_, 1) : Qt::NoPen);
  p.setBrush(selected_ ? tint(colour_) : pal.sunken);
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  p.setFont(ts(QColor(), 12.5, selected_ ? 500 : 400).font());
  p.setPen(selected_ ? selectedLabel(colour_, pal) : pal.textRole(design::PaletteRole::InkSoft));
  p.drawText(rect(), Qt::AlignCenter, label_);
}

QColor ChoiceChip::tint(const QColor& colour) {
  QColor fill = colour;
  fill.setAlpha(0x1A);
  return fill;
}

QColor ChoiceChip::selectedLabel(const QColor& colour, const design::DPalette& pal) {
  // The chip lies on a card or on the page; its label reads on its tint over either.
  return design::readableOnAll(colour, {design::over(tint(colour), pal.card), design::over(tint(colour), pal.page)});
}

StruckText::StruckText(const QString& text, const design::TextStyle& style, bool struck, QWidget* parent)
    : PaperText(text, style, parent), struck_(struck) {}

void StruckText::setStruck(bool struck) {
  struck_ = struck;
  update();
}

void StruckText::paintEvent(QPaintEvent* event) {
  PaperText::paintEvent(event);
  if (!struck_) return;
  const QStringList lines = layoutLines(text(), style(), width(), 2, true);
  if (lines.isEmpty()) return;
  const QFontMetricsF fm(style().font());
  const double advance = style().lineAdvance();
  const double block = advance * lines.size();
  const double top = std::max(0.0, (height() - block) / 2);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(currentColour(), 1));
  for (int i = 0; i < lines.size(); ++i) {
    const double y = top + advance * i + advance / 2;
    p.drawLine(QPointF(0, y), QPointF(std::min<double>(width(), fm.horizontalAdvance(lines[i])), y));
  }
}

QStringList rowInfoParts(const TodoItem& item, const TodoExt& ext) {
  QStringList parts;
  if (!ext.ddl.isEmpty()) parts << ext.ddl;
  if (!item.group.isEmpty()) parts << item.group;
  if (!ext.steps.isEmpty())
    parts << u("步骤 ") + QString::number(ext.doneSteps()) + u("/") + QString::number(ext.steps.size());
  const int k = int(std::ceil(double(ext.focusMinutes) / 25.0));
  if (k > 0) parts << u("专注 ") + QString::number(k);
  return parts;
}

QWidget* todoRow(const TodoItem& item, const TodoExt& ext, std::function<void()> onToggle,
                 std::function<void()> onOpen, std::function<void()> onRemove) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("todoRow"));
  row->setMinimumHeight(56);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 8, 0, 8);
  l->setSpacing(12);
  l->addWidget(new CheckMark(item.done, false, kTodoTone, std::move(onToggle)), 0, Qt::AlignVCenter);

  auto* text = new tipcase::Tappable(std::move(onOpen));
  auto* tl = new QVBoxLayout(text);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(3);
  auto* title = new StruckText(item.title, ts(QColor(), 14, 400, false, 0, 1.35), item.done);
  title->setRole(item.done ? design::PaletteRole::InkSoft : design::PaletteRole::Ink);
  title->setWrap(true);
  title->setMaxLines(2);
  title->setObjectName(QStringLiteral("todoTitle"));
  tl->addWidget(title);
  const QStringList parts = rowInfoParts(item, ext);
  if (!parts.isEmpty()) {
    QList<QWidget*> infos;
    int i = 0;
    if (!ext.ddl.isEmpty())
      infos << tipcase::tonedText(parts[i++], ts(kTodoTone, 10, 500), false);
    if (!item.group.isEmpty())
      infos << tipcase::tonedText(parts[i++], ts(groupColour(item.group), 10), false);
    for (; i < parts.size(); ++i)
      infos << tipcase::plainText(parts[i], ts(QColor(), 10), design::PaletteRole::InkSoft, false);
    infos << nullptr;
    auto* info = tipcase::hRow(infos, 8);
    info->setObjectName(QStringLiteral("todoInfo"));
    tl->addWidget(info);
  }
  l->addWidget(text, 1);
  auto* remove = new tipcase::Tappable(std::move(onRemove));
  remove->setObjectName(QStringLiteral("todoRemove"));
  auto* rl = new QHBoxLayout(remove);
  rl->setContentsMargins(6, 6, 0, 6);
  rl->addWidget(tipcase::plainText(u("✕"), ts(QColor(), 13), design::PaletteRole::InkFaint, false));
  l->addWidget(remove, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace halvo::todo
