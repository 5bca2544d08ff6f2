#include "features/ledger/ledger_add_page.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "design/seg_switch.h"
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_views.h"
#include "widgets/flow_layout.h"
#include "widgets/record_views.h"

namespace halvo::ledger {

using design::ts;
using tipcase::plainText;

LedgerAddPage::LedgerAddPage(QString recordId, QWidget* parent, Clock* clock) : LetterPage(parent) {
  setObjectName(QStringLiteral("LedgerAddPage"));
  state_ = new LedgerAddPageState(std::move(recordId), hooksFor(this), clock, this);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  connect(state_, &LedgerAddPageState::changed, this, &LedgerAddPage::refresh);
}

void LedgerAddPage::firstShown() { state_->start(); }

QWidget* LedgerAddPage::chosenLabel() const {
  const QString chosen = state_->category;
  auto* label = chosen.isEmpty()
                    ? plainText(u("选一个"), ts(QColor(), 12, 500), design::PaletteRole::InkFaint, false)
                    : tipcase::tonedText(chosen, ts(kLedgerTone, 12, 500), false);
  label->setObjectName(QStringLiteral("chosenCategory"));
  return label;
}

void LedgerAddPage::showChoice() {
  for (CategoryTile* tile : scaffold_->findChildren<CategoryTile*>())
    tile->setChosen(tile->name() == state_->category);
  if (chosenHost_) {
    diary::clearLayout(chosenHost_->layout());
    chosenHost_->layout()->addWidget(chosenLabel());
  }
  drawn_.category = state_->category;
}

void LedgerAddPage::refresh() {
  // The form is built once the record is there; after that a change updates it in place, so the
  // amount, merchant and note fields keep their text, cursor and focus through a direction
  // switch, a category pick and the save.
  if (drawn_.built && scaffold_ && drawn_.loading == state_->loading && !state_->loading) {
    if (drawn_.direction != state_->direction || drawn_.categories != state_->categories()) {
      fillCategories();
      if (yuanSign_) yuanSign_->setTone(LedgerCommon::directionColor(state_->direction));
      if (directionSwitch_) directionSwitch_->setIndex(LedgerCommon::isIncome(state_->direction) ? 1 : 0);
      drawn_.direction = state_->direction;
      drawn_.categories = state_->categories();
    }
    if (drawn_.category != state_->category) showChoice();
    showSave();
    return;
  }
  drawn_ = Drawn{true,
                 state_->loading,
                 state_->saving,
                 state_->saved,
                 state_->direction,
                 state_->category,
                 state_->categories()};
  chosenHost_ = nullptr;
  const bool edit = state_->isEdit();
  QWidget* body = nullptr;
  amountField_ = nullptr;
  saveButton_ = nullptr;
  if (state_->loading) {
    body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 60, 0, 0);
    l->addWidget(new design::LoadingView(u("正在翻账本…"), kLedgerTone));
    l->addStretch(1);
  } else {
    body = form();
  }
  design::PaperScaffoldOptions so;
  so.title = edit ? u("编辑账目") : u("记一笔");
  so.subtitle = edit ? u("改完记得存一下") : u("只记一笔，不占你今天");
  so.auraColour = kLedgerTone;
  scaffold_ = swapScaffold(root_, scaffold_, new design::PaperScaffold(body, so));
}

void LedgerAddPage::showSave() {
  if (!saveButton_) return;
  saveButton_->setLabel(state_->saved ? u("✓ 已存好") : state_->saving ? u("保存中…") : u("存一笔"));
  saveButton_->setBusy(state_->saving && !state_->saved);
  saveButton_->setButtonEnabled(state_->canSave());
  drawn_.saving = state_->saving;
  drawn_.saved = state_->saved;
}

void LedgerAddPage::fillCategories() {
  if (!chips_) return;
  diary::clearLayout(chips_->layout());
  const QString chosen = state_->category;
  for (const QString& name : state_->categories()) {
    chips_->layout()->addWidget(new CategoryTile(name, name == chosen, [this, name] {
      design::lightHaptic();
      state_->pickCategory(name);
    }));
  }
  chips_->updateGeometry();
}

QWidget* LedgerAddPage::form() {
  const QString direction = state_->direction;
  const QColor tone = LedgerCommon::directionColor(direction);
  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(12);

  auto* seg = new design::SegSwitch(
      {u("支出"), u("收入")}, LedgerCommon::isIncome(direction) ? 1 : 0,
      [this](int i) {
        const QString next = i == 1 ? u("income") : u("expense");
        if (next != state_->direction) design::lightHaptic();
        state_->setDirection(next);
      },
      32);
  seg->setObjectName(QStringLiteral("directionSwitch"));
  directionSwitch_ = seg;
  il->addWidget(seg, 0, Qt::AlignLeft);

  const design::DPalette pal = design::DQ::read(this);
  amountField_ = new AmountEdit(state_->amountInput, pal.ink, pal.inkFaint);
  connect(amountField_, &QLineEdit::returnPressed, this, [this] { state_->save(); });
  yuanSign_ = tipcase::tonedText(u("¥"), ts(tone, 28, 700), false);
  il->addWidget(tipcase::hRow({yuanSign_, amountField_}, 8));
  il->addWidget(diary::hairline());

  const QString chosen = state_->category;
  chosenHost_ = new QWidget;
  auto* ch = new QHBoxLayout(chosenHost_);
  ch->setContentsMargins(0, 0, 0, 0);
  ch->addWidget(chosenLabel());
  il->addWidget(tipcase::hRow({new design::Kicker(u("分类"), kLedgerTone), nullptr, chosenHost_}));

  chips_ = new QWidget;
  chips_->setObjectName(QStringLiteral("categoryChips"));
  new FlowLayout(chips_, 8, 10);
  fillCategories();
  il->addWidget(chips_);

  design::PaperFieldOptions mo;
  mo.hint = u("商家 / 对象（选填）");
  mo.height = 44;
  auto* merchant = new design::PaperField(state_->merchantInput, mo);
  merchant->setObjectName(QStringLiteral("merchantField"));
  il->addWidget(merchant);
  design::PaperFieldOptions no;
  no.hint = u("备注（选填）");
  no.height = 44;
  auto* note = new design::PaperField(state_->noteInput, no);
  note->setObjectName(QStringLiteral("noteField"));
  il->addWidget(note);

  const QString label = state_->saved ? u("✓ 已存好") : state_->saving ? u("保存中…") : u("存一笔");
  saveButton_ = new design::GlowButton(
      label, kLedgerTone, 48, [this] { state_->save(); }, state_->canSave(),
      state_->saving && !state_->saved);
  saveButton_->setObjectName(QStringLiteral("saveButton"));
  il->addWidget(saveButton_);
  auto* foot =
      plainText(state_->isEdit() ? u("保存后时间保持不变") : u("时间默认取当前时刻，与小程序端保持一致"),
                ts(QColor(), 11), design::PaletteRole::InkFaint, true);
  foot->setAlignment(Qt::AlignCenter);
  il->addWidget(foot);

  design::EnvelopeCardOptions eo;
  eo.tone = kLedgerTone;
  eo.holes = true;
  auto* card = new design::EnvelopeCard(inner, eo);
  card->setObjectName(QStringLiteral("entryCard"));
  auto* host = new QWidget;
  auto* hl = new QVBoxLayout(host);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->addWidget(card);
  hl->addStretch(1);
  return host;
}

}  // namespace halvo::ledger
