#include "features/ledger/ledger_stats_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "core/utf8.h"
#include "design/envelope_card.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_views.h"
#include "widgets/record_views.h"

namespace halvo::ledger {

using design::ts;
using tipcase::plainText;

namespace {

// Brings the selected month's chip into view whenever the row is shown or resized: the month
// opened with may lie far down the row, and the row only knows its width once laid out.
class KeepInView : public QObject {
public:
  KeepInView(QScrollArea* area, QWidget* target) : QObject(area), area_(area), target_(target) {
    area->viewport()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && target_)
      area_->ensureWidgetVisible(target_, 40, 0);
    return false;
  }

private:
  QScrollArea* area_;
  QPointer<QWidget> target_;
};
}  // namespace

LedgerStatsPage::LedgerStatsPage(QString yearMonth, QWidget* parent, Clock* clock) : LetterPage(parent) {
  setObjectName(QStringLiteral("LedgerStatsPage"));
  state_ = new LedgerStatsPageState(std::move(yearMonth), hooksFor(this), clock, this);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  connect(state_, &LedgerStatsPageState::changed, this, &LedgerStatsPage::refresh);
}

void LedgerStatsPage::firstShown() { state_->load(); }

void LedgerStatsPage::refresh() {
  int scrolled = 0;
  if (scaffold_) {
    if (QScrollArea* area = scaffold_->scrollArea()) scrolled = area->verticalScrollBar()->value();
    if (auto* chips = scaffold_->findChild<QScrollArea*>(QStringLiteral("monthChips")))
      chipsScroll_ = chips->horizontalScrollBar()->value();
  }
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(14);
  col->addWidget(monthChips());
  col->addWidget(totalsCard());
  col->addWidget(categoriesCard());
  col->addStretch(1);
  design::PaperScaffoldOptions so;
  so.title = u("收支统计");
  so.subtitle = state_->subtitle();
  so.auraColour = kLedgerTone;
  scaffold_ = swapScaffold(root_, scaffold_, new design::PaperScaffold(body, so));
  if (QScrollArea* area = scaffold_->scrollArea()) area->verticalScrollBar()->setValue(scrolled);
}

QWidget* LedgerStatsPage::monthChips() {
  auto* strip = new QWidget;
  auto* l = new QHBoxLayout(strip);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  LedgerFilterChip::Look look;
  look.radius = 100;
  look.padX = 12;
  look.padY = 8;
  look.textSize = 13;
  look.filled = true;
  QWidget* selectedChip = nullptr;
  for (const Month& m : state_->months) {
    const QString key = m.key;
    auto* chip = new LedgerFilterChip(
        key, key == state_->selected, kLedgerTone,
        [this, key] {
          design::lightHaptic();
          state_->selectMonth(key);
        },
        look);
    chip->setObjectName(QStringLiteral("monthChip"));
    if (key == state_->selected) selectedChip = chip;
    l->addWidget(chip);
  }
  l->addStretch(1);
  QScrollArea* area = tipcase::clearScrollArea(strip);
  area->setObjectName(QStringLiteral("monthChips"));
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setFixedHeight(40);
  if (chipsScroll_ >= 0) area->horizontalScrollBar()->setValue(chipsScroll_);
  if (selectedChip) new KeepInView(area, selectedChip);
  return area;
}

QWidget* LedgerStatsPage::totalsCard() {
  const LedgerStatsPageState& s = *state_;
  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(8);
  il->addWidget(
      tipcase::hRow({new design::Kicker(u("本月结余"), kLedgerTone), nullptr,
                     plainText(s.selected, ts(QColor(), 12), design::PaletteRole::InkFaint, false)}));
  auto* balance = plainText(LedgerCommon::yuan(s.balance), ts(QColor(), 30, 700),
                            design::PaletteRole::InkStrong, false);
  balance->setObjectName(QStringLiteral("balanceText"));
  il->addWidget(balance);
  il->addWidget(diary::hairline());
  const auto column = [](const QString& value, const QColor& colour, const char* caption) {
    auto* v = tipcase::tonedText(value, ts(colour, 17, 600), false);
    return tipcase::vColumn({v, plainText(u(caption), ts(QColor(), 12), design::PaletteRole::InkSoft, false)},
                            2);
  };
  il->addWidget(
      tipcase::hRow({column(LedgerCommon::yuan(s.income), kIncomeRed, "收入"),
                     column(LedgerCommon::yuan(s.expense), kExpenseGreen, "支出"), nullptr},
                    36));
  design::EnvelopeCardOptions eo;
  eo.tone = kLedgerTone;
  auto* card = new design::EnvelopeCard(inner, eo);
  card->setObjectName(QStringLiteral("totalsCard"));
  return card;
}

QWidget* LedgerStatsPage::categoriesCard() {
  const LedgerStatsPageState& s = *state_;
  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(0);
  il->addWidget(tipcase::hRow({new design::Kicker(u("支出分类占比"), kLedgerTone), nullptr,
                               plainText(QString::number(s.categories.size()) + u(" 类"), ts(QColor(), 12),
                                         design::PaletteRole::InkFaint, false)}));
  if (s.loading) {
    categoriesName_ = QStringLiteral("loading");
    il->addSpacing(12);
    il->addWidget(new design::LoadingView(u("统计中…"), kLedgerTone));
  } else if (!s.categories.isEmpty()) {
    categoriesName_ = QStringLiteral("bars");
    for (int i = 0; i < s.categories.size(); ++i) {
      const Cat& c = s.categories.at(i);
      if (i > 0) il->addWidget(diary::hairline());
      il->addWidget(new StatBarRow(c.name, c.amount, c.ratio, i));
    }
  } else {
    categoriesName_ = QStringLiteral("empty");
    il->addSpacing(12);
    il->addWidget(new design::EmptyView(u("本月暂无分类统计"), u("记一笔后这里会出现占比"),
                                        QStringLiteral("ledger"), kLedgerTone));
  }
  design::EnvelopeCardOptions eo;
  eo.tone = kLedgerTone;
  auto* card = new design::EnvelopeCard(inner, eo);
  card->setObjectName(QStringLiteral("categoriesCard"));
  return card;
}

}  // namespace halvo::ledger
