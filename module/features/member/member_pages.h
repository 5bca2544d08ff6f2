// The feedback, report and membership pages of the member area.
#pragma once

#include <QColor>
#include <QPointer>

#include "features/member/feedback_state.h"
#include "features/member/membership_state.h"
#include "widgets/reflection_common.h"

namespace halvo::design {
class GlowButton;
class SegSwitch;
}  // namespace halvo::design

namespace halvo::member {

// "意见反馈": two channels, the message and a contact, and the earlier feedback.
class FeedbackPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit FeedbackPage(QWidget* parent = nullptr);
  FeedbackPage(AccountHooks hooks, QWidget* parent = nullptr);
  FeedbackState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* channelCard(const Channel& channel);
  QWidget* historyRow(const FeedbackItem& item);
  FeedbackState* state_;
  QPointer<reflection::KeyedSlot> channels_;
  QPointer<reflection::KeyedSlot> history_;
  QPointer<design::GlowButton> send_;
  QColor builtAccent_;
};

// "举报与投诉": the kind of report, a description, optional evidence and contact.
class ReportPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit ReportPage(QWidget* parent = nullptr);
  ReportPage(AccountHooks hooks, QWidget* parent = nullptr);
  ReportState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override {}

private:
  AccountHooks hooks_;
  ReportState* state_;
  QPointer<reflection::KeyedSlot> types_;
  QPointer<design::GlowButton> submit_;
  QColor builtAccent_;
};

// "会员中心": the membership state and, while it is not open, an order for the fee.
class MembershipPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit MembershipPage(QWidget* parent = nullptr);
  MembershipPage(AccountHooks hooks, QWidget* parent = nullptr);
  MembershipState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  int paymentIndex() const;
  QWidget* payButton();

  MembershipState* state_;
  QString builtKey_;
  QPointer<design::SegSwitch> payment_;
  QPointer<reflection::KeyedSlot> paySlot_;
};

}  // namespace halvo::member
