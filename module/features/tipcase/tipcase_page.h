// The advice-letter page: header, hero card, the ask card (question, clarifying questions), the
// pending card of the request in flight, and the letter lists with their filters and the
// seal-letter rail. Drawn from TipcasePageState: on a change only the parts whose content
// changed are built again, and the writing ticker changes its one label.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/reloadable_page.h"
#include "widgets/keyed_slot.h"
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
  // Letter cards are built as the list scrolls into view: this many at first, and this many more
  // each time the end of what is built comes near the bottom of the page.
  static constexpr int kCardsPerStep = 20;
  // Letter cards built by this page so far (counted as they are made).
  int cardsBuilt() const { return cardsBuilt_; }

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
  // Builds up to `count` more cards (and the headers of their groups) at the end of the list.
  int appendCards(int count);
  void growList();
  void placeRail();
  void buildContent();
  QString listKeyOf() const;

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

  // Where the list's cards stop: the column they go into and the next group and card to build.
  struct Feed {
    QPointer<QWidget> column;
    int group = 0;
    int bag = 0;
  };
  Feed feed_;
  // Cards the list shows; a reload keeps it, another view or filter starts again.
  int cardsShown_ = kCardsPerStep;
  QString cardsScope_;
  int cardsBuilt_ = 0;
};

}  // namespace halvo::tipcase
