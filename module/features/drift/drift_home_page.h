// The drift square ("江湖漂流瓶"): the tabs "广场" and "我的", their filter rows, the bottles
// page by page with "加载更多", and the floating "+" that opens the publish form.
#pragma once

#include "features/drift/drift_home_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;
class QScrollArea;

namespace halvo {
class Clock;
class KeyedSlot;
class LazyColumn;
}  // namespace halvo

namespace halvo::drift {

class FloatingAddButton;

class DriftHomePage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit DriftHomePage(QWidget* parent = nullptr);

  DriftHomePageState* state() const { return state_; }
  // The clock the time texts are read on (the system clock unless set).
  void setClock(Clock* clock);
  FloatingAddButton* addButton() const { return add_; }
  QScrollArea* scrollArea() const { return scroll_; }
  // "loading", "empty" or "list".
  QString bodyName() const { return bodyName_; }
  // The bottle cards: built as they come near the screen, each again only when it changed, so
  // "加载更多" builds the new page's cards in view and keeps the others.
  LazyColumn* bottleRows() const { return bottles_; }
  void refresh() override;

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* header();
  QWidget* filters();
  void fillList(const QString& style);
  void placeAddButton();
  // The look the parts are drawn in (the palette and the theme).
  QString styleKey() const;

  DriftHomePageState* state_;
  Clock* clock_;
  KeyedSlot* header_ = nullptr;
  KeyedSlot* filters_ = nullptr;
  // The loading or empty view in place of the list.
  KeyedSlot* listState_ = nullptr;
  LazyColumn* bottles_ = nullptr;
  KeyedSlot* more_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  FloatingAddButton* add_ = nullptr;
  QString bodyName_;
};

}  // namespace halvo::drift
