// What the account forms' states share: the page they belong to (services are found above it;
// the state is the page's child, so "still shown" is "the state still exists"), inputs whose
// every change clears the error line, the busy flag of the running request and the error line.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace halvo::design {
class TextController;
}

namespace halvo::account {

class AccountFormState : public QObject {
  Q_OBJECT
public:
  bool busy() const { return busy_; }
  QString error() const { return error_; }
  // Shows a failure in the error line.
  void fail(const QString& text);

signals:
  void changed();

protected:
  explicit AccountFormState(QWidget* page);
  QWidget* page() const;
  // A new input of the form, empty; typing in it clears the error.
  design::TextController* input();
  // A request starts: the error goes and the form is busy.
  void begin();
  // The request ended: `failure` (if any) goes into the error line and the form is idle again.
  void end(std::exception_ptr failure);

  bool busy_ = false;
  QString error_;

private:
  void clearError();
};

}  // namespace halvo::account
