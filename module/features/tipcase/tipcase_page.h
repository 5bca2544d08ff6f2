// The advice-letter page: header, hero card, the ask card (question, clarifying questions), the
// pending card of the request in flight, and the letter lists with their filters and the
// seal-letter rail. Drawn from TipcasePageState: on a change only the parts whose content
// changed are built again, and the writing ticker changes its one label.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/reloadable_page.h"
#include "widgets/keyed_slot.h"
#include "widgets/lazy_column.h"
#include "widgets/tipcase_views.h"

#include "features/tipcase/tipcase_page_state.h"

class QScrollArea;
class QVBoxLayout;

namespace halvo::design {
class GlowButton;
class PaperText;
}  // namespace halvo::design

namespace halvo::tipcase {

class Panel;

class TipcasePage : public LetterPage, public ReloadableModulePage {
  Q_OBJECT
public:
  // `openId`: a letter to open after the first load; `ask`: a question to send at once.
  explicit TipcasePage(QString openId = QString(), QString ask = QString(), QWidget* parent = nullptr);

  // A request that waits for the user's answers: its clarifying questions open after the first
  // load. Set before the page is first shown.
  void answerFirst(QString requestId) { answerId_ = std::move(requestId); }

  TipcasePageState* state() const { return state_; }
  void setClock(Clock* clock) { state_->setClock(clock); }
  // Draws the state as it is now.
  void refresh() override;
  // Letters were asked for or answered elsewhere: the lists and the pending card are read again
  // in place (before the first showing there is nothing to read again).
  void reloadModule() override;
  QWidget* rail() const;
  // The group headers and letter cards of the list: built as they come near the screen and let
  // go far from it, each built again only when what it shows changed.
  LazyColumn* letterRows() const { return letters_; }

protected:
  void firstShown() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* hero();
  QWidget* askCard();
  QWidget* pendingCard();
  QWidget* listArea();
  QWidget* bagCard(const TipcasePageBag& bag);
  QWidget* groupHeader(const Group& group);
  class LetterRows;
  void placeRail();
  void buildContent();
  // What the list's head (the view switch, the filter chip, the headline) draws from.
  QString listHeadKey() const;
  void fillLetters(const QString& paletteKey);

  // What each part was last drawn from.
  struct Keys {
    QString palette;
    QString header, rail;
  };
  Keys keys_;
  KeyedSlot* heroSlot_ = nullptr;
  KeyedSlot* askSlot_ = nullptr;
  KeyedSlot* pendingSlot_ = nullptr;
  KeyedSlot* listSlot_ = nullptr;
  LazyColumn* letters_ = nullptr;
  // The groups the letter rows were made from (the rows read their letters there).
  std::shared_ptr<const LetterGroups> listed_;
  bool lettersListed_ = false;
  QString lettersStyle_;
  QPointer<design::GlowButton> askButton_;
  QPointer<design::GlowButton> nextButton_;
  QPointer<design::PaperText> pendingLine_;
  QPointer<design::PaperText> elapsedText_;

  QString openId_;
  QString ask_;
  QString answerId_;
  bool started_ = false;
  TipcasePageState* state_;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> content_;
  Panel* rail_ = nullptr;
  QWidget* pill_ = nullptr;
  QWidget* header_ = nullptr;
};

}  // namespace halvo::tipcase
