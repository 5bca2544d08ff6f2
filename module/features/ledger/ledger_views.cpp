#include "features/ledger/ledger_views.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/text_look.h"
#include "design/ui_scale.h"
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_stats_state.h"

namespace halvo::ledger {

using design::ts;
using tipcase::plainText;

namespace {

QColor alpha(QColor c, int a) {
  c.setAlpha(a);
  return c;
}
}  // namespace

design::PaperScaffold* swapScaffold(QVBoxLayout* root, design::PaperScaffold* current,
                                    design::PaperScaffold* next) {
  if (current) {
    root->removeWidget(current);
    current->hide();
    current->deleteLater();
  }
  root->addWidget(next);
  return next;
}

LedgerHooks hooksFor(QWidget* page) {
  LedgerHooks hooks;
  hooks.api = [page] { return tipcase::apiOf(page); };
  hooks.moruId = [page] { return tipcase::moruIdOf(page); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.success = [](const QString& t) { AppUi::success(t); };
  hooks.confirm = [page](QString title, QString content, QString ok) {
    if (ok.isEmpty()) return AppUi::confirm(page, std::move(title), std::move(content));
    return AppUi::confirm(page, std::move(title), std::move(content), std::move(ok));
  };
  hooks.close = [page](bool result) {
    // This page's own route, and only while it is one: a page already on its way out (left by
    // its back step while a save's close was still to come) ends nothing else.
    if (Navigator* nav = Navigator::of(page)) nav->removeRoute(page, result);
  };
  return hooks;
}

// ---- AmountEdit

AmountEdit::AmountEdit(design::TextController* controller, const QColor& ink, const QColor& hint,
                       QWidget* parent)
    : QLineEdit(parent) {
  setObjectName(QStringLiteral("amountEdit"));
  setFrame(false);
  setPlaceholderText(u("0.00"));
  setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  setFont(ts(ink, 28, 700).font());
  setAttribute(Qt::WA_TranslucentBackground);
  QPalette qp = palette();
  qp.setColor(QPalette::Text, ink);
  qp.setColor(QPalette::PlaceholderText, hint);
  qp.setColor(QPalette::Base, Qt::transparent);
  setPalette(qp);
  setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:%1;}")
                    .arg(ink.name(QColor::HexRgb)));
  setMinimumHeight(44);
  setText(controller->text());
  QPointer<design::TextController> ctrl(controller);
  connect(this, &QLineEdit::textEdited, this, [this, ctrl](const QString& text) {
    const QString kept = filtered(text);
    if (kept != text) {
      const int cursor = cursorPosition() - int(text.size() - kept.size());
      setText(kept);
      setCursorPosition(std::clamp(cursor, 0, int(kept.size())));
    }
    if (ctrl) ctrl->edit(kept);
  });
  // What is typed here comes back when the page is built again (design/field_drafts.h).
  design::FieldDrafts::attach(this, controller, u("金额"));
  connect(controller, &design::TextController::textChanged, this, [this](const QString& text) {
    if (text != this->text()) setText(text);
  });
}

QString AmountEdit::filtered(const QString& text) {
  QString kept;
  for (const QChar c : text)
    if ((c >= u'0' && c <= u'9') || c == u'.') kept += c;
  return kept;
}

// ---- TintTile

TintTile::TintTile(const QString& text, const QColor& colour, double size, double radius, int fillAlpha,
                   QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour), size_(size), radius_(radius), fillAlpha_(fillAlpha) {
  design::fixToHint(this);
}

QSize TintTile::sizeHint() const { return QSize(int(size_), int(size_)); }

void TintTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(alpha(colour_, fillAlpha_));
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
  const QFont font = ts(QColor(), size_ * 0.42, 700).font();
  p.setFont(font);
  p.setPen(design::toneText(design::DQ::of(this), colour_, fillAlpha_ / 255.0, design::textRatio(font)));
  p.drawText(rect(), Qt::AlignCenter, text_);
}

// ---- SplitBar

