#include "features/ledger/ledger_list_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "app/navigator.h"
#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "features/ledger/ledger_common.h"
#include "features/ledger/ledger_views.h"
#include "widgets/bottom_sheet.h"
#include "widgets/common_views.h"
#include "widgets/record_views.h"

namespace halvo::ledger {

using design::ts;
using tipcase::plainText;

namespace {
constexpr const char* kDetailRoute = "/pkgFeature/pages/ledger/ledger-detail";

// A box that lays its children out in a row without margins.
QHBoxLayout* rowOf(QWidget* host, int spacing = 8) {
  auto* l = new QHBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  return l;
}

// The month sheet's content: the title, the twelve months of `year` in three columns (the one
// equal to `current` marked), and "全部月份".
BottomSheet::Builder monthSheet(int year, const QString& current, const QColor& tone) {
  return [year, current, tone](BottomSheet* sheet) -> QWidget* {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("monthSheet"));
    box->setFixedHeight(380);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(16, 16, 16, 8);
    l->setSpacing(8);
    auto* title = plainText(u("选择月份"), ts(QColor(), 16, 700), design::PaletteRole::InkStrong, false);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    l->addWidget(diary::hairline());
    auto* grid = new QWidget;
    auto* gl = new QGridLayout(grid);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(6);
    for (int m = 1; m <= 12; ++m) {
      const QString value = LedgerListPageState::monthValue(year, m);
      const bool on = value == current;
      auto* cell = new LinkButton(QString::number(m) + u("月"), on ? tone : design::DQ::read(sheet).ink,
                                  [sheet, value] { sheet->close(QVariant(value)); });
      cell->setObjectName(on ? QStringLiteral("monthCellOn") : QStringLiteral("monthCell"));
      cell->setProperty("monthValue", value);
      gl->addWidget(cell, (m - 1) / 3, (m - 1) % 3, Qt::AlignCenter);
    }
    l->addWidget(grid, 1);
    auto* all = new LinkButton(u("全部月份"), tone, [sheet] { sheet->close(QVariant(QString())); });
    all->setObjectName(QStringLiteral("allMonths"));
    l->addWidget(all, 0, Qt::AlignHCenter);
    l->addSpacing(8);
    return box;
  };
}

}  // namespace

LedgerListPage::LedgerListPage(QWidget* parent, Clock* clock) : LetterPage(parent) {
  setObjectName(QStringLiteral("LedgerListPage"));
  state_ = new LedgerListPageState(hooksFor(this), clock, this);
  connect(state_, &LedgerListPageState::changed, this, [this] {
    if (!root_) return;
    refreshControls();
    refreshList();
  });
}

QColor LedgerListPage::theme() { return appearanceOf(this).primary(); }

void LedgerListPage::firstShown() { state_->load(); }

void LedgerListPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void LedgerListPage::refresh() {
  build();
  refreshControls();
  refreshList();
}

void LedgerListPage::build() {
  // Built again on a palette change: the search text lives in the state's controller.
  if (root_) {
    while (QLayoutItem* item = root_->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
  } else {
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
  }
  const design::DPalette pal = design::DQ::read(this);

  // The top bar: back, title, actions.
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("topBar"));
  auto* bl = rowOf(bar, 6);
  bl->setContentsMargins(12, 10, 8, 10);
  auto* back = new design::BackButton;
  connect(back, &design::HeaderTapTarget::tapped, this, [this] { design::popNearestRoute(this); });
  bl->addWidget(back);
  auto* title = plainText(u("账目管理"), ts(QColor(), 19, 700), design::PaletteRole::InkStrong, false);
  bl->addWidget(title);
  bl->addStretch(1);
  actions_ = new QWidget;
  rowOf(actions_, 2);
  bl->addWidget(actions_);
  root_->addWidget(bar);

  auto* controls = new QWidget;
  auto* cl = new QVBoxLayout(controls);
  cl->setContentsMargins(16, 4, 16, 8);
  cl->setSpacing(8);
  auto* searchRow = new QWidget;
  auto* sl = rowOf(searchRow, 6);
  sl->addWidget(new BarIcon(BarIconKind::Search, pal.inkSoft, {}, 30));
  design::PaperFieldOptions so;
  so.hint = u("搜索商家 / 分类 / 备注");
  so.height = 42;
  so.textInputAction = design::InputAction::Done;
  so.onSubmitted = [this](const QString&) { state_->load(); };
  search_ = new design::PaperField(state_->searchInput, so);
  search_->setObjectName(QStringLiteral("searchField"));
  sl->addWidget(search_, 1);
  auto* clear = new BarIcon(
      BarIconKind::Clear, pal.inkSoft, [this] { state_->clearSearch(); }, 30);
  clear->setObjectName(QStringLiteral("clearSearch"));
  clear->setToolTip(u("清除"));
  sl->addWidget(clear);
  cl->addWidget(searchRow);
  chips_ = new QWidget;
  rowOf(chips_, 8);
  cl->addWidget(chips_);
  selectionRow_ = new QWidget;
  rowOf(selectionRow_, 8);
  cl->addWidget(selectionRow_);
  root_->addWidget(controls);
  root_->addWidget(diary::hairline());

  auto* listHost = new QWidget;
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(16, 16, 16, 16);
  list_->setSpacing(8);
  scroll_ = tipcase::clearScrollArea(listHost);
  root_->addWidget(scroll_, 1);
}

