// The first page a signed-out user sees in the mobile entry: the service in one card, with
// registration, sign-in and a way back to the root.
#pragma once

#include <QImage>
#include <QWidget>

#include "features/account/account_views.h"

namespace halvo::design {
class AuraBackground;
class GlowButton;
class LoopController;
}  // namespace halvo::design

namespace halvo::account {

// The breathing mark: a gold glow behind the app icon, redrawn on every tick of the breath.
class WelcomeBrandMark : public QWidget {
  Q_OBJECT
public:
  static constexpr int kBox = 128;
  static constexpr int kIcon = 96;
  static constexpr int kBreathMs = 2600;
  // Room around the 128-pixel box for the icon's shadow and the glow at its largest.
  static constexpr int kSide = 24;
  static constexpr int kTop = 6;
  static constexpr int kBottom = 16;

  explicit WelcomeBrandMark(QWidget* parent = nullptr);

  // The glow at breath v (0..1): its opacity and its scale about the centre.
  static double glowOpacity(double v) { return 0.5 + 0.45 * v; }
  static double glowScale(double v) { return 0.94 + 0.14 * v; }

  double breath() const { return breath_; }
  void setBreath(double v);
  design::LoopController* controller() const { return breathing_; }
  bool hasIcon() const { return !icon_.isNull(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  double breath_ = 0;
  design::LoopController* breathing_ = nullptr;
  QImage icon_;
};

class WelcomePage : public AccountPage {
  Q_OBJECT
public:
  explicit WelcomePage(QWidget* parent = nullptr);

  WelcomeBrandMark* brandMark() const { return brandMark_; }
  design::GlowButton* startButton() const { return startButton_; }
  SunkenButton* loginButton() const { return loginButton_; }
  TextLink* browseLink() const { return browseLink_; }

protected:
  design::PaperScaffold* build() override;

private:
  WelcomeBrandMark* brandMark_ = nullptr;
  design::GlowButton* startButton_ = nullptr;
  SunkenButton* loginButton_ = nullptr;
  TextLink* browseLink_ = nullptr;
};

}  // namespace halvo::account