SplitBar::SplitBar(int incomeWeight, int expenseWeight, QWidget* parent)
    : QWidget(parent), income_(incomeWeight), expense_(expenseWeight) {
  setObjectName(QStringLiteral("splitBar"));
  setFixedHeight(4);
}

void SplitBar::setWeights(int incomeWeight, int expenseWeight, bool empty) {
  income_ = incomeWeight;
  expense_ = expenseWeight;
  empty_ = empty;
  update();
}

void SplitBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 2, 2);
  p.setClipPath(clip);
  if (empty_) {
    p.fillRect(rect(), design::DQ::read(this).hairline);
    return;
  }
  const double total = std::max(1, income_ + expense_);
  const double split = width() * income_ / total;
  p.fillRect(QRectF(0, 0, split, height()), kIncomeRed);
  p.fillRect(QRectF(split, 0, width() - split, height()), kExpenseGreen);
}

// ---- LedgerFilterChip

LedgerFilterChip::LedgerFilterChip(const QString& label, bool selected, const QColor& colour,
                                   std::function<void()> onTap, Look look, QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label), selected_(selected), colour_(colour), look_(look) {
  setObjectName(QStringLiteral("ledgerFilterChip"));
  setCursor(Qt::PointingHandCursor);
  design::fixToHint(this);
}

LedgerFilterChip::LedgerFilterChip(const QString& label, bool selected, const QColor& colour,
                                   std::function<void()> onTap, QWidget* parent)
    : LedgerFilterChip(label, selected, colour, std::move(onTap), Look{}, parent) {}

QSize LedgerFilterChip::sizeHint() const {
  const QFontMetrics fm(ts(QColor(), look_.textSize, look_.weight).font());
  return QSize(fm.horizontalAdvance(label_) + 2 * look_.padX + 2, fm.height() + 2 * look_.padY + 2);
}

void LedgerFilterChip::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double r = std::min(look_.radius, box.height() / 2);
  int weight = look_.weight;
  QColor ink;
  if (look_.filled) {
    p.setPen(Qt::NoPen);
    p.setBrush(selected_ ? colour_ : pal.sunken);
    ink = selected_ ? design::readableOn(Qt::white, colour_) : pal.textRole(design::PaletteRole::Ink);
    weight = selected_ ? 500 : 400;
  } else {
    p.setPen(QPen(selected_ ? colour_ : pal.hairline, 1));
    p.setBrush(selected_ ? alpha(colour_, 0x24) : QColor(Qt::transparent));
    ink = selected_ ? design::toneText(pal, colour_, 0x24 / 255.0) : pal.textRole(design::PaletteRole::InkSoft);
  }
  p.drawRoundedRect(box, r, r);
  p.setFont(ts(QColor(), look_.textSize, weight).font());
  p.setPen(ink);
  p.drawText(rect(), Qt::AlignCenter, label_);
}

// ---- CategoryTile

CategoryTile::CategoryTile(const QString& name, bool chosen, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), name_(name), chosen_(chosen), scale_(chosen ? 1.04 : 1.0) {
  setObjectName(QStringLiteral("categoryTile"));
  setCursor(Qt::PointingHandCursor);
  design::fixToHint(this);
  anim_.setDuration(kScaleMs);
  anim_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    scale_ = v.toDouble();
    update();
  });
}

void CategoryTile::setChosen(bool chosen) {
  if (chosen == chosen_) return;
  chosen_ = chosen;
  anim_.stop();
  anim_.setStartValue(scale_);
  anim_.setEndValue(chosen ? 1.04 : 1.0);
  anim_.start();
  update();
}

