// The state of the diary page: the quick-note composer (body, tags, mood), the timeline of the
// newest 30 entries grouped by day, the mood chips and the screenshot badge. Plain logic with
// no drawing: the page binds its views to it and redraws on changed().
#pragma once

#include <QObject>

#include <functional>

#include "core/async/task.h"
#include "core/list_load.h"
#include "features/diary/diary_records.h"

namespace halvo {
class Api;
class Clock;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::diary {

class DiaryPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kPageSize = 30;
  static constexpr int kToastDelayMs = 350;

  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<void(const QString&)> toast;
    std::function<bool()> hasPendingShots;
    // Gives the composer the keyboard focus.
    std::function<void()> focusComposer;
    // An entry was saved: the other views of the diary read theirs again.
    std::function<void()> wrote;
  };

  DiaryPageState(Hooks hooks, Clock* clock, QString mode, QObject* parent = nullptr);

  design::TextController* noteCtrl;
  design::TextController* tagCtrl;
  QList<DiaryItem> items;  // the first page of the timeline
  int total = 0;            // entries the service holds in all
  QList<DiaryGroup> groups;
  QList<MoodOption> moods = defaultMoods();
  bool loading = true;
  bool failed = false;
  QString mood;
  bool submitting = false;
  int todayCount = 0;
  int pendingShots = 0;
  double reveal = 0;
  bool focused = false;

  QString mode() const { return mode_; }
  void setClock(Clock* clock) {
    if (clock) clock_ = clock;
  }
  // After the first frame: reveal, badge, moods (not waited for), list, then the "write" focus.
  Task<> start();
  Task<> loadList();
  Task<> loadMoods();
  Task<> submit();
  void tapMood(const QString& key);
  void retry();
  void onFocusChange(bool hasFocus);

  QString headerTitle() const;
  QString headerSubtitle() const;
  QString kickerText() const;
  QDate today() const;

signals:
  void changed();

private:
  ListLoad load_;
  void toast(const QString& text) const;

  Hooks hooks_;
  Clock* clock_;
  QString mode_;
};

}  // namespace halvo::diary
