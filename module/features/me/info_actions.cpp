#include "features/me/info_actions.h"

#include "core/constants/service_addresses.h"
#include "core/utf8.h"

namespace halvo::me {

namespace {
QString site(const char* path) { return QString::fromLatin1(site::siteAddress) + QString::fromLatin1(path); }
}  // namespace

QString AboutActions::addressOf(const QString& action) {
  if (action == QLatin1String("privacy")) return site("/privacy");
  if (action == QLatin1String("terms")) return site("/terms");
  if (action == QLatin1String("official")) return site("");
  return QString();
}

void AboutActions::onRowTap(const AccountHooks& hooks, const QString& action) {
  if (action == QLatin1String("delete")) {
    hooks.openRoute(QString::fromLatin1(kDeleteRoute));
    return;
  }
  const QString address = addressOf(action);
  if (!address.isEmpty()) openLink(hooks, address);
}

void AboutActions::openLink(const AccountHooks& hooks, const QString& address) {
  switch (me::openLink(hooks, address)) {
    case LinkResult::Opened:
      break;
    case LinkResult::Failed:
      hooks.say(u("打开失败，请检查网络或浏览器"));
      break;
    case LinkResult::Declined:
    case LinkResult::Refused:
      hooks.say(u("打开失败，请稍后重试"));
      break;
  }
}

void ContactActions::open(const AccountHooks& hooks, const QString& address) {
  const LinkResult r = me::openLink(hooks, address);
  if (r == LinkResult::Failed || r == LinkResult::Refused) hooks.say(u("打开失败，请稍后重试"));
}

void ContactActions::copy(const AccountHooks& hooks, const QString& address, const QString& label) {
  if (hooks.copy && hooks.copy(address)) hooks.say(label + u("已复制"));
}

AccountDeleteState::AccountDeleteState(AccountHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

QString AccountDeleteState::buttonLabel() const { return copied ? u("已复制邮箱") : u("复制客服邮箱"); }

void AccountDeleteState::copyEmail() {
  const QString mailbox = QString::fromLatin1(site::supportMailbox);
  if (!hooks_.copy || !hooks_.copy(mailbox)) {
    hooks_.say(u("复制失败，请手动记录：") + mailbox);
    return;
  }
  copied = true;
  emit changed();
  hooks_.say(u("邮箱已复制，请在邮件客户端粘贴发送"));
}

}  // namespace halvo::me
