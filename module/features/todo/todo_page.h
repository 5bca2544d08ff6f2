// The to-do list page ("待办"): status segments, group chips, the card with the progress and
// quick add, and the rows with their local deadline, steps and focus.
#pragma once

#include <optional>

#include "app/reloadable_page.h"
#include "features/todo/todo_page_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class KeyedSlot;
class LazyColumn;
}  // namespace halvo

namespace halvo::design {
class GlowButton;
class PaperField;
class SegSwitch;
}  // namespace halvo::design

namespace halvo::todo {

class ThinProgress;

class TodoPage : public tipcase::LetterPage, public ReloadableModulePage {
  Q_OBJECT
public:
  // Room between the header's subtitle and the status segments.
  static constexpr int kBodyTop = 14;

  explicit TodoPage(QWidget* parent = nullptr);

  TodoPageState* state() const { return state_; }
  design::PaperField* addField() const { return field_; }
  design::GlowButton* addButton() const { return addButton_; }
  // "loading", "failed", "list" or "empty".
  QString bodyName() const { return bodyName_; }
  // The rows of the list: built as they come near the screen, each again only when it changed.
  LazyColumn* rows() const { return rows_; }
  void refresh() override;
  // Records changed elsewhere: loads them again without touching the page's input.
  void reloadModule() override;

protected:
  void firstShown() override;

private:
  void fillList(const QString& palette);
  void refreshChips();
  // The to-do with this id as the state holds it now (a row's taps act on the newest record).
  const TodoItem* current(const QString& todoId) const;

  TodoPageState* state_;
  design::SegSwitch* seg_ = nullptr;
  QWidget* chips_ = nullptr;
  QVBoxLayout* cardHeader_ = nullptr;
  ThinProgress* progress_ = nullptr;
  design::PaperText* percentText_ = nullptr;
  design::PaperField* field_ = nullptr;
  design::GlowButton* addButton_ = nullptr;
  // The loading, failed or empty view in place of the rows.
  KeyedSlot* listState_ = nullptr;
  LazyColumn* rows_ = nullptr;
  std::optional<bool> doneMarkOpen_;  // how the done header's mark stood when last built
  QString bodyName_;
  // What each part was last drawn from.
  struct Keys {
    QString chips, header;
  };
  Keys keys_;
};

}  // namespace halvo::todo
