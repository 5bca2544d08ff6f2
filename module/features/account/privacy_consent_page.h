// "在你开始之前": what the service collects and why, the policy links, and agree-and-continue or
// leave the application. The mobile entry's first route until consent is given.
#pragma once

#include "features/account/account_views.h"

namespace halvo::design {
class GlowButton;
}

namespace halvo::account {

class PrivacyConsentPageState;

class PrivacyConsentPage : public AccountPage {
  Q_OBJECT
public:
  struct Section {
    QString title;
    QString body;
  };
  static const QList<Section>& sections();

  explicit PrivacyConsentPage(QWidget* parent = nullptr);

  PrivacyConsentPageState* state() const { return state_; }
  design::GlowButton* agreeButton() const { return agree_; }
  SunkenButton* rejectButton() const { return reject_; }
  QWidget* privacyLink() const { return privacy_; }
  QWidget* termsLink() const { return terms_; }

protected:
  design::PaperScaffold* build() override;
  void sync() override;

private:
  PrivacyConsentPageState* state_;
  design::GlowButton* agree_ = nullptr;
  SunkenButton* reject_ = nullptr;
  QWidget* privacy_ = nullptr;
  QWidget* terms_ = nullptr;
};

}  // namespace halvo::account
