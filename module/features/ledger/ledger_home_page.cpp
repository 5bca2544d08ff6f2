#include "features/ledger/ledger_home_page.h"

#include <QHBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/utf8.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "design/seg_switch.h"
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_views.h"
#include "widgets/record_views.h"

namespace halvo::ledger {

using design::ts;
using tipcase::plainText;

namespace {
QString yuan(qint64 fen) { return LedgerCommon::yuan(fen); }

constexpr const char* kAddRoute = "/pkgFeature/pages/ledger/ledger-add";
constexpr const char* kDetailRoute = "/pkgFeature/pages/ledger/ledger-detail";
constexpr const char* kStatsRoute = "/pkgFeature/pages/ledger/ledger-stats";
}  // namespace

LedgerHomePage::LedgerHomePage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("LedgerHomePage"));
  state_ = new LedgerHomePageState(hooksFor(this), nullptr, this);
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  connect(state_, &LedgerHomePageState::changed, this, [this] {
    if (!scaffold_) return;
    refreshNumbers();
    refreshList();
  });
}

void LedgerHomePage::setClock(Clock* clock) { state_->setClock(clock); }

void LedgerHomePage::firstShown() { state_->loadAll(); }

void LedgerHomePage::reloadModule() { state_->loadAll(); }

void LedgerHomePage::refresh() {
  build();
  refreshNumbers();
  refreshList();
}

void LedgerHomePage::build() {
  listKey_.clear();
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(14);

  // The overview card.
  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(8);
  monthLabel_ = plainText(QString(), ts(QColor(), 12), design::PaletteRole::InkFaint, false);
  il->addWidget(tipcase::hRow({new design::Kicker(u("本月结余"), kLedgerTone), nullptr, monthLabel_}));
  balance_ = plainText(QString(), ts(QColor(), 32, 700), design::PaletteRole::InkStrong, false);
  balance_->setObjectName(QStringLiteral("balanceText"));
  il->addWidget(balance_);
  const auto column = [](design::PaperText* value, const char* caption) {
    return tipcase::vColumn(
        {value, plainText(u(caption), ts(QColor(), 12), design::PaletteRole::InkSoft, false)}, 2);
  };
  monthIncome_ = tipcase::tonedText(QString(), ts(kIncomeRed, 17, 600), false);
  monthExpense_ = tipcase::tonedText(QString(), ts(kExpenseGreen, 17, 600), false);
  il->addWidget(
      tipcase::hRow({column(monthIncome_, "本月收入"), column(monthExpense_, "本月支出"), nullptr}, 36));
  today_ = plainText(QString(), ts(QColor(), 12), design::PaletteRole::InkFaint, false);
  il->addWidget(today_);
  const auto weights = state_->barWeights();
  bar_ = new SplitBar(weights.first, weights.second);
  bar_->setWeights(weights.first, weights.second, state_->barEmpty());
  il->addWidget(bar_);
  design::EnvelopeCardOptions eo;
  eo.tone = kLedgerTone;
  eo.holes = true;
  auto* overview = new design::EnvelopeCard(inner, eo);
  overview->setObjectName(QStringLiteral("overviewCard"));
  col->addWidget(overview);

  seg_ = new design::SegSwitch(
      {u("全部"), u("支出"), u("收入")}, state_->filter,
      [this](int i) {
        design::lightHaptic();
        state_->setFilter(i);
      },
      32);
  col->addWidget(seg_, 0, Qt::AlignLeft);

  // The list card.
  auto* listInner = new QWidget;
  auto* ll = new QVBoxLayout(listInner);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(6);
  listCount_ = plainText(QString(), ts(QColor(), 12), design::PaletteRole::InkFaint, false);
  ll->addWidget(tipcase::hRow({new design::Kicker(u("最近流水"), kLedgerTone), nullptr, listCount_}));
  auto* listHost = new QWidget;
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  ll->addWidget(listHost);
  design::EnvelopeCardOptions lo;
  lo.tone = kLedgerTone;
  lo.holes = true;
  auto* listCard = new design::EnvelopeCard(listInner, lo);
  listCard->setObjectName(QStringLiteral("listCard"));
  col->addWidget(listCard);
  col->addStretch(1);

  auto* bottom = new QWidget;
  auto* bl = new QVBoxLayout(bottom);
  bl->setContentsMargins(20, 8, 20, 18);
  auto* add = new design::GlowButton(u("记一笔"), kLedgerTone, 48, [this] { openAdd(); });
  add->setObjectName(QStringLiteral("addButton"));
  bl->addWidget(add);

  design::PaperScaffoldOptions so;
  so.title = u("记账本");
  so.subtitle = state_->subtitle();
  so.actionText = u("统计");
  so.onAction = [this] { openStats(); };
  so.auraColour = kLedgerTone;
  so.floating = bottom;
  scaffold_ = swapScaffold(root_, scaffold_, new design::PaperScaffold(body, so));
}

