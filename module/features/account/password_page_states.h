// The states of the three password forms: the forgot page (mail a reset code, then step 2), the
// reset page (code and new password) and the change page (current and new password of the
// signed-in user).
#pragma once

#include <QObject>
#include <QString>

#include "core/async/task.h"

class QWidget;

namespace halvo {
class Clock;
}
namespace halvo::design {
class TextController;
}

namespace halvo::account {

class CodeCountdown;

// What the three forms share: the error line that any typing clears, and the page they belong to.
class PasswordFormState : public QObject {
  Q_OBJECT
public:
  QString error() const { return error_; }
  // Only sets the error text.
  void fail(const QString& text);

signals:
  void changed();

protected:
  explicit PasswordFormState(QWidget* page);
  QWidget* page() const;
  design::TextController* input();
  void clearError();

  QString error_;
};

class ForgotPasswordPageState : public PasswordFormState {
  Q_OBJECT
public:
  ForgotPasswordPageState(QWidget* page, Clock* clock);

  design::TextController* email() const { return email_; }
  bool sending() const { return sending_; }
  int countdown() const;
  CodeCountdown* cooldown() const { return countdown_; }
  QString barLabel() const;

  Task<> sendCode();
  // Step 2 with the trimmed address, whether or not a code was asked for.
  void next();

private:
  design::TextController* email_;
  bool sending_ = false;
  CodeCountdown* countdown_;
};

class ResetPasswordPageState : public PasswordFormState {
  Q_OBJECT
public:
  ResetPasswordPageState(QWidget* page, QString email);

  QString emailAddress() const { return emailAddress_; }
  design::TextController* code() const { return code_; }
  design::TextController* password() const { return password_; }
  design::TextController* repeat() const { return repeat_; }
  bool busy() const { return busy_; }

  Task<> submit();

private:
  QString emailAddress_;
  design::TextController* code_;
  design::TextController* password_;
  design::TextController* repeat_;
  bool busy_ = false;
};

class ChangePasswordPageState : public PasswordFormState {
  Q_OBJECT
public:
  explicit ChangePasswordPageState(QWidget* page);

  design::TextController* current() const { return current_; }
  design::TextController* password() const { return password_; }
  design::TextController* repeat() const { return repeat_; }
  bool busy() const { return busy_; }

  // After the service took the new password the session ends here, as the page tells the user,
  // and the way leads back to sign-in.
  Task<> submit();

private:
  design::TextController* current_;
  design::TextController* password_;
  design::TextController* repeat_;
  bool busy_ = false;
};

}  // namespace halvo::account