void CategoryTile::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  p.translate(centre);
  p.scale(scale_, scale_);
  p.translate(-centre);
  const QRectF tile((width() - kWidth) / 2.0, (height() - kHeight) / 2.0, kWidth, kHeight);
  p.setPen(Qt::NoPen);
  p.setBrush(chosen_ ? kLedgerTone : pal.sunken);
  p.drawRoundedRect(tile, 10, 10);
  const QRectF square(tile.center().x() - 16, tile.top() + 8, 32, 32);
  p.setBrush(chosen_ ? pal.card : alpha(kLedgerTone, 0x14));
  p.drawRoundedRect(square, 8, 8);
  p.setFont(ts(QColor(), 14, 700).font());
  p.setPen(design::toneText(pal, kLedgerTone, chosen_ ? 0 : 0x14 / 255.0));
  p.drawText(square, Qt::AlignCenter, name_.isEmpty() ? u("·") : name_.left(1));
  const QFont font = ts(QColor(), 11.5, 500).font();
  p.setFont(font);
  p.setPen(chosen_ ? design::readableOn(Qt::white, kLedgerTone) : pal.textRole(design::PaletteRole::Ink));
  const QRectF label(tile.left() + 4, square.bottom() + 4, tile.width() - 8, 18);
  p.drawText(label, Qt::AlignCenter,
             QFontMetrics(font).elidedText(name_, Qt::ElideRight, int(label.width())));
}

// ---- StatBarRow

StatBarRow::StatBarRow(const QString& name, qint64 amount, double ratio, int index, QWidget* parent)
    : QWidget(parent), name_(name), amount_(amount), ratio_(ratio), index_(index) {
  setObjectName(QStringLiteral("statBarRow"));
  setFixedHeight(12 + 20 + 8 + 6 + 12);
  c_.setDuration(kGrowMs);
  c_.setStartValue(0.0);
  c_.setEndValue(1.0);
  connect(&c_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    v_ = v.toDouble();
    update();
  });
}

double StatBarRow::fillShare() const {
  return LedgerStatsPageState::fillPercent(ratio_) / 100.0 * LedgerStatsPageState::easeOutCubic(v_);
}

void StatBarRow::finish() {
  started_ = true;
  c_.stop();
  v_ = 1;
  update();
}

void StatBarRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  QPointer<StatBarRow> self(this);
  QTimer::singleShot(LedgerStatsPageState::stagger(index_), this, [self] {
    if (self && self->isVisible() && self->v_ < 1) self->c_.start();
  });
}

void StatBarRow::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF top(0, 12, width(), 20);
  const QFont moneyFont = ts(QColor(), 13, 500).font();
  const QString moneyText = LedgerCommon::yuan(amount_);
  const int moneyWidth = QFontMetrics(moneyFont).horizontalAdvance(moneyText);
  p.setFont(moneyFont);
  p.setPen(pal.textRole(design::PaletteRole::Ink));
  p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, moneyText);
  const QFont nameFont = ts(QColor(), 13, 400).font();
  p.setFont(nameFont);
  const int nameWidth = std::max(0, width() - moneyWidth - 12);
  p.drawText(QRectF(0, top.top(), nameWidth, top.height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, nameWidth));
  const QRectF track(0, top.bottom() + 8, width(), 6);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.sunken);
  p.drawRoundedRect(track, 3, 3);
  const double w = track.width() * fillShare();
  if (w > 0) {
    QLinearGradient g(track.topLeft(), QPointF(track.left() + w, track.top()));
    g.setColorAt(0, kLedgerTone);
    g.setColorAt(1, alpha(kLedgerTone, 0xB3));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(track.left(), track.top(), w, track.height()), 3, 3);
  }
}

// ---- HomeRecordRow

QString HomeRecordRow::tileText(const LedgerRecord& record) {
  if (record.isIncome()) return u("收");
  const QString c = record.category();
  return c.isEmpty() ? u("支") : c.left(1);
}

