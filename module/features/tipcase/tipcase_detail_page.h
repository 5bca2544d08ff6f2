// The letter reading page: the top bar with the letter's actions, and one of three bodies: the
// waiting view while the letter is fetched or still being written, the error view with its
// retry, or the letter in its brief or full view with its follow-ups over the painted backdrop.
#pragma once

#include <QPointer>
#include <QWidget>

#include "widgets/tipcase_views.h"

#include "features/tipcase/tipcase_detail_state.h"

class QStackedLayout;
class QVBoxLayout;

namespace halvo::design {
class PaperText;
}

namespace halvo::tipcase {

class GeneratingView;
class IconButton;
class TipcaseBackdrop;

class TipcaseDetailPage : public LetterPage {
  Q_OBJECT
public:
  TipcaseDetailPage(QString requestId, QString recordId, QString title, QWidget* parent = nullptr);

  TipcaseDetailPageState* state() const { return state_; }
  // The clock of the retry timer (tests); the system clock otherwise.
  void setClock(Clock* clock) { state_->setClock(clock); }
  // Which body shows: "waiting", "error" or "letter".
  QString bodyName() const;
  IconButton* likeButton() const { return like_; }
  IconButton* feedbackButton() const { return feedback_; }
  IconButton* todoButton() const { return todo_; }
  // Draws the state as it is now (the page redraws itself on every change).
  void refresh() override;

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* buildLetter();
  // What the letter's body is drawn from.
  QString letterKey();
  QWidget* buildBrief();
  QWidget* buildFull();
  QWidget* buildFollowRecords();
  QWidget* buildBanner();
  Task<std::optional<QString>> askFeedback();
  Task<std::optional<QList<int>>> pickSteps(QList<SolveStep> steps);
  Task<std::optional<FollowupAnswer>> askFollowup(QString prompt, QStringList options);

  TipcaseDetailPageState* state_;
  design::PaperText* titleText_ = nullptr;
  IconButton* like_ = nullptr;
  IconButton* feedback_ = nullptr;
  IconButton* todo_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  GeneratingView* waiting_ = nullptr;
  QWidget* errorBody_ = nullptr;
  design::PaperText* errorText_ = nullptr;
  QWidget* retry_ = nullptr;
  QWidget* letterHost_ = nullptr;
  QVBoxLayout* letterLayout_ = nullptr;
  TipcaseBackdrop* backdrop_ = nullptr;
  QPointer<QWidget> letterBody_;
  QString letterKey_;
};

}  // namespace halvo::tipcase
