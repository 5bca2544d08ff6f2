#include "widgets/capture_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/app_ui.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/field_drafts.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "widgets/record_views.h"
#include "widgets/screen_shots.h"
#include "widgets/tipcase_views.h"

namespace halvo::feature {

using design::ts;
using tipcase::plainText;

namespace {


// The card: the card colour, a thin border and a soft shadow around it.
class SheetCard : public QWidget {
public:
  static constexpr int kShadow = 14;
  SheetCard() { setContentsMargins(kShadow, kShadow, kShadow, kShadow); }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    for (int i = kShadow; i > 0; i -= 2) {
      QColor c(0, 0, 0, int(16.0 * (kShadow - i + 2) / kShadow));
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawRoundedRect(box.adjusted(-i, -i + 4, i, i + 4), 18 + i, 18 + i);
    }
    p.setBrush(pal.card);
    p.setPen(QPen(pal.border, 1));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  }
};

// "ⓘ" in a small circle.
class InfoMark : public QWidget {
public:
  InfoMark() { setFixedSize(16, 16); }

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor ink = design::DQ::of(this).inkSoft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.3));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(8, 7), QPointF(8, 11.5));
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8, 4.8), 0.9, 0.9);
  }
};

QWidget* textLink(const QString& text, design::PaletteRole role, double size, std::function<void()> onTap,
                  const char* name) {
  auto* tap = new tipcase::Tappable(std::move(onTap));
  tap->setObjectName(QLatin1String(name));
  tap->setCursor(Qt::PointingHandCursor);
  auto* l = new QHBoxLayout(tap);
  l->setContentsMargins(8, 6, 8, 6);
  // A palette role, resolved as text when painting: the sheet's palette at that time, read on it.
  l->addWidget(plainText(text, ts(QColor(), size, 500), role, false));
  return tap;
}

}  // namespace

SheetProgressBar::SheetProgressBar(QWidget* parent) : QWidget(parent) { setFixedHeight(4); }

void SheetProgressBar::setValue(double percent) {
  const double f = std::clamp(percent / 100.0, 0.0, 1.0);
  if (f == fraction_) return;
  fraction_ = f;
  update();
}

void SheetProgressBar::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.sunken);
  p.drawRoundedRect(QRectF(rect()), 2, 2);
  if (fraction_ <= 0) return;
  p.setBrush(pal.accent);
  p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
}

ScreenCaptureSheet::ScreenCaptureSheet(QString imagePath, std::function<void()> onDone, bool autoSave,
                                       bool quiet, Clock* clock, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ScreenCaptureSheet"));
  // What is typed here by hand belongs to this picture: it comes back only in a sheet of the same
  // picture (a sheet of another capture whose recognition also left the fields empty must not
  // take it).
  design::FieldDrafts::setPlace(this, QStringLiteral("capture-sheet?") + imagePath);
  ScreenCaptureSheetState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.isSystemCapture = [](const QString& path) { return diary::isSystemCapture(path); };
  state_ = new ScreenCaptureSheetState(std::move(imagePath), std::move(onDone), autoSave, quiet, hooks, clock,
                                       this);
  connect(state_, &ScreenCaptureSheetState::changed, this, &ScreenCaptureSheet::refresh);
  build();
  refresh();
}

