// The membership page's state: whether the paid membership is open and, while it is not, an
// order for the fee that the service's staff check by hand.
#pragma once

#include <QObject>

#include "design/paper_field.h"
#include "widgets/account_hooks.h"

namespace halvo::member {

using me::AccountHooks;

struct PaymentType {
  QString value;
  QString label;
};

class MembershipState : public QObject {
  Q_OBJECT
public:
  explicit MembershipState(AccountHooks hooks, QObject* parent = nullptr);

  bool loading = true;
  bool paid = false;
  bool busy = false;
  design::TextController amountInput{QStringLiteral("1")};
  QString paymentType = QStringLiteral("member_fee");

  static const QList<PaymentType>& paymentTypes();
  static QString labelOf(const QString& type);
  // Paid: "data" is a map whose "is_paid" or "paid" is true, or whose "status" is "paid".
  static bool paidOf(const QJsonObject& reply);
  // An amount worth an order: a positive decimal number with at most two decimals.
  static bool validAmount(const QString& trimmed);
  static QString confirmText(const QString& type, const QString& amount);

  void choose(const QString& type);
  Task<> load();
  Task<> pay();

signals:
  void changed();

private:
  AccountHooks hooks_;
};

}  // namespace halvo::member
