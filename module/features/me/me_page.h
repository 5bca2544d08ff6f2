// "我的": the profile card, shortcuts to the records, the floating-ball and screen-diary
// switches, the account, help and community rows, all features, sign-out and the footer. One
// page for the mobile shell's fourth tab and the full window's "me" module.
#pragma once

#include "features/me/me_page_state.h"
#include "widgets/reflection_common.h"

namespace halvo::me {

class MePage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit MePage(QWidget* parent = nullptr);
  // For tests and the gallery: a page on hooks of their own.
  MePage(AccountHooks hooks, QWidget* parent = nullptr);
  MePageState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* identityCard();
  QWidget* sectionLabel(const QString& label, const QColor& colour);
  QWidget* quickTile(const QuickTile& tile);
  QWidget* navRow(const MineRow& row);
  QWidget* ballRow();
  QWidget* group(const MineGroup& group, bool withBall);
  QWidget* featureCard();
  QWidget* signOutButton();
  QWidget* ballHelpOverlay();

  MePageState* state_;
};

}  // namespace halvo::me
