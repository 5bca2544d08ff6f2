// The sign-in gate of the desktop program: account and password, registration with an e-mail
// code, and QR sign-in. It only calls the session service; a successful call makes the session
// notify and the root then shows the shell.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/async/task.h"

class QAbstractButton;

namespace halvo {
class AuthService;
class Clock;
class PeriodicTimer;
namespace design {
class PaperField;
class TextController;
}  // namespace design
}  // namespace halvo

namespace halvo::desktop {

class GateButton;
class GateIcon;
class GateTab;
class WechatLoginDialog;

class DesktopAuthGate : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kLastAccountKey = "desktop_last_account";
  static constexpr int kCardWidth = 380;
  static constexpr int kCodeCooldownSeconds = 60;

  // Services come from the view tree (AuthService); `clock` drives the code countdown and the
  // QR polling (the system clock when none is given).
  explicit DesktopAuthGate(QWidget* parent = nullptr, Clock* clock = nullptr);
  ~DesktopAuthGate() override;

  int tab() const { return tab_; }
  void selectTab(int tab);
  bool busy() const { return busy_; }
  bool obscure() const { return obscure_; }
  int countdown() const { return countdown_; }

  design::PaperField* accountField() const { return accountField_; }
  design::PaperField* passwordField() const { return passwordField_; }
  design::PaperField* nicknameField() const { return nicknameField_; }
  design::PaperField* codeField() const { return codeField_; }
  QAbstractButton* signInTab() const;
  QAbstractButton* registerTab() const;
  GateButton* mainButton() const { return main_; }
  GateButton* wechatButton() const { return wechat_; }
  GateButton* codeButton() const { return codeButton_; }
  GateButton* eyeButton() const { return eye_; }
  WechatLoginDialog* wechatDialog() const { return dialog_; }

  void signIn();
  void registerAccount();
  void requestCode();
  void openWechat();

protected:
  void showEvent(QShowEvent* event) override;

private:
  AuthService* auth() const;
  void setBusy(bool busy);
  void setObscure(bool obscure);
  void refresh();
  void startCountdown();
  static Task<> runSignIn(QPointer<DesktopAuthGate> self, QString account, QString password);
  static Task<> runRegister(QPointer<DesktopAuthGate> self, QString email, QString password, QString nickname,
                            QString code);
  static Task<> runRequestCode(QPointer<DesktopAuthGate> self, QString email);

  Clock* clock_;
  int tab_ = 0;
  bool busy_ = false;
  bool obscure_ = true;
  int countdown_ = 0;
  bool prefilled_ = false;
  std::unique_ptr<PeriodicTimer> countdownTimer_;

  design::TextController* account_;
  design::TextController* password_;
  design::TextController* nickname_;
  design::TextController* code_;
  GateTab* tabs_[2];
  design::PaperField* accountField_;
  design::PaperField* passwordField_;
  design::PaperField* nicknameField_;
  design::PaperField* codeField_;
  GateButton* codeButton_;
  GateButton* eye_;
  GateIcon* eyeIcon_;
  GateButton* main_;
  GateButton* wechat_;
  QWidget* registerBox_;
  QWidget* footer_;
  QPointer<WechatLoginDialog> dialog_;
};

}  // namespace halvo::desktop
