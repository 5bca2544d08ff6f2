// The column at the left edge of the full window: the product mark, the quick-jump field, the
// hero card back to the letters home, the user's shortcuts (edited, reordered by a long-press
// drag and extended from the add sheet), the fixed navigation group, the awareness switch, the
// account card and the version chip. Expanded (196 wide, with labels) or collapsed (60 wide,
// icons with tooltips).
//
// It keeps no state of its own: the shell hands it a model on every rebuild, and the edit mode
// and the handlers live in the shell.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "desktop/shell/desktop_full_shell_state.h"

class QLayout;

namespace halvo {
class AuthService;
class Clock;
class DesktopController;
class DesktopSettings;
class DesktopUpdateService;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::desktop {

class DrawnMarks;

struct SideNavModel {
  Palette palette;
  QList<NavGroup> groups;
  QList<NavEntry> pinned;
  int homeIndex = -1;
  std::optional<NavEntry> fixedEntry;
  int selected = 0;
  bool expanded = true;
  bool editing = false;
  QList<NavEntry> addable;
  std::function<void(int index)> onSelect;
  std::function<void()> onQuickSwitcher;
  std::function<void()> onToggleEditing;
  std::function<void(const QString& id)> onRemoveShortcut;
  std::function<void(const QString& id)> onAddShortcut;
  std::function<void(int from, int to)> onReorderShortcut;
};

struct SideNavServices {
  AuthService* auth = nullptr;
  DesktopSettings* settings = nullptr;
  DesktopController* controller = nullptr;
  DesktopUpdateService* update = nullptr;
};

class SideNav : public QWidget {
  Q_OBJECT

public:
  static constexpr int kLongPressMs = 500;
  static constexpr const char* kFallbackName = "沃青春";
  // How long the pointer rests before each kind of tooltip shows, in ms.
  static constexpr int kRowTipWaitMs = 500;     // an expanded row: its subtitle
  static constexpr int kIconTipWaitMs = 350;    // a collapsed row: its title
  static constexpr int kLogoutTipWaitMs = 400;  // the sign-out button
  static constexpr int kBrandTipWaitMs = 320;   // the 江湖笺匣 card or tile

  static int widthFor(bool expanded) { return DesktopFullShellState::sideWidthFor(expanded); }
  // The name line of the account card and its id line.
  static QString nameLine(const AuthService* auth);
  static QString idLine(const AuthService* auth);
  static QString versionText();  // "v" + the program's version

  SideNav(SideNavServices services, Clock* clock, QWidget* parent = nullptr);
  ~SideNav() override;

  // Builds the column, or only moves the highlight when nothing else changed. With build false
  // and no column yet, the model is only kept: the column is built by the first call that
  // builds (the shell waits for its final width).
  void setModel(SideNavModel model, bool build = true);
  bool built() const { return content_ != nullptr; }
  const SideNavModel& model() const { return model_; }

  // The add sheet (nothing when nothing can be added); completes when it has closed.
  Task<> showAddMenu();

  // Rows and blocks by what they show, for tests and the coach marks.
  QWidget* rowFor(const QString& id) const;
  QWidget* addRowWidget() const;
  // The catalogue indices of the rows drawn as selected (a module may have two rows: its
  // shortcut and the fixed row).
  QList<int> highlightedIndices() const;
  QWidget* heroCard() const { return hero_; }
  QWidget* quickJump() const { return quickJump_; }
  QWidget* editToggle() const { return editToggle_; }
  QWidget* awarenessSwitch() const { return awareness_; }
  QWidget* accountCard() const { return account_; }
  QWidget* avatar() const { return avatar_; }
  QWidget* logoutButton() const { return logout_; }
  QWidget* versionChip() const { return version_; }
  QWidget* productRow() const { return product_; }
  bool dragging() const { return drag_ != nullptr; }
  // How many times the whole column has been built (a user change only redraws its card).
  int builds() const { return builds_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  struct Drag;
  void rebuild();
  // Puts the list into a scroll area once the column is too short for its rows.
  void fitList();
  // The signed-in user changed: the account card takes the new name, id and picture in place;
  // only signing in or out (the logout button comes or goes) builds the column again.
  void onUserChanged();
  void setAvatarPicture();
  QWidget* buildRow(const NavEntry& entry, bool isAddRow, bool locked, bool removable);
  QLayout* buildShortcuts(DrawnMarks* list);
  QLayout* buildAwareness();
  QLayout* buildAccount();
  QLayout* buildVersion();
  void beginDrag(int from, QWidget* row);
  void moveDrag(const QPoint& globalPos);
  void endDrag(const QPoint& globalPos);
  int dropPosition(const QPoint& globalPos) const;
  static Task<> runLogout(QPointer<SideNav> self);
  static Task<> runVersionCheck(QPointer<SideNav> self);

  SideNavServices services_;
  Clock* clock_;
  SideNavModel model_;
  QWidget* content_ = nullptr;
  // The column inside the glass (it paints the resting shadows of the surfaces in it).
  QWidget* column_ = nullptr;
  QWidget* product_ = nullptr;
  QWidget* quickJump_ = nullptr;
  QWidget* hero_ = nullptr;
  QWidget* editToggle_ = nullptr;
  QWidget* awareness_ = nullptr;
  QWidget* account_ = nullptr;
  QWidget* avatar_ = nullptr;
  QWidget* avatarPicture_ = nullptr;
  QString accountName_;
  QString accountId_;
  QString avatarUrl_;
  QString avatarEmoji_;
  int builds_ = 0;
  QWidget* logout_ = nullptr;
  QWidget* version_ = nullptr;
  QWidget* pinnedList_ = nullptr;
  QWidget* list_ = nullptr;    // the shortcuts and the nav groups
  QWidget* scroll_ = nullptr;  // the scroll area around the list, once it needs one
  QList<QWidget*> pinnedRows_;
  QList<QWidget*> rowViews_;  // every row view of the column, to move the highlight
  QWidget* addRow_ = nullptr;
  std::unique_ptr<PeriodicTimer> longPress_;
  std::unique_ptr<Drag> drag_;
};

// The gradient card at the top of the side navigation that leads back to the letters home.
class TipcaseHero : public QWidget {
  Q_OBJECT
public:
  TipcaseHero(bool expanded, const QColor& theme, const QColor& secondary, std::function<void()> onTap,
              QWidget* parent = nullptr);
  // The card that casts the shadow and lifts under the pointer.
  QWidget* surface() const { return surface_; }

private:
  QWidget* surface_ = nullptr;
};

}  // namespace halvo::desktop
