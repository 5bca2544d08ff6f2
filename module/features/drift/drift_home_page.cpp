#include "features/drift/drift_home_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/page_title.h"
#include "features/drift/drift_views.h"
#include "widgets/common_views.h"
#include "widgets/keyed_slot.h"
#include "widgets/lazy_column.h"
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
  header_ = new KeyedSlot;
  root->addWidget(header_);
  filters_ = new KeyedSlot;
  root->addWidget(filters_);
  root->addWidget(diary::hairline());

  auto* content = new QWidget;
  auto* list = new QVBoxLayout(content);
  list->setContentsMargins(0, 6, 4, 16);
  list->setSpacing(0);
  listState_ = new KeyedSlot;
  list->addWidget(listState_);
  bottles_ = new LazyColumn(0);
  bottles_->setObjectName(QStringLiteral("bottleRows"));
  bottles_->setEstimate(QStringLiteral("bottle"), 200);
  bottles_->hide();
  list->addWidget(bottles_);
  more_ = new KeyedSlot;
  list->addWidget(more_, 0, Qt::AlignHCenter);
  list->addStretch(1);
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

QString DriftHomePage::styleKey() const {
  const design::DPalette pal = design::DQ::read(this);
  return QString::number(int(pal.dark)) + pal.accent.name() + ThemeScope::of(this).primary.name();
}

void DriftHomePage::refresh() {
  // Each part is built again only when what it shows changed; the list keeps the cards of the
  // bottles it still shows.
  const QString style = styleKey();
  const Navigator* nav = Navigator::of(this);
  const bool back = nav && nav->canPop();
  header_->show(style + QString::number(int(back)) + state_->tab, [this] { return header(); });
  DriftHomePageState* s = state_;
  QString filterKey = style + s->tab + QChar(0x1F) + s->mineType + QChar(0x1F) + s->sort + QChar(0x1F) + s->status +
                      QChar(0x1F) + s->category;
  for (const DriftCategory& c : s->categories) filterKey += QChar(0x1E) + c.key + QChar(0x1F) + c.name;
  filters_->show(filterKey, [this] { return filters(); });
  fillList(style);
  placeAddButton();
}

QWidget* DriftHomePage::header() {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  const Navigator* nav = Navigator::of(this);
  col->addWidget(new design::PageTitle(u("江湖漂流瓶"), QString(), nav && nav->canPop()));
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
  col->addWidget(tabs);
  return box;
}

QWidget* DriftHomePage::filters() {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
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
    col->addWidget(first);
    return box;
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
  col->addWidget(first);
  if (s->categories.isEmpty()) return box;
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
  col->addWidget(side);
  return box;
}

void DriftHomePage::fillList(const QString& style) {
  QString stateKey;
  if (state_->loading && state_->bottles.isEmpty())
    stateKey = QStringLiteral("loading");
  else if (state_->bottles.isEmpty())
    stateKey = QStringLiteral("empty");
  listState_->show(style + stateKey, [stateKey]() -> QWidget* {
    if (stateKey == QLatin1String("loading")) {
      auto* loading = new AppLoadingView;
      loading->setMinimumHeight(240);
      return loading;
    }
    if (stateKey == QLatin1String("empty")) {
      // 80 px above the empty view, as the list's own space.
      auto* box = new QWidget;
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(0, 80, 0, 0);
      l->setSpacing(0);
      l->addWidget(new AppEmptyView(u("🍶"), u("还没有漂流瓶，丢一个出去吧")));
      return box;
    }
    return nullptr;
  });
  if (!stateKey.isEmpty()) {
    bodyName_ = stateKey;
    bottles_->setRows({}, style);
    bottles_->hide();
    more_->show(QString(), [] { return nullptr; });
    return;
  }
  bodyName_ = QStringLiteral("list");
  const QDateTime now = clock_->now();
  std::vector<LazyColumn::Row> rows;
  rows.reserve(size_t(state_->bottles.size()));
  for (const DriftBottle& b : state_->bottles) {
    // What the card shows: the bottle as the service gave it, and its time text as of now.
    QString key = QString::fromUtf8(QJsonDocument(b.data).toJson(QJsonDocument::Compact)) + QChar(0x1F) +
                  b.timeText(now);
    rows.push_back({b.bottleId, std::move(key), QStringLiteral("bottle"), [this, b, now] {
                      return new BottleCard(b, now, [this, id = b.bottleId] { state_->openBottle(id); });
                    }});
  }
  bottles_->setRows(std::move(rows), style);
  bottles_->show();
  const QString moreKey =
      style + QString::number(int(state_->hasMore)) + QString::number(int(state_->loadingMore));
  more_->show(moreKey, [this]() -> QWidget* {
    if (!state_->hasMore) return nullptr;
    auto* more = new TextButton(state_->loadingMore ? u("加载中…") : u("加载更多"),
                                [this] { state_->loadList(true); });
    more->setObjectName(QStringLiteral("loadMore"));
    more->setButtonEnabled(!state_->loadingMore);
    return more;
  });
}

}  // namespace halvo::drift