HomeRecordRow::HomeRecordRow(const LedgerRecord& record, std::function<void()> onTap,
                             std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent), record_(record), onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress)) {
  setObjectName(QStringLiteral("homeRecordRow"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  const QColor tone = LedgerCommon::directionColor(record.direction());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 10, 6, 10);
  row->setSpacing(12);
  row->addWidget(new TintTile(tileText(record), tone, 34, 10, 0x1A), 0, Qt::AlignTop);
  auto* col = new QWidget;
  auto* cl = new QVBoxLayout(col);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(2);
  const QString category = record.category().isEmpty() ? u("未分类") : record.category();
  auto* title = plainText(category, ts(QColor(), 14, 500), design::PaletteRole::Ink, false);
  title->setMaxLines(1);
  title->setObjectName(QStringLiteral("rowCategory"));
  cl->addWidget(title);
  if (!record.note().isEmpty()) {
    auto* note = plainText(record.note(), ts(QColor(), 12), design::PaletteRole::InkSoft, false);
    note->setMaxLines(1);
    cl->addWidget(note);
  }
  cl->addWidget(
      plainText(record.transTime().left(16), ts(QColor(), 11), design::PaletteRole::InkFaint, false));
  col->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(col, 1);
  auto* amount = tipcase::tonedText(record.amountText(), ts(tone, 15, 600), false);
  amount->setObjectName(QStringLiteral("rowAmount"));
  row->addWidget(amount, 0, Qt::AlignVCenter);
  press_.setSingleShot(true);
  press_.setInterval(kLongPressMs);
  connect(&press_, &QTimer::timeout, this, [this] {
    longFired_ = true;
    if (onLongPress_) onLongPress_();
  });
}

void HomeRecordRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  longFired_ = false;
  press_.start();
}

void HomeRecordRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  press_.stop();
  const bool tap = pressed_ && !longFired_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap && onTap_) {
    design::lightHaptic();
    onTap_();
  }
}

void HomeRecordRow::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (onLongPress_) onLongPress_();
}

void HomeRecordRow::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QWidget::enterEvent(event);
}

void HomeRecordRow::leaveEvent(QEvent* event) {
  hover_ = false;
  press_.stop();
  update();
  QWidget::leaveEvent(event);
}

void HomeRecordRow::paintEvent(QPaintEvent*) {
  if (!hover_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(alpha(kLedgerTone, 0x10));
  p.drawRoundedRect(QRectF(rect()), 10, 10);
}

// ---- BarIcon and LinkButton

BarIcon::BarIcon(BarIconKind kind, const QColor& colour, std::function<void()> onTap, int size,
                 QWidget* parent)
    : Tappable(std::move(onTap), parent), kind_(kind), colour_(colour) {
  setFixedSize(size, size);
  setCursor(Qt::PointingHandCursor);
}

void BarIcon::draw(QPainter& p, BarIconKind kind, const QRectF& box, const QColor& colour) {
  p.save();
  QPen pen(colour, 1.8);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double x = box.left(), y = box.top(), w = box.width(), h = box.height();
  const auto at = [&](double fx, double fy) { return QPointF(x + fx * w, y + fy * h); };
  switch (kind) {
    case BarIconKind::Delete:
      p.drawLine(at(0.15, 0.25), at(0.85, 0.25));
      p.drawLine(at(0.4, 0.12), at(0.6, 0.12));
      p.drawRoundedRect(QRectF(at(0.25, 0.25), at(0.75, 0.9)), 2, 2);
      p.drawLine(at(0.42, 0.42), at(0.42, 0.75));
      p.drawLine(at(0.58, 0.42), at(0.58, 0.75));
      break;
    case BarIconKind::Checklist:
      for (int i = 0; i < 3; ++i) {
        const double fy = 0.22 + i * 0.28;
        p.drawLine(at(0.1, fy), at(0.18, fy + 0.07));
        p.drawLine(at(0.18, fy + 0.07), at(0.3, fy - 0.07));
        p.drawLine(at(0.42, fy), at(0.9, fy));
      }
      break;
    case BarIconKind::Share:
      p.drawEllipse(at(0.75, 0.2), w * 0.1, h * 0.1);
      p.drawEllipse(at(0.25, 0.5), w * 0.1, h * 0.1);
      p.drawEllipse(at(0.75, 0.8), w * 0.1, h * 0.1);
      p.drawLine(at(0.34, 0.45), at(0.66, 0.25));
      p.drawLine(at(0.34, 0.55), at(0.66, 0.75));
      break;
    case BarIconKind::Search:
      p.drawEllipse(QRectF(at(0.15, 0.15), at(0.68, 0.68)));
      p.drawLine(at(0.62, 0.62), at(0.88, 0.88));
      break;
    case BarIconKind::Clear:
      p.drawLine(at(0.25, 0.25), at(0.75, 0.75));
      p.drawLine(at(0.75, 0.25), at(0.25, 0.75));
      break;
    case BarIconKind::Calendar:
      p.drawRoundedRect(QRectF(at(0.12, 0.2), at(0.88, 0.88)), 2, 2);
      p.drawLine(at(0.12, 0.4), at(0.88, 0.4));
      p.drawLine(at(0.32, 0.1), at(0.32, 0.28));
      p.drawLine(at(0.68, 0.1), at(0.68, 0.28));
      break;
  }
  p.restore();
}

void BarIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height()) * 0.56;
  draw(p, kind_, QRectF((width() - side) / 2, (height() - side) / 2, side, side), colour_);
}

