#include "features/drift/drift_detail_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "features/drift/drift_dialogs.h"
#include "features/drift/drift_views.h"
#include "widgets/common_views.h"
#include "widgets/record_views.h"

namespace halvo::drift {

using design::ts;
using tipcase::plainText;

DriftDetailPage::DriftDetailPage(QString bottleId, QWidget* parent)
    : LetterPage(parent), clock_(Clock::system()) {
  setObjectName(QStringLiteral("DriftDetailPage"));
  state_ = new DriftDetailPageState(std::move(bottleId), driftHooksOf(this), this);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 12, 20, 0);
  root->setSpacing(10);
  header_ = new QVBoxLayout;
  root->addLayout(header_);
  auto* content = new QWidget;
  body_ = new QVBoxLayout(content);
  body_->setContentsMargins(0, 4, 4, 0);
  body_->setSpacing(0);
  root->addWidget(tipcase::clearScrollArea(content), 1);
  connect(state_, &DriftDetailPageState::changed, this, &DriftDetailPage::refresh);
}

void DriftDetailPage::setClock(Clock* clock) {
  clock_ = clock ? clock : Clock::system();
  refresh();
}

void DriftDetailPage::firstShown() { state_->load(); }

void DriftDetailPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

QList<QString> DriftDetailPage::menuValues() const {
  QList<QString> values{QStringLiteral("sediment")};
  if (state_->isOwner) values << QStringLiteral("close") << QStringLiteral("delete");
  return values;
}

Task<> DriftDetailPage::openMenu() {
  QPointer<DriftDetailPage> self(this);
  QList<MenuEntry> entries{{QString::fromLatin1("sediment"), u("AI 沉淀"), false}};
  if (state_->isOwner) {
    entries.append({QString::fromLatin1("close"), u("结束投票"), false});
    entries.append({QString::fromLatin1("delete"), u("删除"), true});
  }
  const std::optional<QString> chosen = co_await showMenuSheet(this, entries);
  if (!self || !chosen) co_return;
  if (*chosen == QLatin1String("sediment"))
    co_await state_->sediment();
  else if (*chosen == QLatin1String("close"))
    co_await state_->closeBottle();
  else if (*chosen == QLatin1String("delete"))
    co_await state_->deleteBottle();
}

void DriftDetailPage::refresh() {
  diary::clearLayout(header_);
  auto* title = new design::PageTitle(u("漂流瓶详情"), QString(), true, u("⋯"), [this] { openMenu(); });
  title->setObjectName(QStringLiteral("detailTitle"));
  header_->addWidget(title);

  diary::clearLayout(body_);
  if (state_->loading) {
    bodyName_ = QStringLiteral("loading");
    auto* loading = new AppLoadingView;
    loading->setMinimumHeight(260);
    body_->addWidget(loading);
    body_->addStretch(1);
    return;
  }
  if (!state_->bottle) {
    bodyName_ = QStringLiteral("missing");
    body_->addSpacing(60);
    body_->addWidget(new AppEmptyView(u("🍶"), u("瓶子不见了")));
    body_->addStretch(1);
    return;
  }
  bodyName_ = QStringLiteral("bottle");
  const DriftBottle& bottle = *state_->bottle;
  body_->addWidget(bottleCard(bottle));
  body_->addSpacing(6);
  body_->addWidget(new AppSectionTitle(u("投出你的选择")));
  body_->addSpacing(8);
  const bool open = bottle.isOpen();
  for (const DriftOption& o : bottle.options()) {
    std::function<void()> tap;
    if (open) tap = [this, o] { state_->vote(o); };
    body_->addWidget(new OptionResultCard(o, tap));
  }
  body_->addSpacing(8);
  auto* hot = new DriftFilterChip(u("最热"), state_->sort == QLatin1String("hot"),
                                  [this] { state_->selectSort(QStringLiteral("hot")); });
  hot->setObjectName(QStringLiteral("sort_hot"));
  auto* fresh = new DriftFilterChip(u("最新"), state_->sort == QLatin1String("new"),
                                    [this] { state_->selectSort(QStringLiteral("new")); });
  fresh->setObjectName(QStringLiteral("sort_new"));
  body_->addWidget(tipcase::hRow({new AppSectionTitle(u("大家的看法")), nullptr, hot, fresh}, 8));
  body_->addSpacing(10);
  fillOpinions(body_);
  body_->addSpacing(24);
  body_->addStretch(1);
}

QWidget* DriftDetailPage::bottleCard(const DriftBottle& bottle) const {
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  QList<QWidget*> head{new SmallTag(bottle.categoryName, std::nullopt)};
  if (bottle.isAi()) head.append(new SmallTag(QStringLiteral("AI"), kAiPurple, 10));
  head.append(nullptr);
  head.append(tipcase::tonedText(statusLabel(bottle.status), ts(ThemeScope::of(this).hint, 12), false));
  col->addWidget(tipcase::hRow(head, 6));
  col->addWidget(plainText(bottle.title, ts(QColor(), 17, 700)));
  if (!bottle.description.isEmpty())
    col->addWidget(
        plainText(bottle.description, ts(QColor(), 13, 400, false, 0, 1.6), design::PaletteRole::InkSoft));
  QList<QWidget*> foot{grey(u("来自 ") + bottle.authorText(), 11),
                       nullptr};
  const QString time = bottle.timeText(clock_->now());
  if (!time.isEmpty()) foot.append(grey(time, 11));
  col->addWidget(tipcase::hRow(foot));
  auto* card = new AppCard(inner, QMargins(18, 18, 18, 16), QMargins(0, 0, 0, 12));
  card->setObjectName(QStringLiteral("bottleHead"));
  return card;
}

void DriftDetailPage::fillOpinions(QVBoxLayout* col) {
  if (state_->loadingOpinions) {
    col->addWidget(new design::LoadingDots(ThemeScope::of(this).primary, 7), 0, Qt::AlignHCenter);
    return;
  }
  if (state_->opinions.isEmpty()) {
    auto* empty = new AppEmptyView(u("💭"), u("还没有人留下看法"));
    empty->setObjectName(QStringLiteral("noOpinions"));
    empty->setMinimumHeight(160);
    col->addWidget(empty);
    return;
  }
  for (const DriftOpinion& o : state_->opinions)
    col->addWidget(new OpinionCard(o, [this, o] { state_->like(o); }));
  if (state_->hasMore) {
    auto* more = new TextButton(u("加载更多看法"), [this] { state_->loadOpinions(true); });
    more->setObjectName(QStringLiteral("moreOpinions"));
    col->addWidget(more, 0, Qt::AlignHCenter);
  }
}

}  // namespace halvo::drift
