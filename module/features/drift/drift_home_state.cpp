#include "features/drift/drift_home_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/paged_list.h"

namespace halvo::drift {

DriftHomePageState::DriftHomePageState(DriftHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

Task<> DriftHomePageState::init() {
  QPointer<DriftHomePageState> self(this);
  Api* api = hooks_.service();
  if (!api) co_return;  // no session to ask with: the page keeps what it shows
  {
    // Both start before either is awaited; each failure reads as an empty reply.
    Task<QJsonObject> config = api->driftConfig();
    Task<QJsonObject> cats = api->driftCategories();
    try {
      co_await std::move(config);  // nothing on the page reads the config
    } catch (const std::exception&) {
    }
    QJsonObject catsReply;
    try {
      catsReply = co_await std::move(cats);
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    try {
      categories = categoriesOf(catsReply);
      emit changed();
    } catch (const std::exception&) {
      // a malformed category list leaves the row away
    }
  }
  if (!self) co_return;
  co_await reload();
}

Task<> DriftHomePageState::reload() {
  page = 1;
  bottles.clear();
  hasMore = true;
  loading = true;
  emit changed();
  co_await loadList(false);
}

Task<> DriftHomePageState::loadList(bool loadMore) {
  QPointer<DriftHomePageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) co_return;
  if (loadMore && loadingMore) co_return;
  if (!loadMore) ++generation_;
  const quint64 generation = generation_;
  const int want = loadMore ? page + 1 : 1;
  if (loadMore) {
    loadingMore = true;
    emit changed();
  }
  QList<DriftBottle> read;
  bool ok = true;
  try {
    QJsonObject reply;
    if (tab == QLatin1String("mine"))
      reply = co_await api->driftMine(moruId, want, mineType);
    else
      reply = co_await api->driftList(moruId, category, want, sort, status);
    read = bottlesOf(reply);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  if (loadMore) loadingMore = false;
  if (generation != generation_) {
    emit changed();
    co_return;
  }
  if (ok) {
    if (loadMore)
      appendUnseen(bottles, read, [](const DriftBottle& b) { return b.bottleId; });
    else
      bottles = read;
    page = want;
    hasMore = read.size() >= kPageSize;
  }
  loading = false;
  emit changed();
}

Task<> DriftHomePageState::selectTab(QString value) {
  tab = std::move(value);
  return reload();
}

Task<> DriftHomePageState::selectMineType(QString value) {
  mineType = std::move(value);
  return reload();
}

Task<> DriftHomePageState::selectSort(QString value) {
  sort = std::move(value);
  return reload();
}

Task<> DriftHomePageState::selectStatus(QString value) {
  status = std::move(value);
  return reload();
}

Task<> DriftHomePageState::selectCategory(QString key) {
  category = std::move(key);
  return reload();
}

Task<> DriftHomePageState::openBottle(QString bottleId) {
  QPointer<DriftHomePageState> self(this);
  if (!hooks_.open) co_return;
  QJsonObject args;
  args.insert(QString::fromLatin1("bottle_id"), bottleId);
  co_await hooks_.open(QString::fromLatin1("/pkgFeature/pages/drift/drift-detail"), args);
  if (self) co_await reload();
}

Task<> DriftHomePageState::openPublish() {
  QPointer<DriftHomePageState> self(this);
  if (!hooks_.open) co_return;
  co_await hooks_.open(QString::fromLatin1("/pkgFeature/pages/drift/drift-publish"), QJsonObject());
  if (self) co_await reload();
}

}  // namespace halvo::drift
