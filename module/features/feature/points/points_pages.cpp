#include "features/feature/points/points_pages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/route_host.h"
#include "features/feature/points/tone_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using reflection::column;
using reflection::toneCard;
using tipcase::hRow;
using tipcase::plainText;

namespace {


// A row with a hairline along its top edge.
class TopRuled : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), design::DQ::of(this).hairline);
  }
};

}  // namespace

PointsPage::PointsPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("PointsPage"));
  state_ = new PointsPageState(reflection::hooksOf(this), this);
  connect(state_, &PointsPageState::changed, this, &PointsPage::refresh);
}

void PointsPage::firstShown() { state_->load(); }

QWidget* PointsPage::balanceCard() {
  const bool known = state_->balance != kNoBalance;
  auto* value = known ? plainText(state_->balance, ts(QColor(), 31, 700), PaletteRole::InkStrong, false)
                      : plainText(state_->balance, ts(QColor(), 19, 500), PaletteRole::InkFaint, false);
  value->setObjectName(QStringLiteral("balance"));
  auto* left =
      column({new design::Kicker(u("当前积分"), kPointsGold), value,
              plainText(u("记录手记、完成任务都会获得积分"), ts(QColor(), 12), PaletteRole::InkSoft)},
             6);
  auto* mark =
      new ToneMark(u("分"), kPointsGold, 52, 26, 13, 700, QStringLiteral("1A"), QStringLiteral("40"));
  auto* row = new QWidget;
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(12);
  l->addWidget(left, 1);
  l->addWidget(mark, 0, Qt::AlignVCenter);
  auto* card = toneCard(row, kPointsGold);
  card->setObjectName(QStringLiteral("balanceCard"));
  return card;
}

QWidget* PointsPage::recordRow(const PointRecord& record, int index) {
  auto* title = plainText(record.title, ts(QColor(), 14), PaletteRole::Ink, false);
  title->setMaxLines(1);
  auto* time = plainText(record.shownTime(), ts(QColor(), 11), PaletteRole::InkFaint, false);
  auto* amount = tipcase::tonedText(record.amountText, ts(record.gain() ? kGainRed : kLossGreen, 15, 500), false);
  amount->setObjectName(QStringLiteral("amount"));
  QWidget* row = index == 0 ? new QWidget : new TopRuled;
  row->setObjectName(QStringLiteral("recordRow"));
  row->setMinimumHeight(52);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 8, 0, 8);
  l->setSpacing(12);
  l->addWidget(column({title, time}, 2), 1);
  l->addWidget(amount, 0, Qt::AlignVCenter);
  return row;
}

QWidget* PointsPage::historyBlock() {
  if (state_->loading) return new design::LoadingView(u("正在取积分…"), kPointsGold);
  if (state_->records.isEmpty())
    return new design::EmptyView(u("还没有积分记录"), u("写下第一条手记就会开始记"),
                                 QStringLiteral("default"), kPointsGold);
  QList<QWidget*> rows;
  for (int i = 0; i < state_->records.size(); ++i) rows << recordRow(state_->records[i], i);
  auto* card = toneCard(column(rows, 0), kPointsGold);
  card->setObjectName(QStringLiteral("historyCard"));
  return card;
}

void PointsPage::refresh() {
  const int count = state_->loading ? 0 : int(state_->records.size());
  auto* body =
      column({balanceCard(), kickerRow(u("积分明细"), kPointsGold, QString::number(count) + u(" 条")),
              historyBlock(), footerLine(u("积分只用于记录你的坚持，不涉及付费。"))},
             14);
  design::PaperScaffoldOptions o;
  o.title = u("积分中心");
  o.subtitle = u("只做记录与展示，积分不涉及任何付费。");
  o.actionText = u("积分规则");
  o.onAction = [this] { openNamed(this, QString::fromLatin1(kRulesRoute)); };
  o.auraColour = kPointsGold;
  setScaffold(body, o);
}

RulesPage::RulesPage(QWidget* parent) : ScaffoldPage(parent) { setObjectName(QStringLiteral("RulesPage")); }

void RulesPage::refresh() {
  QList<QWidget*> rows;
  for (const Rule& r : pointRules()) {
    auto* title = plainText(u(r.title), ts(QColor(), 14), PaletteRole::Ink, false);
    title->setMaxLines(1);
    auto* desc = plainText(u(r.description), ts(QColor(), 12), PaletteRole::InkFaint, false);
    desc->setMaxLines(1);
    auto* amount = tipcase::tonedText(u(r.amountText), ts(kPointsGold, 15, 700), false);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ruleRow"));
    row->setMinimumHeight(52);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 8, 0, 8);
    l->setSpacing(12);
    l->addWidget(column({title, desc}, 2), 1);
    l->addWidget(amount, 0, Qt::AlignVCenter);
    rows << row;
  }
  auto* inner = column(
      {kickerRow(u("怎么获得积分"), kRulesSlate, u("5 项")), reflection::hairline(), dividedRows(rows)}, 0);
  static_cast<QVBoxLayout*>(inner->layout())->insertSpacing(1, 12);
  auto* body =
      column({toneCard(inner, kRulesSlate), footerLine(u("规则可能随版本调整，以应用内最新说明为准。"))}, 14);
  design::PaperScaffoldOptions o;
  o.title = u("积分规则");
  o.subtitle = u("积分只用于记录你的坚持；当前版本不提供任何付费服务。");
  o.auraColour = kRulesSlate;
  setScaffold(body, o);
}

}  // namespace halvo::feature
