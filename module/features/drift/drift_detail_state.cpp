#include "features/drift/drift_detail_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/paged_list.h"
#include "core/utf8.h"
#include "models/json_read.h"

namespace halvo::drift {

DriftDetailPageState::DriftDetailPageState(QString bottleId, DriftHooks hooks, QObject* parent)
    : QObject(parent), bottleId_(std::move(bottleId)), hooks_(std::move(hooks)) {}

Task<> DriftDetailPageState::load() {
  QPointer<DriftDetailPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) co_return;
  loading = true;
  emit changed();
  std::optional<DriftBottle> read;
  try {
    const QJsonValue data = (co_await api->driftDetail(moruId, bottleId_)).value(QString::fromLatin1("data"));
    read = DriftBottle::fromJson(data.isObject() ? data.toObject() : QJsonObject());
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  if (!read) {
    loading = false;
    emit changed();
    co_return;
  }
  const QString owner = read->ownerId();
  bottle = std::move(read);
  isOwner = !owner.isEmpty() && owner == moruId;
  emit changed();
  co_await loadOpinions(false);
}

Task<> DriftDetailPageState::loadOpinions(bool loadMore) {
  QPointer<DriftDetailPageState> self(this);
  const QString moruId = hooks_.user();
  Api* api = hooks_.service();
  if (moruId.isEmpty() || !api) co_return;
  if (loadMore && loadingOpinions) co_return;
  if (!loadMore) ++generation_;
  const quint64 generation = generation_;
  loadingOpinions = true;
  emit changed();
  const int want = loadMore ? page + 1 : 1;
  QList<DriftOpinion> read;
  bool ok = true;
  try {
    read = opinionsOf(co_await api->driftOpinions(moruId, bottleId_, want, sort));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self || generation != generation_) co_return;
  if (ok) {
    if (loadMore)
      appendUnseen(opinions, read, [](const DriftOpinion& o) { return o.voteId; });
    else
      opinions = read;
    page = want;
    hasMore = read.size() >= kPageSize;
  }
  loading = false;
  loadingOpinions = false;
  emit changed();
}

void DriftDetailPageState::selectSort(const QString& value) {
  sort = value;
  loadOpinions(false);
}

Task<> DriftDetailPageState::vote(DriftOption option) {
  QPointer<DriftDetailPageState> self(this);
  if (!bottle || !bottle->isOpen() || voting || !hooks_.voteSheet) co_return;
  voting = true;
  const std::optional<QString> opinion = co_await hooks_.voteSheet(option);
  if (!self) co_return;
  if (!opinion) {
    voting = false;
    co_return;
  }
  Api* api = hooks_.service();
  bool ok = false;
  QString failure = u("投票失败，请重试");
  if (api) {
    try {
      co_await api->driftVote(hooks_.user(), bottleId_, opinion->trimmed(), option.optionId, option.text);
      ok = true;
    } catch (const std::exception& e) {
      failure = failureOr(e, failure);
    }
  }
  if (!self) co_return;
  voting = false;
  if (!ok) {
    hooks_.say(failure);
    co_return;
  }
  hooks_.cheer(u("投票成功"));
  co_await load();
}

Task<> DriftDetailPageState::like(DriftOpinion opinion) {
  QPointer<DriftDetailPageState> self(this);
  Api* api = hooks_.service();
  if (!api || liking_.contains(opinion.voteId)) co_return;
  liking_.insert(opinion.voteId);
  bool ok = true;
  try {
    co_await api->driftOpinionLike(hooks_.user(), bottleId_, opinion.voteId);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  liking_.remove(opinion.voteId);
  if (!ok) co_return;
  for (DriftOpinion& o : opinions) {
    if (o.voteId != opinion.voteId) continue;
    o = o.toggledLike();
    emit changed();
    co_return;
  }
}

Task<> DriftDetailPageState::sediment() {
  QPointer<DriftDetailPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool go = co_await hooks_.confirm(u("AI 沉淀"), u("让 AI 汇总这个瓶子的所有观点，生成沉淀结论？"));
  if (!self || !go) co_return;
  Api* api = hooks_.service();
  if (!api) co_return;
  QString summary;
  bool ok = true;
  QString failure = u("沉淀失败");
  try {
    const QJsonValue data =
        (co_await api->driftSediment(hooks_.user(), bottleId_)).value(QString::fromLatin1("data"));
    if (data.isObject()) {
      const std::optional<QJsonValue> v = json::first(
          data.toObject(),
          {QString::fromLatin1("summary"), QString::fromLatin1("content"), QString::fromLatin1("result")});
      if (v) summary = json::text(*v);
    }
  } catch (const std::exception& e) {
    ok = false;
    failure = failureOr(e, failure);
  }
  if (!self) co_return;
  if (!ok) {
    hooks_.say(failure);
    co_return;
  }
  if (summary.isEmpty()) summary = u("已提交沉淀任务，稍后可在列表中查看");
  if (hooks_.showText) co_await hooks_.showText(u("AI 沉淀结论"), summary);
}

Task<> DriftDetailPageState::closeBottle() {
  QPointer<DriftDetailPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool go = co_await hooks_.confirm(u("结束投票"), u("结束后其他人将无法继续投票，确定吗？"));
  if (!self || !go) co_return;
  Api* api = hooks_.service();
  if (!api) co_return;
  try {
    co_await api->driftClose(hooks_.user(), bottleId_);
  } catch (const std::exception& e) {
    if (self) hooks_.say(failureOr(e, u("操作失败")));
    co_return;
  }
  if (!self) co_return;
  hooks_.cheer(u("已结束投票"));
  load();
}

Task<> DriftDetailPageState::deleteBottle() {
  QPointer<DriftDetailPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool go = co_await hooks_.confirm(u("删除漂流瓶"), u("删除后不可恢复，确定吗？"));
  if (!self || !go) co_return;
  Api* api = hooks_.service();
  if (!api) co_return;
  try {
    co_await api->driftDelete(hooks_.user(), bottleId_);
  } catch (const std::exception& e) {
    if (self) hooks_.say(failureOr(e, u("删除失败")));
    co_return;
  }
  if (!self) co_return;
  hooks_.cheer(u("已删除"));
  if (hooks_.close) hooks_.close(QVariant(true));
}

}  // namespace halvo::drift
