#include "desktop/gates/gate_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/loaders.h"

namespace halvo::desktop {

QColor accentOf(const QWidget* w) { return design::DQ::read(w).accent; }

GatePage::GatePage(int maxWidth, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("gateScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clearScrollBackground(scroll);
  // Not a Tab stop of its own: it would show nothing there (the keyboard goes from the page's last
  // link to its first control); Tab into the page still scrolls the control it reaches into view.
  scroll->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll);

  auto* canvas = new QWidget;
  auto* centre = new QHBoxLayout(canvas);
  centre->setContentsMargins(24, 32, 24, 32);
  host_ = new QWidget(canvas);
  host_->setMaximumWidth(maxWidth);
  host_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  column_ = new QVBoxLayout(host_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  centre->addWidget(host_, 1, Qt::AlignVCenter);
  scroll->setWidget(canvas);
}

void GatePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

GateButton::GateButton(const QString& text, Look look, std::function<QColor(const QWidget*)> colour,
                       QWidget* parent)
    : QPushButton(text, parent), look_(look), label_(text), colour_(std::move(colour)) {
  setCursor(Qt::PointingHandCursor);
  setFlat(look != Look::Outlined);
  // Reached with Tab and shown there (the style's focus ring is one rule of each look below);
  // a click does not take the keyboard from the field. Enter presses it as Space does.
  setFocusPolicy(Qt::TabFocus);
  setAutoDefault(true);
  restyle();
}

void GateButton::setFontSize(double px) {
  fontPx_ = px;
  styled_ = QColor();
  restyle();
}

void GateButton::setBusy(bool busy) {
  if (busy == (dots_ != nullptr)) return;
  if (busy) {
    const QColor c = colour_ ? colour_(this) : accentOf(this);
    dots_ = new design::LoadingDots(look_ == Look::Filled ? design::readableOn(Qt::white, c, 3) : c, 6, this);
    dots_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(QString());
    placeDots();
    dots_->show();
  } else {
    delete dots_;
    dots_ = nullptr;
    setText(label_);
  }
}

void GateButton::setLabel(const QString& label) {
  label_ = label;
  if (!dots_) setText(label);
}

void GateButton::placeDots() {
  if (!dots_) return;
  const QSize s = dots_->sizeHint();
  dots_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

bool GateButton::event(QEvent* event) {
  if (event->type() == QEvent::Resize) placeDots();
  if (event->type() == design::DQ::changeEventType() || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::Show) {
    restyle();
  }
  if (event->type() == QEvent::Paint) design::DQ::of(this);  // hear of palette changes
  return QPushButton::event(event);
}

void GateButton::restyle() {
  const QColor c = colour_ ? colour_(this) : accentOf(this);
  const bool dark = design::DQ::read(this).dark;
  if (c == styled_ && dark == dark_) return;
  styled_ = c;
  dark_ = dark;
  const QString size = QString::number(fontPx_, 'f', 1);
  // Text reads on what it lies on: a filled button's label on its colour (white, or brought toward
  // black as far as a light colour needs), the other looks' text in their colour on the page.
  const design::DPalette pal = design::DQ::read(this);
  const QColor label = design::readableOn(Qt::white, c);
  const QColor ink = design::readableOn(c, pal.page);
  // The keyboard's ring: the ink's strong tone, which stands out on the page and on the accent.
  const QString ring = design::DQ::read(this).inkStrong.name();
  QString css;
  switch (look_) {
    case Look::Filled:
      css = QStringLiteral(
                "QPushButton{color:%6;background:%1;border:none;border-radius:12px;"
                "padding:0 14px;font-size:%2px;font-weight:600;}"
                "QPushButton:hover{background:%3;}QPushButton:disabled{background:%4;}"
                "QPushButton:focus{border:2px solid %5;}")
                .arg(c.name(), size, c.darker(108).name(),
                     QColor(c.red(), c.green(), c.blue(), 150).name(QColor::HexArgb), ring, label.name());
      break;
    case Look::Outlined:
      css = QStringLiteral(
                "QPushButton{color:%5;background:transparent;border:1px solid %1;border-radius:12px;"
                "padding:0 14px;font-size:%2px;}"
                "QPushButton:hover{background:%3;}QPushButton:disabled{color:%4;border-color:%4;}"
                "QPushButton:focus{border:2px solid %1;background:%3;}")
                .arg(c.name(), size, QColor(c.red(), c.green(), c.blue(), 22).name(QColor::HexArgb),
                     QColor(c.red(), c.green(), c.blue(), 110).name(QColor::HexArgb), ink.name());
      break;
    case Look::Link:
      css = QStringLiteral(
                "QPushButton{color:%1;background:transparent;border:none;padding:0 2px;"
                "font-size:%2px;text-decoration:underline;}"
                "QPushButton:focus{background:%3;border-radius:4px;}")
                .arg(ink.name(), size, QColor(c.red(), c.green(), c.blue(), 34).name(QColor::HexArgb));
      break;
    case Look::Text:
      css = QStringLiteral(
                "QPushButton{color:%1;background:transparent;border:none;padding:0 6px;"
                "font-size:%2px;}QPushButton:disabled{color:%3;}"
                "QPushButton:focus{background:%4;border-radius:6px;}")
                .arg(ink.name(), size, QColor(c.red(), c.green(), c.blue(), 110).name(QColor::HexArgb),
                     QColor(c.red(), c.green(), c.blue(), 34).name(QColor::HexArgb));
      break;
  }
  setStyleSheet(css);
}

}  // namespace halvo::desktop