void LedgerListPage::refreshControls() {
  if (!actions_) return;
  const QColor tone = theme();
  const design::DPalette pal = design::DQ::read(this);
  diary::clearLayout(actions_->layout());
  if (state_->selecting) {
    auto* del = new BarIcon(BarIconKind::Delete, pal.ink, [this] { state_->deleteSelected(); });
    del->setObjectName(QStringLiteral("deleteSelected"));
    del->setToolTip(u("删除所选"));
    actions_->layout()->addWidget(del);
  } else {
    auto* pick = new BarIcon(BarIconKind::Checklist, pal.ink, [this] { state_->enterSelection(); });
    pick->setObjectName(QStringLiteral("enterSelection"));
    pick->setToolTip(u("批量选择"));
    actions_->layout()->addWidget(pick);
  }
  auto* share = new BarIcon(BarIconKind::Share, pal.ink, [this] { state_->exportRecords(); });
  share->setObjectName(QStringLiteral("exportRecords"));
  share->setToolTip(u("导出"));
  actions_->layout()->addWidget(share);

  diary::clearLayout(chips_->layout());
  auto* chipRow = static_cast<QHBoxLayout*>(chips_->layout());
  const auto chip = [this, tone, chipRow](const char* label, const QString& value) {
    auto* c = new LedgerFilterChip(u(label), state_->directionFilter == value, tone, [this, value] {
      design::lightHaptic();
      state_->setDirectionFilter(value);
    });
    chipRow->addWidget(c);
  };
  chip("全部", QString());
  chip("支出", u("expense"));
  chip("收入", u("income"));
  chipRow->addStretch(1);
  auto* month = new LinkButton(
      state_->monthFilter.isEmpty() ? u("全部月份") : state_->monthFilter, tone, [this] { pickMonth(); },
      BarIconKind::Calendar);
  month->setObjectName(QStringLiteral("monthButton"));
  chipRow->addWidget(month);

  diary::clearLayout(selectionRow_->layout());
  selectionRow_->setVisible(state_->selecting);
  if (state_->selecting) {
    auto* sr = static_cast<QHBoxLayout*>(selectionRow_->layout());
    auto* all = new LinkButton(u("全选 / 反选"), tone, [this] { state_->selectAllOrNone(); });
    all->setObjectName(QStringLiteral("selectAll"));
    sr->addWidget(all);
    sr->addStretch(1);
    auto* count = plainText(u("已选 ") + QString::number(state_->selected.size()) + u(" 条"),
                            ts(QColor(), 12), design::PaletteRole::InkFaint, false);
    count->setObjectName(QStringLiteral("selectedCount"));
    sr->addWidget(count);
  }
}

void LedgerListPage::refreshList() {
  if (!list_) return;
  const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
  diary::clearLayout(list_);
  const QColor tone = theme();
  if (state_->loading) {
    listName_ = QStringLiteral("loading");
    list_->addWidget(new AppLoadingView);
  } else if (!state_->records.isEmpty()) {
    listName_ = QStringLiteral("records");
    for (const LedgerRecord& record : state_->records) {
      const bool selected = state_->selected.contains(record.recordId());
      auto* card = new AppCard(listRecordContent(record, state_->selecting, selected, tone),
                               QMargins(14, 12, 14, 12), QMargins(0, 0, 0, 0), [this, record] {
                                 if (state_->selecting) {
                                   design::lightHaptic();
                                   state_->toggleSelected(record.recordId());
                                 } else {
                                   openRecord(record);
                                 }
                               });
      card->setObjectName(QStringLiteral("recordCard"));
      list_->addWidget(card);
    }
    if (state_->hasMore) {
      auto* more = new LinkButton(state_->loadingMore ? u("加载中…") : u("加载更多"), tone,
                                  [this] { state_->load(true); });
      more->setObjectName(QStringLiteral("loadMore"));
      list_->addWidget(more, 0, Qt::AlignHCenter);
    }
  } else {
    listName_ = QStringLiteral("empty");
    list_->addWidget(new AppEmptyView(u("🧾"), u("没有符合条件的记录")));
  }
  list_->addStretch(1);
  if (scroll_) scroll_->verticalScrollBar()->setValue(scrolled);
}

Task<> LedgerListPage::pickMonth() {
  QPointer<LedgerListPage> self(this);
  const int year = state_->sheetYear();
  const QString current = state_->monthFilter;
  const QColor tone = theme();
  BottomSheet::Builder builder = monthSheet(year, current, tone);
  const std::optional<QVariant> chosen = co_await showBottomSheet(this, std::move(builder));
  if (!self || !chosen) co_return;
  state_->setMonthFilter(chosen->toString());
}

Task<> LedgerListPage::openRecord(LedgerRecord record) {
  QPointer<LedgerListPage> self(this);
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  QJsonObject args;
  args.insert(QString::fromUtf8("record_id"), record.recordId());
  co_await nav->pushNamed(QString::fromUtf8(kDetailRoute), args);
  if (self) self->state_->load();
}

}  // namespace halvo::ledger
