#include "features/account/account_form_state.h"

#include <QWidget>

#include "design/paper_field.h"
#include "features/account/account_rules.h"

namespace halvo::account {

AccountFormState::AccountFormState(QWidget* page) : QObject(page) {}

QWidget* AccountFormState::page() const { return qobject_cast<QWidget*>(parent()); }

design::TextController* AccountFormState::input() {
  auto* text = new design::TextController(QString(), this);
  connect(text, &design::TextController::textChanged, this, &AccountFormState::clearError);
  return text;
}

void AccountFormState::clearError() {
  if (error_.isEmpty()) return;
  error_.clear();
  emit changed();
}

void AccountFormState::fail(const QString& text) {
  error_ = text;
  emit changed();
}

void AccountFormState::begin() {
  error_.clear();
  busy_ = true;
  emit changed();
}

void AccountFormState::end(std::exception_ptr failure) {
  if (failure) error_ = failureText(failure);
  busy_ = false;
  emit changed();
}

}  // namespace halvo::account
