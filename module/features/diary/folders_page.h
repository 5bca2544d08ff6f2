// The diary vault page ("日记秘库"): the diary card with its rows, the life-category card with
// its groups, and the folder card with its create line.
#pragma once

#include "app/reloadable_page.h"
#include "features/diary/folders_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo::design {
class EnvelopeCard;
class GlowButton;
}  // namespace halvo::design

namespace halvo::diary {

class FoldersPage : public tipcase::LetterPage, public ReloadableModulePage {
  Q_OBJECT
public:
  explicit FoldersPage(QWidget* parent = nullptr);

  FoldersPageState* state() const { return state_; }
  design::GlowButton* createButton() const { return createButton_; }
  void refresh() override;
  // Records changed elsewhere: loads them again without touching the page's input.
  void reloadModule() override;

protected:
  void firstShown() override;

private:
  // The failure view of a card whose first list failed, with "重新加载".
  QWidget* failureView(const QString& title, const QColor& tone);
  QWidget* diaryCard();
  QWidget* categoryCard();
  void fillFolders();
  QWidget* diaryRow(const DiaryRow& row, bool indented = false);
  QWidget* catRow(const CatGroup& group);
  QWidget* folderRow(const Folder& folder);

  FoldersPageState* state_;
  QVBoxLayout* cards_ = nullptr;
  QVBoxLayout* diarySlot_ = nullptr;
  QVBoxLayout* categorySlot_ = nullptr;
  // What each part was last drawn from.
  struct Keys {
    QString diaries, categories, folders;
  };
  Keys keys_;
  QVBoxLayout* folderRows_ = nullptr;
  design::EnvelopeCard* folderCard_ = nullptr;
  QWidget* createLine_ = nullptr;
  design::GlowButton* createButton_ = nullptr;
};

}  // namespace halvo::diary
