#include "features/member/membership_state.h"

#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include "core/network/api.h"
#include "core/utf8.h"

namespace halvo::member {

MembershipState::MembershipState(AccountHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

const QList<PaymentType>& MembershipState::paymentTypes() {
  static const QList<PaymentType> list{{u("member_fee"), u("会员年费")}, {u("member"), u("会员费")}};
  return list;
}

QString MembershipState::labelOf(const QString& type) {
  for (const PaymentType& t : paymentTypes())
    if (t.value == type) return t.label;
  return type;
}

bool MembershipState::paidOf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  if (!data.isObject()) return false;
  const QJsonObject d = data.toObject();
  return d.value(QStringLiteral("is_paid")) == QJsonValue(true) ||
         d.value(QStringLiteral("paid")) == QJsonValue(true) ||
         d.value(QStringLiteral("status")) == QJsonValue(u("paid"));
}

bool MembershipState::validAmount(const QString& trimmed) {
  static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]{0,8})(\\.[0-9]{1,2})?$"));
  if (!form.match(trimmed).hasMatch()) return false;
  return trimmed.toDouble() > 0;
}

QString MembershipState::confirmText(const QString& type, const QString& amount) {
  return u("缴费类型：") + labelOf(type) + u("\n金额：") + amount + u(" 元\n\n") +
         u("App 端暂不支持微信支付，确认后将创建订单，请按页面提示完成转账，工作人员核验后开通会员。");
}

void MembershipState::choose(const QString& type) {
  paymentType = type;
  emit changed();
}

Task<> MembershipState::load() {
  const AccountHooks h = hooks_;
  Api* api = h.api ? h.api() : nullptr;
  QPointer<MembershipState> self(this);
  const QString moruId = h.moruId ? h.moruId() : QString();
  if (api) {
    try {
      const QJsonObject reply = co_await api->getPaymentStatus(moruId);
      if (self) paid = paidOf(reply);
    } catch (const std::exception&) {
    }
  }
  if (!self) co_return;
  loading = false;
  emit changed();
}

Task<> MembershipState::pay() {
  const AccountHooks h = hooks_;
  if (busy) co_return;
  const QString amount = amountInput.text().trimmed();
  if (!validAmount(amount)) {
    h.say(u("请填写正确的金额：大于 0，最多两位小数"));
    co_return;
  }
  const QString type = paymentType;
  QPointer<MembershipState> self(this);
  if (!h.confirm) co_return;
  const QString title = u("确认缴费信息");
  const QString message = confirmText(type, amount);
  const QString okText = u("创建订单");
  Task<bool> asked = h.confirm(title, message, okText);
  const bool yes = co_await std::move(asked);
  if (!yes || !self || busy) co_return;
  Api* api = h.api ? h.api() : nullptr;
  if (!api) co_return;
  busy = true;
  emit changed();
  const QString moruId = h.moruId ? h.moruId() : QString();
  bool ok = false;
  try {
    co_await api->createPaymentOrder(moruId, type, amount);
    co_await api->confirmPaymentManual(moruId, type, amount);
    ok = true;
  } catch (const std::exception& e) {
    h.say(me::failureText(e));
  }
  if (ok) {
    if (h.success) h.success(u("订单已提交，请等待工作人员核验开通"));
    if (self) load();
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

}  // namespace halvo::member
