// The first tab of the mobile-style main shell: the verse of the day and cards for the newest
// letter, the letter library, the growth progress, asking a letter, the open to-dos and the
// quick modules. Every card leads to the full page of its subject.
#pragma once

#include <QPointer>

#include "features/home/home_page_state.h"
#include "widgets/tipcase_views.h"

class QScrollArea;

namespace halvo::home {

class HomePage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit HomePage(QWidget* parent = nullptr);
  HomePageState* state() const { return state_; }
  void refresh() override;
  static constexpr int kBottomRoom = 116;  // the floating tab bar lies over the page's end

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* signInBar();
  QWidget* verse();
  QWidget* heroCard();
  QWidget* libraryStrip();
  QWidget* growthStrip();
  QWidget* askCard();
  QWidget* todoCard();
  Task<> signIn();

  HomePageState* state_;
  QScrollArea* scroll_;
  QWidget* aura_;
  QPointer<QWidget> content_;
  HomeQuickCard* quickCard_ = nullptr;
};

}  // namespace halvo::home
