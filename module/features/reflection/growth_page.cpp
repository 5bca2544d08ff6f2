#include "features/reflection/growth_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/count_badge.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "widgets/reflection_views.h"

namespace halvo::reflection {

using design::PaletteRole;
using design::ts;
using tipcase::hRow;
using tipcase::plainText;

namespace {

const QColor& violet() { return GrowthState::kViolet; }

}  // namespace

GrowthPage::GrowthPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("GrowthPage"));
  state_ = new GrowthState(hooksOf(this), QDate::currentDate(), this);
  connect(state_, &GrowthState::changed, this, &GrowthPage::refresh);
}

void GrowthPage::firstShown() { state_->load(); }

QWidget* GrowthPage::statsCard() {
  struct Cell {
    const char* mark;
    const char* label;
    int value;
    const char* unit;
  };
  const Cell cells[] = {{"记", "累计记录", state_->totalDays, "天"},
                        {"篇", "日记总篇数", state_->totalDiaries, "篇"},
                        {"字", "总字数", state_->totalWords, "字"},
                        {"新", "本月新增", state_->monthCount, "篇"}};
  auto* grid = new QWidget;
  auto* g = new QGridLayout(grid);
  g->setContentsMargins(0, 4, 0, 0);
  g->setHorizontalSpacing(12);
  g->setVerticalSpacing(14);
  for (int i = 0; i < 4; ++i) {
    const Cell& c = cells[i];
    auto* value = plainText(QString::number(c.value), ts(QColor(), 20, 700), PaletteRole::Ink, false);
    auto* unit = plainText(u(c.unit), ts(QColor(), 12), PaletteRole::InkSoft, false);
    auto* cell = hRow({new Badge(u(c.mark), violet(), 28),
                       column({plainText(u(c.label), ts(QColor(), 12), PaletteRole::InkSoft, false),
                               hRow({value, unit, nullptr}, 3)},
                              2),
                       nullptr},
                      10);
    cell->setObjectName(QStringLiteral("statCell"));
    g->addWidget(cell, i / 2, i % 2);
  }
  g->setColumnStretch(0, 1);
  g->setColumnStretch(1, 1);
  return toneCard(grid, violet(), u("这段时间"), u("四个数字，读你的节奏"), true);
}

QWidget* GrowthPage::quoteCard() {
  auto* sign = plainText(u("— 此刻留白 —"), ts(QColor(), 12), PaletteRole::InkFaint, false);
  sign->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* card = toneCard(column({plainText(u("「") + state_->quote + u("」"),
                                          ts(QColor(), 15, 500, false, 0, 1.7), PaletteRole::Ink),
                                sign},
                               8),
                        violet(), u("每日箴言"));
  card->setObjectName(QStringLiteral("quoteCard"));
  return card;
}

QWidget* GrowthPage::dimRow(const Dim& dim) {
  auto* name = plainText(dim.name, ts(QColor(), 14, 600), PaletteRole::Ink, false);
  auto* pct =
      tipcase::tonedText(QString::number(dim.percent) + QLatin1Char('%'), ts(violet(), 13, 600), false);
  auto* bar = new design::TubeBar(dim.percent, 6, violet());
  auto* meta = plainText(dim.meta(), ts(QColor(), 11), PaletteRole::InkFaint, false);
  auto* row =
      hRow({new Badge(dim.avatar(), violet(), 30), column({hRow({name, nullptr, pct}), bar, meta}, 5)}, 12);
  row->setObjectName(QStringLiteral("dimRow"));
  row->layout()->setContentsMargins(0, 10, 0, 10);
  return row;
}

QWidget* GrowthPage::systemCard() {
  QList<QWidget*> items;
  auto* head =
      hRow({new Badge(QString(), violet(), 10), new design::Kicker(state_->stageName, violet()), nullptr,
            tipcase::tonedText(QString::number(std::lround(state_->overall)) + QLatin1Char('%'),
                               ts(violet(), 18, 700), false)});
  head->setObjectName(QStringLiteral("stageHead"));
  items << head << plainText(state_->stageDesc, ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft)
        << new design::Kicker(u("系统总进度"), violet())
        << new design::TubeBar(state_->overall, 10, violet());
  if (state_->dims.isEmpty()) {
    items << new design::EmptyView(u("还没有维度数据"), u("先写几篇手记吧"), QStringLiteral("diary"),
                                   violet());
  } else {
    QList<QWidget*> rows;
    for (int i = 0; i < state_->dims.size(); ++i) {
      if (i > 0) rows << hairline();
      rows << dimRow(state_->dims[i]);
    }
    items << column(rows, 0);
  }
  QString foot = QString::number(state_->totalDiaries) + u(" 篇卷宗");
  if (state_->points > 0) foot += u(" · ") + QString::number(state_->points) + u(" 积分");
  items << plainText(foot, ts(QColor(), 12), PaletteRole::InkFaint);
  auto* card = toneCard(column(items, 10), violet(), u("人生系统"), QString(), true);
  card->setObjectName(QStringLiteral("systemCard"));
  return card;
}

QWidget* GrowthPage::adviceCard() {
  auto* card = toneCard(plainText(state_->advice, ts(QColor(), 14, 400, false, 0, 1.7), PaletteRole::Ink),
                        violet(), u("阶段建议"));
  card->setObjectName(QStringLiteral("adviceCard"));
  return card;
}

QWidget* GrowthPage::keywordCard() {
  QWidget* inside = nullptr;
  if (state_->keywords.isEmpty()) {
    inside = plainText(u("继续写日记，属于你的关键词会慢慢浮现"), ts(QColor(), 13), PaletteRole::InkSoft);
  } else {
    QList<QWidget*> chips;
    for (const QString& k : state_->keywords) chips << new Chip(k, violet());
    inside = new ChipFlow(chips);
  }
  auto* card = toneCard(inside, violet(), u("我的关键词"), u("从你的日记里沉淀出来的「你」"));
  card->setObjectName(QStringLiteral("keywordCard"));
  return card;
}

void GrowthPage::refresh() {
  QWidget* body = nullptr;
  if (state_->loading) {
    body = new design::LoadingView(u("正在探索你的成长档案…"), violet());
  } else if (state_->failed) {
    auto* retry = new design::GlowButton(u("重新加载"), violet(), 46, [this] { state_->load(); });
    retry->setObjectName(QStringLiteral("retry"));
    body = column({new design::EmptyView(state_->errorText, u("检查一下网络，再试一次"),
                                         QStringLiteral("default"), violet()),
                   retry},
                  16);
  } else {
    QList<QWidget*> items{statsCard()};
    if (!state_->quote.isEmpty()) items << quoteCard();
    items << systemCard();
    if (!state_->advice.isEmpty()) items << adviceCard();
    items << keywordCard();
    body = column(items, 14);
  }
  design::PaperScaffoldOptions o;
  o.title = u("成长看板");
  o.subtitle = u("每一篇手记，都会长到这里");
  o.actionText = u("周期回顾");
  o.onAction = [this] { hooksOf(this).openRoute(QStringLiteral("/pages/review/review")); };
  o.auraColour = violet();
  setScaffold(body, o);
}

}  // namespace halvo::reflection