LinkButton::LinkButton(const QString& label, const QColor& colour, std::function<void()> onTap,
                       std::optional<BarIconKind> icon, QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label), colour_(colour), icon_(icon) {
  setCursor(Qt::PointingHandCursor);
  design::fixToHint(this);
}

QSize LinkButton::sizeHint() const {
  const QFontMetrics fm(ts(QColor(), 13, 500).font());
  return QSize(fm.horizontalAdvance(label_) + (icon_ ? 22 : 0) + 16, 34);
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  double left = 8;
  if (icon_) {
    BarIcon::draw(p, *icon_, QRectF(left, (height() - 16) / 2.0, 16, 16), colour_);
    left += 22;
  }
  p.setFont(ts(QColor(), 13, 500).font());
  p.setPen(design::toneText(design::DQ::of(this), colour_));
  p.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

// ---- The list page's card content

QString merchantLine(const LedgerRecord& record) {
  const QString merchant = record.merchant().isEmpty() ? u("无备注") : record.merchant();
  return merchant + u(" · ") + record.transTime();
}

namespace {
class SelectMark : public QWidget {
public:
  SelectMark(bool selected, const QColor& theme) : selected_(selected), theme_(theme) {
    setFixedSize(20, 20);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(theme_);
      p.drawEllipse(box);
      QPen tick(Qt::white, 2);
      tick.setCapStyle(Qt::RoundCap);
      tick.setJoinStyle(Qt::RoundJoin);
      p.setPen(tick);
      QPainterPath path;
      path.moveTo(box.left() + 4.5, box.center().y());
      path.lineTo(box.center().x() - 1, box.bottom() - 5);
      path.lineTo(box.right() - 4, box.top() + 5.5);
      p.setBrush(Qt::NoBrush);
      p.drawPath(path);
    } else {
      p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(box);
    }
  }

private:
  bool selected_;
  QColor theme_;
};
}  // namespace

QWidget* listRecordContent(const LedgerRecord& record, bool selecting, bool selected, const QColor& theme) {
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("listRecord"));
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  if (selecting) {
    auto* mark = new SelectMark(selected, theme);
    mark->setObjectName(selected ? QStringLiteral("markOn") : QStringLiteral("markOff"));
    row->addWidget(mark);
  }
  auto* icon = plainText(record.icon(), ts(QColor(), 20), std::nullopt, false);
  row->addWidget(icon);
  auto* col = new QWidget;
  auto* cl = new QVBoxLayout(col);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(3);
  auto* category = plainText(record.category(), ts(QColor(), 14, 600), design::PaletteRole::Ink, false);
  category->setMaxLines(1);
  cl->addWidget(category);
  auto* line = tipcase::tonedText(merchantLine(record), ts(QColor(0x9E, 0x9E, 0x9E), 12), false);
  line->setMaxLines(1);
  line->setObjectName(QStringLiteral("merchantLine"));
  cl->addWidget(line);
  col->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(col, 1);
  auto* amount =
      tipcase::tonedText(record.amountText(), ts(LedgerCommon::amountColor(record.direction()), 15, 700), false);
  amount->setObjectName(QStringLiteral("listAmount"));
  row->addWidget(amount);
  return host;
}

}  // namespace halvo::ledger
