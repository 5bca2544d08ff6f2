#include "features/ledger/ledger_detail_page.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/navigator.h"
#include "core/async/signal.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/readable_ink.h"
#include "design/envelope_card.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_views.h"
#include "widgets/record_views.h"

namespace halvo::ledger {

using design::ts;
using tipcase::plainText;

namespace {
constexpr const char* kAddRoute = "/pkgFeature/pages/ledger/ledger-add";

// One label and value row; an empty value reads "—".
QWidget* field(const QString& label, const QString& value) {
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 10, 0, 10);
  l->setSpacing(0);
  auto* name = plainText(label, ts(QColor(), 13), design::PaletteRole::InkSoft, false);
  name->setFixedWidth(72);
  l->addWidget(name, 0, Qt::AlignTop);
  auto* v =
      plainText(value.isEmpty() ? u("\u2014") : value, ts(QColor(), 13.5), design::PaletteRole::Ink, true);
  v->setObjectName(QStringLiteral("fieldValue"));
  l->addWidget(v, 1);
  return row;
}
}  // namespace

ShakePill::ShakePill(const QString& label, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), label_(label) {
  setObjectName(QStringLiteral("deletePill"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(46);
}

void ShakePill::setOffset(double x) {
  offset_ = x;
  update();
}

void ShakePill::paintEvent(QPaintEvent*) {
  const design::DPalette pal = design::DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The shake moves the pill within its own box: keep 8 px free on both sides for it.
  const QRectF r = QRectF(rect()).adjusted(8.5 + offset_, 0.5, -8.5 + offset_, -0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(pal.sunken);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(design::toneText(pal, kDeleteRed));
  p.setFont(ts(kDeleteRed, 14, 500).font());
  p.drawText(r, Qt::AlignCenter, label_);
}

LedgerDetailPage::LedgerDetailPage(QString recordId, QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("LedgerDetailPage"));
  state_ = new LedgerDetailPageState(std::move(recordId), hooksFor(this), this);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  shake_.setDuration(kShakeMs);
  shake_.setStartValue(0.0);
  shake_.setEndValue(1.0);
  connect(&shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    if (deletePill_) deletePill_->setOffset(LedgerDetailPageState::shakeX(v.toDouble()));
  });
  connect(state_, &LedgerDetailPageState::changed, this, &LedgerDetailPage::refresh);
}

void LedgerDetailPage::firstShown() { state_->load(); }

void LedgerDetailPage::refresh() {
  design::PaperScaffoldOptions so;
  so.title = u("账目详情");
  so.subtitle = state_->subtitle();
  so.auraColour = kLedgerTone;
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  deletePill_ = nullptr;
  if (state_->loading) {
    bodyName_ = QStringLiteral("loading");
    col->addSpacing(80);
    col->addWidget(new design::LoadingView(u("正在翻这一笔…"), kLedgerTone));
  } else if (!state_->record) {
    bodyName_ = QStringLiteral("missing");
    col->addSpacing(60);
    col->addWidget(new design::EmptyView(u("记录不存在或已删除"), u("可能刚被删掉了"),
                                         QStringLiteral("default"), kLedgerTone));
  } else {
    bodyName_ = QStringLiteral("record");
    so.actionText = u("编辑");
    so.onAction = [this] { onEdit(); };
    col->addWidget(card());
    col->addSpacing(22);
    deletePill_ = new ShakePill(u("删除这笔记录"), [this] { fireDelete(); });
    col->addWidget(deletePill_);
  }
  col->addStretch(1);
  scaffold_ = swapScaffold(root_, scaffold_, new design::PaperScaffold(body, so));
}

QWidget* LedgerDetailPage::card() {
  const LedgerRecord& r = *state_->record;
  const QColor tone = LedgerCommon::directionColor(r.direction());
  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(8);
  auto* date = plainText(state_->dateText(), ts(QColor(), 12), design::PaletteRole::InkFaint, false);
  date->setObjectName(QStringLiteral("dateText"));
  il->addWidget(
      tipcase::hRow({new design::Kicker(r.isIncome() ? u("收入") : u("支出"), tone), nullptr, date}));
  auto* amount = tipcase::tonedText(r.amountText(), ts(tone, 30, 700), false);
  amount->setObjectName(QStringLiteral("amountText"));
  il->addWidget(amount);
  il->addWidget(diary::hairline());
  auto* rows = new QWidget;
  auto* rl = new QVBoxLayout(rows);
  rl->setContentsMargins(0, 0, 0, 0);
  rl->setSpacing(0);
  rl->addWidget(field(u("分类"), r.category()));
  rl->addWidget(diary::hairline());
  // The merchant typed on the entry page is kept by the service; without this row the user never
  // saw it again. A record without one shows no empty row.
  if (!r.merchant().trimmed().isEmpty()) {
    QWidget* merchant = field(u("商家"), r.merchant());
    merchant->setObjectName(QStringLiteral("merchantRow"));
    rl->addWidget(merchant);
    rl->addWidget(diary::hairline());
  }
  rl->addWidget(field(u("备注"), r.note()));
  rl->addWidget(diary::hairline());
  rl->addWidget(field(u("时间"), r.transTime()));
  rl->addWidget(diary::hairline());
  rl->addWidget(field(u("记录号"), state_->recordId()));
  il->addWidget(rows);
  design::EnvelopeCardOptions eo;
  eo.tone = kLedgerTone;
  eo.holes = true;
  auto* c = new design::EnvelopeCard(inner, eo);
  c->setObjectName(QStringLiteral("recordCard"));
  return c;
}

Task<> LedgerDetailPage::onEdit() {
  QPointer<LedgerDetailPage> self(this);
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  QJsonObject args;
  args.insert(QString::fromUtf8("record_id"), state_->recordId());
  const QVariant saved = co_await nav->pushNamed(QString::fromUtf8(kAddRoute), args);
  if (!self || !saved.toBool()) co_return;
  // The home's row and totals show the old amount until it reloads.
  Navigator::setBackResult(self, true);
  self->state_->load();
}

Task<> LedgerDetailPage::fireDelete() {
  QPointer<LedgerDetailPage> self(this);
  if (shake_.state() == QAbstractAnimation::Running) co_return;
  shake_.start();
  co_await awaitSignal(&shake_, &QVariantAnimation::finished);
  if (!self) co_return;
  if (deletePill_) deletePill_->setOffset(0);
  co_await state_->remove();
}

}  // namespace halvo::ledger
