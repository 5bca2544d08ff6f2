#include "features/account/account_views.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/ui_scale.h"

namespace halvo::account {

using design::DQ;
using design::PaletteRole;
using design::PaperText;
using design::ts;

// ---- AccountPage

void AccountPage::ensureBuilt() {
  if (!scaffold_) rebuild();
}

void AccountPage::rebuild() {
  if (!layout()) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
  }
  if (design::PaperScaffold* old = scaffold_.data()) {
    layout()->removeWidget(old);
    old->hide();
    // Later: a tap inside the old views may be what changed the palette.
    old->deleteLater();
  }
  scaffold_ = build();
  scaffold_->setParent(this);
  layout()->addWidget(scaffold_);
  scaffold_->show();
  sync();
}

bool AccountPage::event(QEvent* event) {
  if (event->type() == DQ::changeEventType() && scaffold_) rebuild();
  return QWidget::event(event);
}

void AccountPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Built with the palette of the window it is shown in.
  DQ::of(this);
  rebuild();
  QPointer<AccountPage> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->firstShown();
  });
}

void AccountPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), DQ::of(this).page);
}

// ---- Pieces

QWidget* brandHeader(const QString& tagline) {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 8, 0, 4);
  col->setSpacing(0);
  col->addWidget(new design::BrandMark(76, 22, box), 0, Qt::AlignHCenter);
  col->addSpacing(12);
  auto* name = new PaperText(QStringLiteral("禾沃空间"), ts(QColor(), 18, 700, false, 2), box);
  name->setRole(PaletteRole::InkStrong).setAlignment(Qt::AlignCenter);
  col->addWidget(name);
  col->addSpacing(4);
  auto* line = new PaperText(tagline, ts(QColor(), 12), box);
  line->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignCenter);
  col->addWidget(line);
  return box;
}

QWidget* formCard(const QString& kicker, const QString& explanation, QWidget* content, const QColor& accent) {
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  col->addWidget(new design::Kicker(kicker, accent, inner));
  col->addSpacing(8);
  if (!explanation.isEmpty()) {
    auto* line = new PaperText(explanation, ts(QColor(), 13, 400, false, 0, 1.55), inner);
    line->setRole(PaletteRole::InkSoft).setWrap(true);
    col->addWidget(line);
  }
  col->addSpacing(16);
  content->setParent(inner);
  col->addWidget(content);
  design::EnvelopeCardOptions o;
  o.tone = accent;
  o.sealPosition = QStringLiteral("none");
  o.padding = 18;
  return new design::EnvelopeCard(inner, o);
}

design::PaperField* addField(QWidget* column, design::TextController* text, const QString& hint,
                             const char* name, design::PaperFieldOptions options) {
  options.hint = hint;
  options.height = 48;
  auto* field = new design::PaperField(text, std::move(options), column);
  field->setObjectName(QLatin1String(name));
  column->layout()->addWidget(field);
  return field;
}

design::PaperFieldOptions inputOptions(std::optional<design::InputType> keyboard,
                                       std::function<void()> onDone) {
  design::PaperFieldOptions o;
  o.keyboardType = keyboard;
  o.textInputAction = onDone ? design::InputAction::Done : design::InputAction::Next;
  if (onDone) o.onSubmitted = [onDone](const QString&) { onDone(); };
  return o;
}

design::PaperFieldOptions passwordOptions(std::function<void()> onDone) {
  design::PaperFieldOptions o = inputOptions(std::nullopt, std::move(onDone));
  o.obscure = true;
  return o;
}

FormAction addFormAction(QWidget* column, const QString& label, const QColor& accent,
                         std::function<void()> onTap, const char* name) {
  auto* layout = qobject_cast<QBoxLayout*>(column->layout());
  auto* error = new design::PaperHint(QString(), column);
  layout->addWidget(error);
  layout->addSpacing(4);
  auto* button =
      new design::GlowButton(label, accent, 48, std::move(onTap), true, false, std::nullopt, column);
  button->setObjectName(QLatin1String(name));
  layout->addWidget(button);
  return {error, button};
}

void showForm(design::PaperHint* error, design::GlowButton* button, const QString& errorText, bool busy) {
  if (!error || !button) return;
  error->setText(errorText);
  button->setButtonEnabled(!busy);
  button->setBusy(busy);
}

QWidget* centredRow(const QList<QWidget*>& items, int spacing) {
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  l->addStretch(1);
  for (QWidget* w : items) {
    w->setParent(row);
    l->addWidget(w);
  }
  l->addStretch(1);
  return row;
}

// ---- SunkenButton

SunkenButton::SunkenButton(const QString& label, double height, double radius, PaletteRole role,
                           std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(label), radius_(radius), role_(role), onTap_(std::move(onTap)) {
  setFixedHeight(int(height));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SunkenButton::setLabel(const QString& label) {
  if (label == label_) return;
  label_ = label;
  updateGeometry();
  update();
}

void SunkenButton::setRole(PaletteRole role) {
  role_ = role;
  update();
}

QSize SunkenButton::sizeHint() const {
  const QFontMetrics fm(ts(QColor(), 14, 600).font());
  return QSize(fm.horizontalAdvance(label_) + 36, height());
}

void SunkenButton::paintEvent(QPaintEvent*) {
  const design::DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double r = radius_ < 0 ? box.height() / 2 : radius_;
  p.setPen(QPen(pal.hairline, 1));
  p.setBrush(pressed_ ? design::mixColor(pal.sunken, pal.hairline, 0.5) : pal.sunken);
  p.drawRoundedRect(box, r, r);
  const design::TextStyle st = ts(pal.textRole(role_), 14, 600);
  p.setFont(st.font());
  p.setPen(st.colour);
  p.drawText(rect(), Qt::AlignCenter, label_);
}

void SunkenButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  update();
}

void SunkenButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  update();
  if (tap && onTap_) onTap_();
}

// ---- TextLink

TextLink::TextLink(const QString& text, double size, PaletteRole role, bool underline,
                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      text_(text),
      size_(size),
      role_(role),
      underline_(underline),
      onTap_(std::move(onTap)) {
  if (onTap_) setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont TextLink::font() const {
  QFont f = ts(QColor(), size_, onTap_ ? 600 : 400).font();
  f.setUnderline(underline_);
  return f;
}

QSize TextLink::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(text_) + 2, fm.height() + 8);
}

void TextLink::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  QColor c = DQ::of(this).textRole(role_);
  if (pressed_) c.setAlphaF(0.6f);
  p.setPen(c);
  p.drawText(rect(), Qt::AlignCenter, text_);
}

void TextLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onTap_) {
    pressed_ = true;
    update();
  }
}

void TextLink::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  update();
  if (tap && onTap_) onTap_();
}

}  // namespace halvo::account
