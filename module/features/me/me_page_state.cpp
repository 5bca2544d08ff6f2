#include "features/me/me_page_state.h"

#include <QPointer>

#include "core/constants/app_version.h"
#include "core/constants/service_addresses.h"
#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "services/auth_service.h"
#include "services/screen_diary_inbox.h"

namespace halvo::me {

MePageState::MePageState(AccountHooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

const QList<QuickTile>& MePageState::quickTiles() {
  static const QList<QuickTile> tiles{
      {u("手记"), u("/pages/diary/diary"), u("diary"), QColor(0x45, 0xB5, 0xA3)},
      {u("记账"), u("/pkgFeature/pages/ledger/ledger-home"), u("ledger"), QColor(0xC4, 0x6B, 0x84)},
      {u("待办"), u("/pages/todo/todo"), u("todo"), QColor(0x8B, 0x7B, 0xC4)},
      {u("成长"), u("/pages/growth/growth"), u("growth"), QColor(0xC9, 0xA0, 0x63)},
  };
  return tiles;
}

const QList<MineGroup>& MePageState::groups() {
  const QColor accent;  // invalid: the palette's accent
  static const QList<MineGroup> list{
      {u("记录与工具"),
       QColor(0x7C, 0x93, 0xA8),
       {{u("截屏记日记"),
         u("截图或选图，自动认成手记"),
         u("/pkgFeature/pages/screen-diary/screen-diary"),
         {},
         u("screen"),
         QColor(0x45, 0xB5, 0xA3)},
        {u("外观"),
         u("主题色 / 深色模式"),
         u("/pages/appearance/appearance"),
         {},
         u("theme"),
         QColor(0x7C, 0x93, 0xA8)},
        {u("消息中心"), {}, u("/pages/message-center/message-center"), {}, u("notify"), accent}}},
      {u("账号"),
       accent,
       {{u("个人资料"), u("头像、昵称与个人信息"), u("/pkgMember/pages/m4/m4"), {}, u("profile"), accent},
        {u("修改密码"),
         {},
         u("/pkgAccount/pages/change-pwd/change-pwd"),
         {},
         u("lock"),
         QColor(0x7C, 0x93, 0xA8)},
        {u("账号注销"),
         u("注销后数据不可恢复"),
         u("/pages/account-delete/account-delete"),
         {},
         u("seal"),
         QColor(0xC4, 0x6B, 0x84)}}},
      {u("帮助与共创"),
       QColor(0xC4, 0x6B, 0x84),
       {{u("意见反馈"),
         u("写给我们，改得更快"),
         u("/pkgMember/pages/m2/m2"),
         {},
         u("feedback"),
         QColor(0xC4, 0x6B, 0x84)},
        {u("报告问题"),
         u("遇到异常或不当内容"),
         u("/pkgMember/pages/m3/m3"),
         {},
         u("report"),
         QColor(0xE0, 0x5D, 0x4A)},
        {u("联系我们"),
         {},
         u("/pkgMember/pages/m5/m5"),
         QString::fromLatin1(site::supportMailbox),
         u("contact"),
         accent},
        {u("社群动态"),
         u("官方公告，只读"),
         u("/pkgFeature/pages/community/community"),
         {},
         u("message"),
         QColor(0x8B, 0x7B, 0xC4)},
        {u("港湾"),
         u("有些话可以只放在这儿"),
         u("/pkgFeature/pages/f1/f1"),
         {},
         u("harbor"),
         QColor(0xB8, 0x9A, 0x7C)}}},
  };
  return list;
}

const QList<QPair<QString, QString>>& MePageState::modes() {
  static const QList<QPair<QString, QString>> list{
      {u("each"), u("每条确认")}, {u("batch"), u("攒五条")}, {u("auto"), u("直接存")}};
  return list;
}

QString MePageState::subLine(const QString& flowerName, const QString& animalLabel) {
  QStringList parts;
  if (!flowerName.isEmpty()) parts << flowerName;
  if (!animalLabel.isEmpty()) parts << animalLabel;
  return parts.isEmpty() ? u("不问，也有答案。") : parts.join(u(" · "));
}

QString MePageState::modeHint(const QString& mode) {
  if (mode == QLatin1String("batch")) return u("先攒着，满 5 张再提醒");
  if (mode == QLatin1String("auto")) return u("识别完直接存，不打扰");
  return u("每张都弹确认，改完再存");
}

QString MePageState::displayName() const { return nickname.isEmpty() ? u("沐如") : nickname; }

QString MePageState::avatarUrl() const {
  AuthService* auth = hooks_.auth ? hooks_.auth() : nullptr;
  return auth ? auth->avatarUrl() : QString();
}

QString MePageState::avatarEmoji() const {
  AuthService* auth = hooks_.auth ? hooks_.auth() : nullptr;
  if (auth && auth->user() && !auth->user()->avatarEmoji.isEmpty()) return auth->user()->avatarEmoji;
  return u("🧽");
}

QString MePageState::footer() const {
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  return u("沐如 ID ") + id + u(" · 禾沃空间 v") + appVersionNumber();
}

void MePageState::copyProfile(bool keepWhenMissing) {
  AuthService* auth = hooks_.auth ? hooks_.auth() : nullptr;
  const bool have = auth && auth->user();
  if (have) {
    nickname = auth->user()->nickname;
    email = auth->user()->email;
    flowerName = auth->user()->flowerName;
  } else if (!keepWhenMissing) {
    nickname.clear();
    email.clear();
    flowerName.clear();
  }
  animalLabel = auth ? auth->animalLabel() : QString();
}

Task<> MePageState::fill() {
  const AccountHooks h = hooks_;
  copyProfile(false);
  if (StorageService* store = h.storage ? h.storage() : nullptr) {
    ballEnabled = store->getBool(QString::fromLatin1(kBallKey), true);
    mode = store->getString(QString::fromLatin1(kModeKey), u("each"));
  } else {
    ballEnabled = true;
  }
  emit changed();
  QPointer<AuthService> auth = h.auth ? h.auth() : nullptr;
  if (!auth) co_return;
  QPointer<MePageState> self(this);
  co_await auth->fetchUserInfo();
  if (!self || !auth) co_return;
  copyProfile(true);
  emit changed();
  if (!following_) {
    following_ = true;
    connect(auth, &AuthService::changed, this, &MePageState::followSession);
  }
}

void MePageState::followSession() {
  copyProfile(true);
  emit changed();
}

void MePageState::setMode(const QString& key) {
  mode = key;
  emit changed();
  if (StorageService* store = hooks_.storage ? hooks_.storage() : nullptr)
    store->setString(QString::fromLatin1(kModeKey), key);
  if (ScreenDiaryInbox* inbox = hooks_.inbox ? hooks_.inbox() : nullptr) inbox->setMode(key);
}

void MePageState::toggleBall(bool) {
  hooks_.say(u("当前平台还不支持闪控球"));
  // The switch springs back to what it showed.
  emit changed();
}

void MePageState::setHelpOpen(bool open) {
  if (helpOpen == open) return;
  helpOpen = open;
  emit changed();
}

Task<> MePageState::confirmLogout() {
  const AccountHooks h = hooks_;
  QPointer<MePageState> self(this);
  if (!h.confirm) co_return;
  const QString title = u("退出登录");
  const QString message = u("确定要退出当前账号吗？");
  const QString okText = u("确定");
  Task<bool> asked = h.confirm(title, message, okText);
  const bool yes = co_await std::move(asked);
  if (!yes || !self) co_return;
  AuthService* auth = h.auth ? h.auth() : nullptr;
  if (auth) co_await auth->logout();
  if (!self) co_return;
  h.say(u("已退出登录"));
  if (h.openAlone) h.openAlone(QString::fromLatin1(kWelcomeRoute));
}

void MePageState::open(const QString& route) {
  if (hooks_.open) hooks_.openRoute(route);
}

}  // namespace halvo::me