void ScreenCaptureSheet::build() {
  const design::DPalette pal = design::DQ::read(this);
  card_ = new SheetCard;
  card_->setParent(this);
  card_->setObjectName(QStringLiteral("captureCard"));
  cardLayout_ = new QVBoxLayout(card_);
  cardLayout_->setContentsMargins(SheetCard::kShadow + 18, SheetCard::kShadow + 16, SheetCard::kShadow + 18,
                                  SheetCard::kShadow + 14);
  cardLayout_->setSpacing(12);

  // Header: the picture, the label over the status line, the close mark.
  status_ = plainText(QString(), ts(QColor(), 13, 500), design::PaletteRole::InkStrong, false);
  auto* label = tipcase::vColumn({new design::Kicker(u("禾沃笺匣 · 手记"), pal.accent), status_}, 4);
  auto* close = textLink(
      u("✕"), design::PaletteRole::InkSoft, 15, [this] { state_->discard(); }, "closeSheet");
  auto* header =
      tipcase::hRow({new diary::ShotThumb(diary::thumbnailOf(state_->imagePath, QSize(44, 44)), 44, 8), label,
                     nullptr, close},
                    12);
  cardLayout_->addWidget(header);

  // While the service reads the picture.
  waiting_ = new QWidget;
  auto* wl = new QVBoxLayout(waiting_);
  wl->setContentsMargins(0, 4, 0, 0);
  wl->setSpacing(12);
  bar_ = new SheetProgressBar;
  bar_->setObjectName(QStringLiteral("captureProgress"));
  wl->addWidget(bar_);
  wl->addWidget(tipcase::hRow(
      {new design::LoadingDots(pal.accent, 5),
       plainText(u("正在认字、分标签，几秒钟就好"), ts(QColor(), 12), design::PaletteRole::InkSoft, false),
       nullptr},
      10));
  wl->addWidget(textLink(
                    u("先放着"), design::PaletteRole::InkSoft, 13, [this] { state_->discard(); }, "putAside"),
                0, Qt::AlignHCenter);
  cardLayout_->addWidget(waiting_);

  // The entry to correct and save.
  editing_ = new QWidget;
  auto* el = new QVBoxLayout(editing_);
  el->setContentsMargins(0, 0, 0, 0);
  el->setSpacing(10);
  failText_ = plainText(QString(), ts(QColor(), 12, 400, false, 0, 1.5), design::PaletteRole::InkSoft);
  failRow_ = tipcase::hRow({new InfoMark, failText_,
                            textLink(
                                u("再认一次"), design::PaletteRole::Accent, 12, [this] { state_->retry(); }, "retry")},
                           8);
  static_cast<QHBoxLayout*>(failRow_->layout())->setStretch(1, 1);
  el->addWidget(failRow_);
  design::PaperFieldOptions to;
  to.hint = u("标题（选填）");
  to.onChanged = [this](const QString&) { state_->userTyped(); };
  auto* titleField = new design::PaperField(state_->titleCtrl, to);
  titleField->setObjectName(QStringLiteral("captureTitle"));
  el->addWidget(titleField);
  design::PaperFieldOptions bo;
  bo.hint = u("正文");
  bo.maxLines = 8;
  bo.height = 150;
  bo.onChanged = [this](const QString&) { state_->userTyped(); };
  auto* textField = new design::PaperField(state_->textCtrl, bo);
  textField->setObjectName(QStringLiteral("captureText"));
  el->addWidget(textField);
  tagsLine_ = plainText(QString(), ts(QColor(), 12), design::PaletteRole::InkSoft, false);
  tagsLine_->setMaxLines(1);
  el->addWidget(tagsLine_);
  buttonHost_ = new QVBoxLayout;
  buttonHost_->setContentsMargins(0, 4, 0, 0);
  el->addLayout(buttonHost_);
  el->addWidget(textLink(
                    u("先放着"), design::PaletteRole::InkSoft, 13, [this] { state_->discard(); }, "putAside"),
                0, Qt::AlignHCenter);
  cardLayout_->addWidget(editing_);
}

void ScreenCaptureSheet::refresh() {
  const ScreenCaptureSheetState* s = state_;
  status_->setText(s->statusLine());
  bar_->setValue(s->progress);
  waiting_->setVisible(s->recognizing);
  editing_->setVisible(!s->recognizing);
  failRow_->setVisible(!s->failMsg.isEmpty());
  failText_->setText(s->failMsg);
  tagsLine_->setText(s->tagsLine());
  tagsLine_->setVisible(!s->tags.isEmpty());
  const QString label = s->saving ? u("保存中…") : u("存进手记");
  if (!saveButton_ || label != saveLabel_) {
    if (saveButton_) saveButton_->deleteLater();
    saveButton_ =
        new design::GlowButton(label, design::DQ::read(this).accent, 46, [this] { state_->save(); });
    saveButton_->setObjectName(QStringLiteral("saveCapture"));
    buttonHost_->addWidget(saveButton_);
    saveLabel_ = label;
  }
  saveButton_->setButtonEnabled(!s->saving);
  saveButton_->setBusy(s->saving);
  placeCard();
}

void ScreenCaptureSheet::placeCard() {
  if (!card_) return;
  const int w = std::min(int(width() * kWidthShare), kMaxCardWidth + 2 * SheetCard::kShadow);
  card_->setFixedWidth(std::max(w, 0));
  cardLayout_->activate();
  const int h = std::min(card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height(),
                         height());
  card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void ScreenCaptureSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ScreenCaptureSheet::resizeEvent(QResizeEvent*) { placeCard(); }

void ScreenCaptureSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeCard();
  if (started_) return;
  started_ = true;
  // After the first frame.
  QPointer<ScreenCaptureSheet> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->state_->recognize();
      },
      Qt::QueuedConnection);
}

bool ScreenCaptureSheet::event(QEvent* event) {
  if (event->type() == design::DQ::changeEventType()) update();
  if (event->type() == QEvent::LayoutRequest) placeCard();
  return QWidget::event(event);
}

void ScreenCaptureSheet::mousePressEvent(QMouseEvent* event) {
  pressedOutside_ = card_ && !card_->geometry().contains(event->position().toPoint());
  event->accept();
}

void ScreenCaptureSheet::mouseReleaseEvent(QMouseEvent* event) {
  const bool outside = card_ && !card_->geometry().contains(event->position().toPoint());
  if (pressedOutside_ && outside) state_->discard();
  pressedOutside_ = false;
  event->accept();
}

}  // namespace halvo::feature
