// The gallery's catalogue: every shared view in each state worth looking at.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace halvo::gallery {

struct Entry {
  QString name;  // file name stem: <view>-<state>
  QSize size;    // the stage the view is shown on
  std::function<QWidget*()> build;
  // Puts the shown view into its state (hover, press, focus...); runs after it is on screen.
  std::function<void(QWidget* view)> prepare;
  // The theme colour the view is drawn with ("#3E5C86"); empty: the default appearance's.
  QString themeColor = {};
};

QList<Entry> entries();
// The rich-text, appearance, glyph, brand, backdrop, tab-bar, quick-module and tube views, and
// the navigator's pages.
QList<Entry> entries2();
// The desktop's consent page, sign-in gate, QR dialog and avatar picker.
QList<Entry> entriesDesktop();
// The full window at a wide and a narrow size, with its quick switcher and edit mode.
QList<Entry> entriesShell();
// The advice-letter pages and their decorations; the home quick-module card.
QList<Entry> entriesTipcase();
// The desktop's small windows and dialogs: quick capture and its settings pane, the screen
// diary, the awareness panels, topics, the update dialog and the display settings.
QList<Entry> entriesPanels();
// The desktop companion views: glaze glyphs, the floating ball in its styles and states, coach
// marks, the introduction, the dock, the more and all-features pages, the appearance picker.
QList<Entry> entriesBall();
// The diary, vault and to-do pages.
QList<Entry> entriesDiary();
// The review, growth, context, story, tag-guide and ask-AI pages, the mobile home and main shell.
QList<Entry> entriesReflection();
// The desktop's letters home, its letter cards, growth rings, trace card and digest editor.
QList<Entry> entriesLettersHome();
// The capture sheet, community posts, in-app letters, focus timer, feature index and shortcut cards.
QList<Entry> entriesFeatureA();
// The ledger's home, entry, record, list and statistics pages.
QList<Entry> entriesLedger();
// The welcome, sign-in, registration, password and privacy consent pages.
QList<Entry> entriesAccount();
// The drift square, bottle page and publish form.
QList<Entry> entriesDrift();
// The points centre and rules, the mall, the system activity, the harbour and volunteer forms,
// the answer book, the ball guide and the emoji activity, poster and knowledge pages.
QList<Entry> entriesFeatureB();

// The app-wide messages (toast, success, a deletion's confirmation), the tooltip, and views that
// draw text in the theme colour, with a dark theme colour and at the smallest window.
QList<Entry> entriesLooks();

// The me page, profile editor, message centre, feedback, report, membership, about, contact and
// account-deletion pages.
QList<Entry> entriesMe();

}  // namespace halvo::gallery
