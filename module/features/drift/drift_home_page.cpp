#include "features/drift/drift_home_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/page_title.h"
#include "features/drift/drift_views.h"
#include "widgets/common_views.h"
#include "widgets/record_views.h"

namespace halvo::drift {

namespace {


QHBoxLayout* bareRow(QWidget* host, int spacing) {
  auto* l = new QHBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  return l;
}

}  // namespace

DriftHomePage::DriftHomePage(QWidget* parent) : LetterPage(parent), clock_(Clock::system()) {
  setObjectName(QStringLiteral("DriftHomePage"));
  state_ = new DriftHomePageState(driftHooksOf(this), this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 12, 20, 0);
  root->setSpacing(10);
  header_ = new QVBoxLayout;
  header_->setSpacing(10);
  root->addLayout(header_);
  filters_ = new QVBoxLayout;
  filters_->setSpacing(8);
  root->addLayout(filters_);
  root->addWidget(diary::hairline());

  auto* content = new QWidget;
  list_ = new QVBoxLayout(content);
  list_->setContentsMargins(0, 6, 4, 16);
  list_->setSpacing(0);
  scroll_ = tipcase::clearScrollArea(content);
  root->addWidget(scroll_, 1);

  add_ = new FloatingAddButton([this] { state_->openPublish(); }, this);
  add_->raise();
  connect(state_, &DriftHomePageState::changed, this, &DriftHomePage::refresh);
}

void DriftHomePage::setClock(Clock* clock) {
  clock_ = clock ? clock : Clock::system();
  refresh();
}

void DriftHomePage::firstShown() { state_->init(); }

void DriftHomePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void DriftHomePage::resizeEvent(QResizeEvent* event) {
  LetterPage::resizeEvent(event);
  placeAddButton();
}

void DriftHomePage::placeAddButton() {
  add_->move(width() - add_->width() - 16, height() - add_->height() - 20);
  add_->raise();
  // The list ends above the button's band, so at no scroll position and no window size does the
  // button hide part of a card or take its clicks.
  QLayout* root = layout();
  const QMargins m = root->contentsMargins();
  const int band = add_->height() + 20;
  if (m.bottom() != band) root->setContentsMargins(m.left(), m.top(), m.right(), band);
}

void DriftHomePage::refresh() {
  fillHeader();
  fillFilters();
  fillList();
  placeAddButton();
}

void DriftHomePage::fillHeader() {
  diary::clearLayout(header_);
  const Navigator* nav = Navigator::of(this);
  header_->addWidget(new design::PageTitle(u("江湖漂流瓶"), QString(), nav && nav->canPop()));
  auto* tabs = new QWidget;
  QHBoxLayout* row = bareRow(tabs, 12);
  row->addStretch(1);
  auto tab = [this, row](const char* label, const QString& value) {
    auto* t = new MainTab(u(label), state_->tab == value, [this, value] { state_->selectTab(value); });
    t->setObjectName(QStringLiteral("tab_") + value);
    row->addWidget(t);
  };
  tab("广场", QStringLiteral("square"));
  tab("我的", QStringLiteral("mine"));
  row->addStretch(1);
  header_->addWidget(tabs);
}

void DriftHomePage::fillFilters() {
  diary::clearLayout(filters_);
  auto chip = [](QHBoxLayout* row, const QString& label, bool selected, std::function<void()> onTap,
                 const QString& name) {
    auto* c = new DriftFilterChip(label, selected, std::move(onTap));
    c->setObjectName(name);
    row->addWidget(c);
  };
  auto* first = new QWidget;
  QHBoxLayout* row = bareRow(first, 8);
  DriftHomePageState* s = state_;
  if (s->tab == QLatin1String("mine")) {
    for (const auto& [label, value] : {std::pair{"我发布的", "published"}, std::pair{"我参与的", "joined"}}) {
      const QString v = QString::fromLatin1(value);
      chip(
          row, u(label), s->mineType == v, [s, v] { s->selectMineType(v); }, QStringLiteral("mine_") + v);
    }
    row->addStretch(1);
    filters_->addWidget(first);
    return;
  }
  for (const auto& [label, value] :
       {std::pair{"最新", "new"}, std::pair{"最热", "hot"}, std::pair{"即将截止", "ending"}}) {
    const QString v = QString::fromLatin1(value);
    chip(
        row, u(label), s->sort == v, [s, v] { s->selectSort(v); }, QStringLiteral("sort_") + v);
  }
  row->addStretch(1);
  for (const auto& [label, value] : {std::pair{"进行中", "open"}, std::pair{"已结束", "closed"}}) {
    const QString v = QString::fromLatin1(value);
    chip(
        row, u(label), s->status == v, [s, v] { s->selectStatus(v); }, QStringLiteral("status_") + v);
  }
  filters_->addWidget(first);
  if (s->categories.isEmpty()) return;
  auto* cats = new QWidget;
  QHBoxLayout* catRow = bareRow(cats, 8);
  chip(
      catRow, u("全部分类"), s->category.isEmpty(), [s] { s->selectCategory(QString()); },
      QStringLiteral("category_all"));
  for (const DriftCategory& c : s->categories) {
    const QString key = c.key;
    chip(
        catRow, c.name, s->category == key, [s, key] { s->selectCategory(key); },
        QStringLiteral("category_") + key);
  }
  catRow->addStretch(1);
  auto* side = new SideScrollRow(cats, 32);
  side->setObjectName(QStringLiteral("categoryRow"));
  filters_->addWidget(side);
}

void DriftHomePage::fillList() {
  diary::clearLayout(list_);
  if (state_->loading && state_->bottles.isEmpty()) {
    bodyName_ = QStringLiteral("loading");
    auto* loading = new AppLoadingView;
    loading->setMinimumHeight(240);
    list_->addWidget(loading);
    list_->addStretch(1);
    return;
  }
  if (state_->bottles.isEmpty()) {
    bodyName_ = QStringLiteral("empty");
    list_->addSpacing(80);
    list_->addWidget(new AppEmptyView(u("🍶"), u("还没有漂流瓶，丢一个出去吧")));
    list_->addStretch(1);
    return;
  }
  bodyName_ = QStringLiteral("list");
  const QDateTime now = clock_->now();
  for (const DriftBottle& b : state_->bottles)
    list_->addWidget(new BottleCard(b, now, [this, id = b.bottleId] { state_->openBottle(id); }));
  if (state_->hasMore) {
    auto* more = new TextButton(state_->loadingMore ? u("加载中…") : u("加载更多"),
                                [this] { state_->loadList(true); });
    more->setObjectName(QStringLiteral("loadMore"));
    more->setButtonEnabled(!state_->loadingMore);
    list_->addWidget(more, 0, Qt::AlignHCenter);
  }
  list_->addStretch(1);
}

}  // namespace halvo::drift
