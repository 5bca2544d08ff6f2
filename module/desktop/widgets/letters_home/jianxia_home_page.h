// The letters home, the first module of the full window: the page bar, the hero card where a
// letter is asked for or triggered (with the generation steps while it is written), the note,
// result and waiting-letter cards, the latest letters (MyBagsCard), the day's trace and the growth
// rings, in a wide layout of two rails from 980 x 560 and one scrolling column below that.
//
// The page loads after its first frame, which shows the list and waiting letter the signed-in
// user was last shown (kept per user in the preferences); its state (JianxiaHomeState) guards
// every reply.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/async/task.h"
#include "design/palette.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/widgets/letters_home/growth_ring_card.h"
#include "desktop/widgets/letters_home/jianxia_home_records.h"

class QScrollArea;
class QVBoxLayout;

namespace halvo {
class Clock;
}

namespace halvo::desktop {

class JianxiaHomeState;

// The letters of the list, two columns from an inner width of 620.
class MyBagsCard : public QWidget {
  Q_OBJECT
public:
  MyBagsCard(QList<JianxiaHomeBag> bags, std::function<void(QString)> onOpen, std::function<void()> onAll,
             QWidget* parent = nullptr);
  const QList<JianxiaHomeBag>& bags() const { return bags_; }
  QWidget* grid() const { return grid_; }

private:
  QList<JianxiaHomeBag> bags_;
  QWidget* grid_ = nullptr;
};

// The phone-reminder action of the page bar: bound or not, per the desktop settings.
class MiniappAction : public QWidget {
  Q_OBJECT
public:
  explicit MiniappAction(QWidget* parent = nullptr);
  bool bound() const { return bound_; }

protected:
  bool event(QEvent* event) override;

private:
  void rebuild();
  bool bound_ = false;
  bool attached_ = false;
};

class JianxiaHomePage : public QWidget, public ReloadableModulePage {
  Q_OBJECT
public:
  // The mode switch's change of look, and the segments' shrink while pressed.
  static constexpr int kSegmentMs = 140;
  static constexpr double kSegmentPressScale = 0.975;
  // A selected segment's title: the theme colour, brought toward the ink where it would not
  // read on the segment's white wash (a dark theme colour in the dark appearance).
  static QColor segmentTitleColour(const design::DPalette& palette, const QColor& accent);
  // The line under each segment's title ("写下问题，等一封回信"): the soft ink, brought as far
  // toward the ink's end as it must to read on every ground a segment shows, selected or not.
  static QColor segmentSubtitleColour(const design::DPalette& palette);
  // The lightest ground a selected segment may show (its wash over the frosted card).
  static QColor segmentLightestGround(const design::DPalette& palette);
  // The backdrop's theme-coloured glow where it is strongest, as it lies over the page: text on the
  // home is made to read on it too.
  static QColor backdropGlow(const design::DPalette& palette);
  // `onOpenModule` switches the full shell to a module (the page asks only for "tipcase").
  explicit JianxiaHomePage(std::function<void(const QString&)> onOpenModule, Clock* clock = nullptr,
                           QWidget* parent = nullptr);
  ~JianxiaHomePage() override;

  JianxiaHomeState* state() const { return state_; }
  bool wide() const { return wide_; }
  // How many times the cards were built anew, and put into an arrangement (for tests).
  int cardBuilds() const { return cardBuilds_; }
  int arrangements() const { return arrangements_; }
  // Times the page bar was built.
  int barBuilds() const { return barBuilds_; }
  QColor accent() const;
  void reloadModule() override;
  // Coming back to the home reads the growth ring's progress once.
  void moduleReturned() override;
  // The first load waits for the page's first paint on a window on screen, at most this long.
  static constexpr int kFirstLoadLatestMs = 500;

  // Parts for tests and the gallery.
  QWidget* hero() const { return hero_; }
  QWidget* bagsCard() const { return bagsCard_; }
  QWidget* traceCard() const { return traceCard_; }
  GrowthRingCard* growthCard() const { return growthCard_; }
  QWidget* optionalCard(const char* name) const;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void onStateChanged();
  // The mode this user left the last full window's home in (the bus's home draft; a question
  // typed in it comes back through the module's field drafts); kept there on every change.
  void restoreDraft();
  void keepDraft();
  // The page is on screen, nothing is over it and the keyboard is not elsewhere: a reply that
  // comes late may open its page here.
  bool userIsHere() const;
  void applyLayout(bool force);
  // Builds every card again, and the page bar unless `keepBar` (it was just built).
  void rebuildAll(bool keepBar = false);
  // Puts the cards into the wide or the narrow arrangement.
  void arrange();
  void rebuildHero();
  void rebuildOptional();
  void rebuildBags();
  void rebuildTrace();
  QWidget* pageBar();
  QWidget* modeSwitch();
  QWidget* askBody();
  QWidget* triggerBody();
  QWidget* genStepsView();
  QWidget* noteCard();
  QWidget* resultCard();
  QWidget* pendingCard();
  Task<> openLetter(QString id);
  // The growth ring's progress, read once after this turn of the loop however many rebuilds
  // it brings.
  void loadGrowthSoon();
  // The first load of the list and the rings, once the first frame is out.
  void startFirstLoad();

  std::function<void(const QString&)> onOpenModule_;
  JianxiaHomeState* state_;
  QWidget* bar_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyLayout_ = nullptr;
  QVBoxLayout* leftColumn_ = nullptr;   // wide: left rail; narrow: the one column
  QVBoxLayout* rightColumn_ = nullptr;  // wide: right rail; narrow: the one column
  QPointer<QWidget> progress_;
  QPointer<QWidget> hero_;
  QPointer<QWidget> note_, result_, pending_;
  QPointer<QWidget> bagsCard_;
  QPointer<QWidget> traceCard_;
  QPointer<GrowthRingCard> growthCard_;
  bool wide_ = false;
  int cardBuilds_ = 0;
  int barBuilds_ = 0;
  void replaceBar();
  int arrangements_ = 0;
  bool laidOut_ = false;
  bool started_ = false;
  bool firstLoadWaits_ = false;
  bool growthLoadScheduled_ = false;
  // What the optional cards and the list were built from, so a tick rebuilds only what changed.
  QString optionalKey_;
  QList<JianxiaHomeBag> shownBags_;
  bool shownDigesting_ = false;
  QString heroKey_;
  int shownMode_ = -1;  // the mode the switch last showed
  QColor builtAccent_;
  bool builtDark_ = false;
};

}  // namespace halvo::desktop