void LedgerHomePage::refreshNumbers() {
  if (!balance_) return;
  const LedgerHomePageState& s = *state_;
  if (design::PaperText* sub = scaffold_->header()->subtitleText()) sub->setText(s.subtitle());
  monthLabel_->setText(s.monthLabel);
  balance_->setText(yuan(s.shownBalance));
  monthIncome_->setText(yuan(s.shownMonthIncome));
  monthExpense_->setText(yuan(s.shownMonthExpense));
  today_->setText(u("今日 收 ") + yuan(s.shownTodayIncome) + u(" · 支 ") + yuan(s.shownTodayExpense));
  const auto weights = s.barWeights();
  bar_->setWeights(weights.first, weights.second, s.barEmpty());
  if (seg_ && seg_->index() != s.filter) seg_->setIndex(s.filter);
}

void LedgerHomePage::refreshList() {
  if (!list_) return;
  const LedgerHomePageState& s = *state_;
  QString key =
      QString::number(s.loading) + QString::number(s.failed) + QString::number(s.records.size()) + u':';
  for (const LedgerRecord& r : s.filtered) key += r.recordId() + u',' + QString::number(r.amount()) + u';';
  if (key == listKey_) return;
  listKey_ = key;
  listCount_->setText(QString::number(s.filtered.size()) + u(" 笔"));
  diary::clearLayout(list_);
  if (s.loading) {
    listName_ = QStringLiteral("loading");
    list_->addWidget(new design::LoadingView(u("正在翻账本…"), kLedgerTone));
  } else if (s.failed) {
    listName_ = QStringLiteral("failed");
    list_->addWidget(new design::EmptyView(u("账本没加载出来"), u("检查一下网络，再试一次"),
                                           QStringLiteral("default"), kLedgerTone));
    auto* retry = new design::GlowButton(
        u("重新加载"), kLedgerTone, 44,
        [this] {
          state_->failed = false;
          state_->loadAll();
        },
        true, false, 200);
    retry->setObjectName(QStringLiteral("retryButton"));
    list_->addWidget(retry, 0, Qt::AlignHCenter);
  } else if (!s.filtered.isEmpty()) {
    listName_ = QStringLiteral("records");
    for (int i = 0; i < s.filtered.size(); ++i) {
      const LedgerRecord record = s.filtered.at(i);
      if (i > 0) list_->addWidget(diary::hairline());
      list_->addWidget(new HomeRecordRow(
          record, [this, record] { openRecord(record); }, [this, record] { state_->remove(record); }));
    }
  } else {
    listName_ = QStringLiteral("empty");
    const auto texts = s.emptyTexts();
    list_->addWidget(new design::EmptyView(texts.first, texts.second, QStringLiteral("ledger"), kLedgerTone));
  }
}

Task<> LedgerHomePage::openAdd() {
  QPointer<LedgerHomePage> self(this);
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  co_await nav->pushNamed(QString::fromUtf8(kAddRoute));
  // Closed in any way: the new record may be there.
  if (self) self->state_->loadAll();
}

Task<> LedgerHomePage::openRecord(LedgerRecord record) {
  QPointer<LedgerHomePage> self(this);
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  QJsonObject args;
  args.insert(QString::fromUtf8("record_id"), record.recordId());
  const QVariant changed = co_await nav->pushNamed(QString::fromUtf8(kDetailRoute), args);
  // A record deleted or edited there changes the totals here.
  if (self && changed.toBool()) self->state_->loadAll();
}

Task<> LedgerHomePage::openStats() {
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  co_await nav->pushNamed(QString::fromUtf8(kStatsRoute));
}

}  // namespace halvo::ledger
