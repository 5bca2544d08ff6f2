// The to-do detail page: title and detail, group chips, deadline, steps, focus and the note on
// where each part is kept; a top bar with save and delete and a floating save while unsaved.
#pragma once

#include <QPointer>

#include "design/route_host.h"
#include "features/todo/todo_detail_state.h"
#include "widgets/tipcase_views.h"

class QScrollArea;
class QVBoxLayout;

namespace halvo::design {
class GlowButton;
class LoadingDots;
class PaperField;
class PaperText;
}  // namespace halvo::design

namespace halvo::todo {

class TodoDetailPage : public tipcase::LetterPage, public design::PageBackStep {
  Q_OBJECT
public:
  explicit TodoDetailPage(TodoItem todo, QWidget* parent = nullptr);

  // Every way back: what is unsaved (or still on its way) is saved before the page leaves.
  void backStep() override { state_->requestBack(); }

  TodoDetailPageState* state() const { return state_; }
  design::PaperField* titleField() const { return titleField_; }
  design::PaperField* detailField() const { return detailField_; }
  design::GlowButton* floatingSave() const { return floating_; }
  QScrollArea* scrollArea() const { return scroll_; }
  void refresh() override;

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* groupCard();
  QWidget* ddlCard();
  void fillSteps();
  QWidget* focusCard();
  Task<std::optional<QDateTime>> pickDateTime(QDateTime initial, QDateTime first, QDateTime last);
  void placeFloating();

  TodoDetailPageState* state_;
  design::PaperText* title_ = nullptr;
  tipcase::Pill* saveAction_ = nullptr;
  design::LoadingDots* saveSpinner_ = nullptr;
  QWidget* checkHost_ = nullptr;
  design::PaperField* titleField_ = nullptr;
  design::PaperField* detailField_ = nullptr;
  QVBoxLayout* stepRows_ = nullptr;
  QVBoxLayout* focusSection_ = nullptr;
  QVBoxLayout* dynamic_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  design::GlowButton* floating_ = nullptr;
};

}  // namespace halvo::todo
