// The diary page ("手记"): the header with the vault action, the quick-note composer with its
// mood chips, the screenshot entry card and the timeline of the newest entries by day.
#pragma once

#include <QPointer>

#include "app/reloadable_page.h"
#include "features/diary/diary_page_state.h"
#include "widgets/tipcase_views.h"

class QScrollArea;
class QVBoxLayout;

namespace halvo::design {
class GlowButton;
class CountBadge;
class Kicker;
class PageTitle;
class PaperField;
}  // namespace halvo::design

namespace halvo::diary {

class DiaryPage : public tipcase::LetterPage, public ReloadableModulePage {
  Q_OBJECT
public:
  explicit DiaryPage(QString mode = QString(), QWidget* parent = nullptr);

  DiaryPageState* state() const { return state_; }
  void setClock(Clock* clock);
  design::PaperField* noteField() const { return noteField_; }
  design::GlowButton* saveButton() const { return save_; }
  design::PageTitle* header() const { return header_; }
  // "loading", "failed", "timeline" or "empty".
  QString timelineName() const { return timelineName_; }
  void refresh() override;
  // The top row's entrance: it fades in and slides up from 6 % of its height below its place.
  static constexpr int kRevealMs = 260;
  static constexpr double kRevealSlide = 0.06;
  // The day header pinned to the top of the timeline's view while its day scrolls under it
  // (hidden while every header is in its own place); its title, for tests.
  QWidget* pinnedHeader() const { return pinned_; }
  QString pinnedTitle() const { return pinnedTitle_; }
  // Records changed elsewhere: loads them again without touching the page's input.
  void reloadModule() override;

protected:
  void firstShown() override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* buildComposer();
  QWidget* buildShotCard();
  void fillTimeline();
  void placePinned();
  void revealTopRow(double reveal);
  void open(const QString& route, const QJsonObject& args = {});
  Task<> openEntry(QString id);

  DiaryPageState* state_;
  QVBoxLayout* headerHost_ = nullptr;
  design::PageTitle* header_ = nullptr;
  QWidget* topRow_ = nullptr;
  QVBoxLayout* topRowLayout_ = nullptr;
  design::PaperField* noteField_ = nullptr;
  QWidget* chips_ = nullptr;
  design::GlowButton* save_ = nullptr;
  design::CountBadge* badge_ = nullptr;
  QVBoxLayout* timeline_ = nullptr;
  QString timelineName_;
  QScrollArea* scroll_ = nullptr;
  QList<QPointer<design::Kicker>> dayHeaders_;
  QWidget* pinned_ = nullptr;
  QString pinnedTitle_;
  double shownReveal_ = 0;
  // What each part was last drawn from.
  struct Keys {
    QString header, kicker, chips, timeline;
  };
  Keys keys_;
};

}  // namespace halvo::diary
