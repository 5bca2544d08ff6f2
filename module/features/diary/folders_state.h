// The state of the diary vault ("日记秘库"): every diary (up to three pages of 100), the
// diaries by the life category the service gave them, and the user's own folders with their
// creation and deletion. Plain logic; the page draws it and redraws on changed().
#pragma once

#include <QObject>

#include <functional>

#include "core/async/task.h"
#include "core/list_load.h"
#include "features/diary/diary_records.h"

namespace halvo {
class Api;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::diary {

class FoldersPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kPageSize = 100;
  static constexpr int kMaxPages = 3;
  static constexpr int kShownStep = 8;

  struct Hooks {
    std::function<Api*()> api;
    std::function<QString()> moruId;
    std::function<void(const QString&)> toast;
    std::function<Task<bool>(QString title, QString content, QString okText)> confirm;
    std::function<void(QString diaryId)> openDiary;
  };

  FoldersPageState(Hooks hooks, QObject* parent = nullptr);

  QList<Folder> folders;
  bool foldersLoading = true;
  // The first folder list failed: the card offers to try again.
  bool foldersFailed = false;
  bool creating = false;
  design::TextController* nameController;
  QList<DiaryRow> diaries;
  bool diariesLoading = true;
  // The first diary list failed: the card offers to try again.
  bool diariesFailed = false;
  // The last page read still said there was more: the count shown is a lower bound.
  bool diariesCapped = false;
  int shown = kShownStep;
  QList<CatGroup> groups;
  QList<CatPreset> presets = defaultPresets();
  QString openKey;

  Task<> boot();
  Task<> loadFolders();
  Task<> loadDiaries();
  Task<> create();
  Task<> remove(Folder folder);
  void openDiary(const QString& id);
  // "重新加载" on a card whose first list failed: loads again what failed.
  void retry();
  void showMore();
  void tapCategory(const QString& key);

  // "300" or, when cut at the fetch limit, "300+".
  QString diaryCountText() const;
  QString diarySummary() const;
  QString categorySummary() const;
  QString folderSummary() const;
  QString moreLine() const;

signals:
  void changed();

private:
  ListLoad foldersLoad_;
  ListLoad diariesLoad_;
  void toast(const QString& text) const;

  Hooks hooks_;
};

}  // namespace halvo::diary
