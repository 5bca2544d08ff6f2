// The state of the bottle page: the bottle as last loaded, everybody's opinions page by page in
// the chosen order, whether the viewer wrote the bottle, and the actions (vote with an opinion,
// like an opinion, ask for the AI summary, end the voting, delete). Plain logic: the page
// redraws on changed().
#pragma once

#include <QObject>
#include <QSet>

#include <optional>

#include "features/drift/drift_hooks.h"

namespace halvo::drift {

class DriftDetailPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kPageSize = 20;

  DriftDetailPageState(QString bottleId, DriftHooks hooks, QObject* parent = nullptr);

  std::optional<DriftBottle> bottle;
  QList<DriftOpinion> opinions;
  QString sort = QStringLiteral("hot");
  bool loading = true;
  bool loadingOpinions = false;
  int page = 1;
  bool hasMore = false;
  bool isOwner = false;
  bool voting = false;

  QString bottleId() const { return bottleId_; }

  Task<> load();
  Task<> loadOpinions(bool loadMore = false);
  void selectSort(const QString& value);
  Task<> vote(DriftOption option);
  Task<> like(DriftOpinion opinion);
  bool likeRunning(const QString& voteId) const { return liking_.contains(voteId); }
  Task<> sediment();
  Task<> closeBottle();
  Task<> deleteBottle();

signals:
  void changed();

private:
  QString bottleId_;
  DriftHooks hooks_;
  // Raised by every first-page opinions load: a page for an older order is dropped.
  quint64 generation_ = 0;
  QSet<QString> liking_;
};

}  // namespace halvo::drift
