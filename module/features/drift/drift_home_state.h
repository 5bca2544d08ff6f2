// The state of the drift square: the two tabs ("广场" for every user's bottles, filtered by
// order, voting state and category; "我的" for the user's own or joined bottles), the bottles
// shown page by page and the category chips. Plain logic: the page redraws on changed().
#pragma once

#include <QObject>

#include "features/drift/drift_hooks.h"

namespace halvo::drift {

class DriftHomePageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kPageSize = 20;

  explicit DriftHomePageState(DriftHooks hooks, QObject* parent = nullptr);

  QString tab = QStringLiteral("square");
  QString mineType = QStringLiteral("published");
  QString category;
  QString sort = QStringLiteral("new");
  QString status = QStringLiteral("open");
  QList<DriftBottle> bottles;
  QList<DriftCategory> categories;
  bool loading = true;
  bool hasMore = true;
  int page = 1;
  // A "加载更多" request is running (further taps do nothing meanwhile).
  bool loadingMore = false;

  // After the first frame: the config and the categories side by side, then the first page.
  Task<> init();
  Task<> reload();
  Task<> loadList(bool loadMore = false);

  // The controls: each sets its field and loads the first page again, also when the value is
  // already chosen.
  Task<> selectTab(QString value);
  Task<> selectMineType(QString value);
  Task<> selectSort(QString value);
  Task<> selectStatus(QString value);
  Task<> selectCategory(QString key);
  Task<> openBottle(QString bottleId);
  Task<> openPublish();

signals:
  void changed();

private:
  DriftHooks hooks_;
  // Raised by every first-page load: a reply for an older choice of tab or chips is dropped.
  quint64 generation_ = 0;
};

}  // namespace halvo::drift
