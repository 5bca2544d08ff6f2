// The three fixed pages about the service: who runs it (about), how to reach it (contact) and
// how to have the account deleted.
#pragma once

#include "features/me/info_actions.h"
#include "widgets/reflection_common.h"

namespace halvo::me {

class AboutPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit AboutPage(QWidget* parent = nullptr);
  AboutPage(AccountHooks hooks, QWidget* parent = nullptr);
  void refresh() override;

protected:
  void firstShown() override {}

private:
  AccountHooks hooks_;
};

class ContactPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit ContactPage(QWidget* parent = nullptr);
  ContactPage(AccountHooks hooks, QWidget* parent = nullptr);
  void refresh() override;

protected:
  void firstShown() override {}

private:
  AccountHooks hooks_;
};

class AccountDeletePage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit AccountDeletePage(QWidget* parent = nullptr);
  AccountDeletePage(AccountHooks hooks, QWidget* parent = nullptr);
  AccountDeleteState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override {}

private:
  AccountDeleteState* state_;
};

}  // namespace halvo::me
