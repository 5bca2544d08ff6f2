// The account on the real program against the stand-in, the way a desktop user goes: a new
// account registered on the sign-in gate with the code the stand-in mailed; signed out from the
// side navigation and signed in again on the gate; the nickname changed on the "me" module's
// profile page; a picture from the computer made the avatar through the side navigation's
// avatar picker and the file dialog; the password changed on the "me" module's password page,
// which ends the session; the old password refused on the gate and the new one let in.
// A second run takes the app module's mobile branch through its own welcome, registration,
// profile and sign-in pages. What the root shows is read from the start-up trace (desktop) or
// the stored user number (mobile), what was sent from the stand-in's request log, and what was
// kept from the stand-in's own data.
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class AccountEndToEnd : public DeskEndToEnd {
protected:
  // A user who agreed to the privacy terms and saw the first-run steps, signed in to nobody
  // (no user number).
  void seedSignedOut() { seedSignedIn(QJsonObject{{QStringLiteral("moru_id"), QString()}}); }

  bool signedIn(qsizetype from = 0) const {
    return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true"), from);
  }
  bool signedOut(qsizetype from = 0) const {
    return lastTraceStarts(QStringLiteral("agreed=true loggedIn=false"), from);
  }

  // The root went back to the gate after `mark` (a length of the crash log) and the program forgot
  // the user number; the gate is kept as `shotName`.
  void backOnGate(const Shown& w, qsizetype mark, const char* shotName) {
    ASSERT_TRUE(waitUntil([&] { return signedOut(mark); }, 15000))
        << traces(mark).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(storedUserNumber().isEmpty());
    pause(500);
    keep(shot(w.rect), shotName);
  }

  // Clicks at `at` and waits until the page it opens has asked the service for the profile.
  void openProfileReader(QPoint at, const char* what) {
    const int loads = requestsTo(QStringLiteral("/get_user_info"));
    click(at);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/get_user_info")) > loads; }, 10000))
        << what << " did not load";
  }

  // The gate's filled main button, waited for.
  QPoint gateButton(const Shown& w) {
    std::optional<QPoint> button;
    EXPECT_TRUE(waitUntil([&] { return (button = mainButton(shot(w.rect))).has_value(); }, 10000))
        << "no gate";
    return button.value_or(QPoint());
  }

  // Replaces what a field holds with `text`: a click into it, select all, the text.
  static void fill(QPoint at, const QString& text) {
    click(at);
    keyWith(XK_a, {XK_Control_L});
    keyWith(XK_BackSpace, {});
    typeText(text);
  }

  // On the gate's sign-in tab: the account and the password, then Return.
  void signInAs(const Shown& w, const QString& account, const QString& secret) {
    const QPoint button = gateButton(w);
    std::vector<QPoint> fields;
    ASSERT_TRUE(waitUntil([&] { return (fields = fieldsAbove(shot(w.rect), button)).size() == 2; }, 10000));
    fill(w.rect.topLeft() + fields[1], account);
    fill(w.rect.topLeft() + fields[0], secret);
    keyWith(XK_Return, {});
  }

  // The stand-in's profile of the user number.
  QJsonObject profileOf(const QString& id) {
    return standinPost(QStringLiteral("/get_user_info"), QJsonObject{{QStringLiteral("moru_id"), id}})
        .value(QStringLiteral("data"))
        .toObject();
  }

  // The stand-in's answer to a sign-in with the account and password.
  QJsonObject signInReply(const QString& account, const QString& secret) {
    return standinPost(QStringLiteral("/login"), QJsonObject{{QStringLiteral("account"), account},
                                                             {QStringLiteral("password"), secret}});
  }

  QByteArray fetch(const QString& url) {
    QNetworkAccessManager net;
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(url)));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000));
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
  }

  // Where the full window (1280 × 840) puts the side navigation's account controls.
  static inline const QPoint kSignOut{183, 776};
  static inline const QPoint kAvatar{36, 776};
  static inline const QPoint kAccountCard{90, 776};
  // The "me" page's identity card.
  static inline const QPoint kIdentityCard{700, 186};
  // The profile page's nickname field.
  static inline const QPoint kNicknameField{740, 398};
  // The avatar picker's "从电脑里选一张".
  static inline const QPoint kUploadButton{640, 480};
  // The centre of the avatar on the "me" page's identity card.
  static inline const QPoint kIdentityAvatar{288, 186};
  // "修改密码" on the "me" page after four wheel steps down.
  static inline const QPoint kChangePasswordRow{700, 537};
  // The password page's three fields.
  static inline const QPoint kCurrentPassword{745, 252};
  static inline const QPoint kNewPassword{745, 312};
  static inline const QPoint kRepeatPassword{745, 372};
  // The mobile entry's pages.
  static inline const QPoint kWelcomeStart{639, 498};
  static inline const QPoint kWelcomeSignIn{639, 555};
  static inline const QPoint kRegisterEmail{640, 403};
  static inline const QPoint kRegisterCode{580, 463};
  static inline const QPoint kRegisterCodePill{1185, 463};
  static inline const QPoint kRegisterNickname{640, 523};
  static inline const QPoint kRegisterPassword{640, 583};
  static inline const QPoint kRegisterButton{640, 647};
  static inline const QPoint kMeTab{1103, 800};
  static inline const QPoint kMobileIdentityCard{640, 178};
  static inline const QPoint kThirdPreset{182, 291};
  static inline const QPoint kProfileSave{634, 752};
  static inline const QPoint kMobileSignOut{634, 664};
  // Blank between the last card and "退出登录" at the foot of the "我的" page.
  static inline const QPoint kMobileBlank{900, 622};
  static inline const QPoint kMobileConfirmOk{727, 457};
  static inline const QPoint kLoginAccount{640, 403};
  static inline const QPoint kLoginPassword{640, 463};
  static inline const QPoint kLoginButton{640, 527};
  // "退出" in the sign-out question.
  static inline const QPoint kConfirmOk{727, 462};

  // Whether a dialog's dim barrier lies over the window: a spot that is light when nothing covers
  // it (by default the side navigation's empty middle) goes dark.
  bool dimmed(const Shown& w, QPoint spot = kNavMiddle) const {
    return qGray(shot(w.rect).pixel(spot)) < 215;
  }
  static inline const QPoint kNavMiddle{100, 600};

  // The user number the program keeps in its preferences.
  QString storedUserNumber() const { return storedPreferences().value(QStringLiteral("moru_id")).toString(); }
};

TEST_F(AccountEndToEnd, RegisterSignOutSignInProfileAvatarAndPassword) {
  const QString account = QStringLiteral("reed@halvo.local");
  const QString first = QStringLiteral("firstKey7");
  const QString second = QStringLiteral("secondKey9");

  // The picture the user will pick: a small image in the program's folder.
  QImage image(96, 96, QImage::Format_RGB32);
  image.fill(QColor(0x2E, 0x7D, 0x6B));
  for (int y = 24; y < 72; ++y)
    for (int x = 24; x < 72; ++x) image.setPixel(x, y, qRgb(0xF2, 0xC1, 0x4E));
  ASSERT_TRUE(image.save(home.filePath(QStringLiteral("avatar.png"))));
  QFile pictureFile(home.filePath(QStringLiteral("avatar.png")));
  ASSERT_TRUE(pictureFile.open(QIODevice::ReadOnly));
  const QByteArray picture = pictureFile.readAll();

  seedSignedOut();
  desk = launch();
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(waitUntil([&] { return signedOut(); }, 15000)) << programLogs();
  const QPoint page = w->rect.topLeft();

  // ---- Registration on the gate's "注册" tab: its tab lies above the account field.
  QPoint button = gateButton(*w);
  std::vector<QPoint> fields;
  ASSERT_TRUE(waitUntil([&] { return (fields = fieldsAbove(shot(w->rect), button)).size() == 2; }, 10000));
  keep(shot(w->rect), "e2e_account_1_gate");
  click(page + QPoint(button.x() + 80, fields[1].y() - 65));
  // The register tab: the account, the code, the nickname and the password above its button.
  std::vector<QPoint> lower, upper;
  ASSERT_TRUE(waitUntil(
      [&] {
        const QImage image = shot(w->rect);
        const std::optional<QPoint> b = mainButton(image);
        if (!b) return false;
        button = *b;
        lower = fieldsAbove(image, button);
        if (lower.size() == 2) upper = fieldsAbove(image, QPoint(button.x(), lower[1].y() - 28));
        return lower.size() == 2 && upper.size() == 2;
      },
      10000));
  const QPoint accountField = upper[1], codeField = upper[0], nicknameField = lower[1],
               passwordField = lower[0];
  fill(page + accountField, account);
  // "获取验证码" at the code field's right end: the stand-in mails the code.
  click(page + QPoint(button.x() + 120, codeField.y()));
  QString code;
  ASSERT_TRUE(
      waitUntil([&] { return !(code = mailedCode(account, QStringLiteral("register"))).isEmpty(); }, 10000))
      << "no code was mailed";
  keep(shot(w->rect), "e2e_account_2_code_sent");
  fill(page + codeField, code);
  fill(page + nicknameField, QStringLiteral("Reed"));
  fill(page + passwordField, first);
  keep(shot(w->rect), "e2e_account_3_register");
  click(page + button);
  ASSERT_TRUE(waitUntil([&] { return signedIn(); }, 15000)) << traces().join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(requestsTo(QStringLiteral("/register")), 1);
  const QJsonObject sentRegistration = fieldsSentTo(QStringLiteral("/register"))[0];
  EXPECT_EQ(sentRegistration.value(QStringLiteral("email")).toString(), account);
  EXPECT_EQ(sentRegistration.value(QStringLiteral("nickname")).toString(), QStringLiteral("Reed"));
  const QString id = storedUserNumber();
  ASSERT_FALSE(id.isEmpty());
  EXPECT_NE(id, moruId) << "signed in as the demo account";
  EXPECT_EQ(profileOf(id).value(QStringLiteral("nickname")).toString(), QStringLiteral("Reed"));
  pause(800);
  keep(shot(w->rect), "e2e_account_4_shell");

  // ---- Sign out: the side navigation's sign-out button, then "退出" in its question.
  qsizetype mark = read(crashLog()).size();
  ASSERT_FALSE(dimmed(*w));
  click(page + kSignOut);
  ASSERT_TRUE(waitUntil([&] { return dimmed(*w); }, 10000)) << "no question";
  pause(400);
  keep(shot(w->rect), "e2e_account_5_sign_out");
  click(page + kConfirmOk);
  ASSERT_NO_FATAL_FAILURE(backOnGate(*w, mark, "e2e_account_6_gate_again"));

  // ---- Sign in again with the new account on the gate's sign-in tab.
  mark = read(crashLog()).size();
  signInAs(*w, account, first);
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 15000))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(requestsTo(QStringLiteral("/login")), 1);
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/login"))[0].value(QStringLiteral("account")).toString(), account);
  EXPECT_EQ(storedUserNumber(), id);
  pause(800);
  keep(shot(w->rect), "e2e_account_7_signed_in");

  // ---- The "me" module from the account card, its identity card opens the profile page.
  ASSERT_NO_FATAL_FAILURE(openProfileReader(page + kAccountCard, "the me page"));
  pause(800);
  keep(shot(w->rect), "e2e_account_8_me");
  ASSERT_NO_FATAL_FAILURE(openProfileReader(page + kIdentityCard, "the profile page"));
  pause(1200);
  keep(shot(w->rect), "e2e_account_9_profile");

  // The nickname replaced, the page scrolled down to "保存".
  fill(page + kNicknameField, QStringLiteral("Reed Walker"));
  for (int i = 0; i < 20; ++i) click(page + QPoint(740, 600), 5);
  pause(600);
  keep(shot(w->rect), "e2e_account_10_profile_end");
  const QRect content(page + QPoint(220, 0), QSize(w->rect.width() - 220, 770));
  std::optional<QPoint> save;
  ASSERT_TRUE(waitUntil([&] { return (save = glowButton(shot(content))).has_value(); }, 10000)) << "no 保存";
  click(content.topLeft() + *save);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/update_user_info")) == 1; }, 10000))
      << "the profile was not sent";
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/update_user_info"))[0].value(QStringLiteral("nickname")).toString(),
            QStringLiteral("Reed Walker"));
  EXPECT_EQ(profileOf(id).value(QStringLiteral("nickname")).toString(), QStringLiteral("Reed Walker"));
  pause(1200);
  keep(shot(w->rect), "e2e_account_11_me_renamed");

  // ---- The avatar: the side navigation's avatar opens the picker.
  ASSERT_TRUE(waitUntil([&] { return !dimmed(*w); }, 10000));
  click(page + kAvatar);
  ASSERT_TRUE(waitUntil([&] { return dimmed(*w); }, 10000)) << "no avatar picker";
  pause(400);
  keep(shot(w->rect), "e2e_account_12_picker");
  // "从电脑里选一张": the file dialog, a window of its own.
  click(page + kUploadButton);
  std::optional<Shown> dialog;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const Shown& s : windowsOf(desk->processId()))
          if (s.window != w->window && drawn(shot(s.rect))) dialog = s;
        return dialog.has_value();
      },
      10000))
      << "no file dialog";
  pause(600);
  keep(shot(dialog->rect), "e2e_account_13_file_dialog");
  // The file's name typed into the dialog (it opens in the program's folder, the private home).
  typeText(QStringLiteral("avatar.png"));
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/update_user_info")) == 2; }, 15000))
      << "the avatar was not applied";
  EXPECT_EQ(requestsTo(QStringLiteral("/upload_avatar")), 1);
  const QString avatar = profileOf(id).value(QStringLiteral("avatar")).toString();
  EXPECT_TRUE(avatar.startsWith(baseUrl + QStringLiteral("/files/avatars/"))) << avatar.toStdString();
  EXPECT_EQ(fetch(avatar), picture) << "the service keeps another picture";
  EXPECT_EQ(profileOf(id).value(QStringLiteral("nickname")).toString(), QStringLiteral("Reed Walker"));
  pause(1500);
  keep(shot(w->rect), "e2e_account_14_avatar");
  // The picked picture is what the "me" page and the side navigation show now.
  EXPECT_TRUE(near(shot(w->rect).pixel(kIdentityAvatar), qRgb(0xF2, 0xC1, 0x4E), 24));
  EXPECT_TRUE(near(shot(w->rect).pixel(kAvatar), qRgb(0xF2, 0xC1, 0x4E), 24));

  // ---- The password: "修改密码" further down the "me" page.
  for (int i = 0; i < 4; ++i) click(page + QPoint(740, 500), 5);
  pause(800);
  keep(shot(w->rect), "e2e_account_15_me_scrolled");
  click(page + kChangePasswordRow);
  // The password page: its "保存新密码" glows under the three fields.
  ASSERT_TRUE(waitUntil([&] { return glowButton(shot(content)).has_value(); }, 10000)) << "no password page";
  pause(400);
  keep(shot(w->rect), "e2e_account_16_password_page");
  // The current password, the new one twice; Return in the last field saves.
  mark = read(crashLog()).size();
  fill(page + kCurrentPassword, first);
  fill(page + kNewPassword, second);
  fill(page + kRepeatPassword, second);
  keep(shot(w->rect), "e2e_account_17_password_filled");
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/change_password")) == 1; }, 10000))
      << "the password change was not sent";
  EXPECT_EQ(repliesTo(QStringLiteral("/change_password"))[0].value(QStringLiteral("code")).toInt(-1), 0);
  // The session ends with the change: the gate again, the user number forgotten.
  ASSERT_NO_FATAL_FAILURE(backOnGate(*w, mark, "e2e_account_18_gate_after_change"));

  // ---- The old password is refused on the gate; the new one signs in.
  mark = read(crashLog()).size();
  signInAs(*w, account, first);
  ASSERT_TRUE(waitUntil([&] { return repliesTo(QStringLiteral("/login")).size() == 2; }, 10000));
  EXPECT_NE(repliesTo(QStringLiteral("/login"))[1].value(QStringLiteral("code")).toInt(0), 0);
  pause(600);
  keep(shot(w->rect), "e2e_account_19_old_password_refused");
  EXPECT_TRUE(traces(mark).isEmpty()) << "the root changed after a refused sign-in";
  EXPECT_TRUE(storedUserNumber().isEmpty());

  signInAs(*w, account, second);
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 15000))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(repliesTo(QStringLiteral("/login"))[2].value(QStringLiteral("code")).toInt(-1), 0);
  EXPECT_EQ(storedUserNumber(), id);
  pause(800);
  keep(shot(w->rect), "e2e_account_20_signed_in_with_new_password");

  // The service's own view: the old password no longer signs in, the new one does, and the
  // profile holds the new nickname and the picked picture.
  EXPECT_NE(signInReply(account, first).value(QStringLiteral("code")).toInt(0), 0);
  EXPECT_EQ(signInReply(account, second).value(QStringLiteral("code")).toInt(-1), 0);
  const QJsonObject kept = profileOf(id);
  EXPECT_EQ(kept.value(QStringLiteral("nickname")).toString(), QStringLiteral("Reed Walker"));
  EXPECT_EQ(kept.value(QStringLiteral("avatar")).toString(), avatar);
  EXPECT_EQ(kept.value(QStringLiteral("email")).toString(), account);
}

// Two accounts in one running program: the demo user copies texts with the clipboard watch on
// (the silent settle saves them six at a time), signs out through the side navigation with more
// copies still waiting, and another account, which turned the watch on for itself, signs in on
// the gate and copies its own. Every
// request carries the user whose content it holds, the second user's diary at the stand-in
// holds none of the first user's texts, and nothing is sent under the first user once the
// second is signed in.
TEST_F(AccountEndToEnd, TwoUsersInOneRunKeepTheirOwnData) {
  const QString otherAccount = QStringLiteral("bea@halvo.local");
  const QString otherPassword = QStringLiteral("beaKey42");
  const QString other = registerAccount(otherAccount, otherPassword);
  ASSERT_FALSE(other.isEmpty());
  ASSERT_NE(other, moruId);

  // Each account turned the clipboard watch on for itself: one account's consent never carries
  // over to the next.
  std::optional<Shown> w = startSignedIn(QJsonObject{
      {QStringLiteral("desktop_clipboard_watch"), true},
      {QStringLiteral("desktop_clipboard_watch@") + other, true},
  });
  ASSERT_TRUE(w) << programLogs();
  const QPoint page = w->rect.topLeft();
  const QString submit = QStringLiteral("/diary_v2/submit");

  // Copies texts (the test's own clipboard, served while it waits) until the stand-in saw one
  // more batch, or they run out; the texts copied.
  auto copyUntilSaved = [&](const QStringList& texts) {
    const int before = requestsTo(submit);
    QStringList copied;
    for (const QString& text : texts) {
      QGuiApplication::clipboard()->setText(text);
      copied << text;
      if (waitUntil([&] { return requestsTo(submit) > before; }, 2000)) break;
    }
    return copied;
  };
  auto copyAndWait = [&](const QStringList& texts) {
    for (const QString& text : texts) {
      QGuiApplication::clipboard()->setText(text);
      pause(1200);  // the program reads the clipboard from this process meanwhile
    }
  };
  const QStringList mine{
      QStringLiteral("清晨的地铁上读完了一篇关于耐心的长文，很受触动"),
      QStringLiteral("下午和设计组讨论了新版首页的配色方案，定了暖色"),
      QStringLiteral("晚饭后沿着河边散步四十分钟，看到很多人在放风筝"),
      QStringLiteral("给妈妈打电话聊到老家院子里的柿子树今年结得特别多"),
      QStringLiteral("整理书架时翻出大学时写的诗，字迹青涩却很真诚"),
      QStringLiteral("周末计划去郊外爬山，记得带上相机和足够的饮用水"),
      QStringLiteral("学会了一道新的家常菜：番茄炖牛腩，火候最重要"),
      QStringLiteral("读者来信里有人说我的文章陪他度过了难熬的冬天"),
      QStringLiteral("今天的跑步配速比上周快了二十秒，膝盖也不再疼"),
      QStringLiteral("开会前把方案又改了一遍，终于把数据图表讲清楚了"),
      QStringLiteral("午休时在公园长椅上打了个盹，醒来满身桂花香"),
      QStringLiteral("帮邻居老奶奶修好了收音机，她非要塞给我两个苹果"),
      QStringLiteral("第一次独立完成季度报告，老板在群里点了赞"),
      QStringLiteral("夜里起风了，关窗时看见对面楼有人在弹钢琴"),
  };
  const QStringList theirs{
      QStringLiteral("第一次尝试用水彩画窗外的梧桐，颜色晕得刚刚好"),
      QStringLiteral("图书馆三楼靠窗的位置阳光很好，适合读整个下午"),
      QStringLiteral("和室友一起组装了新书柜，螺丝少了两颗也没关系"),
      QStringLiteral("听了一场关于城市鸟类的讲座，原来麻雀也会迁徙"),
      QStringLiteral("把阳台上的薄荷分盆了，新叶子长得比想象中快很多"),
      QStringLiteral("晚上练习了半小时吉他，终于能完整弹出那首老歌"),
      QStringLiteral("给朋友寄了一张手写明信片，画了她最爱的橘猫"),
      QStringLiteral("早市上买到了刚出锅的豆腐脑，配着油条特别香"),
      QStringLiteral("学习做预算表，发现这个月咖啡花得实在有点多"),
      QStringLiteral("下雨天在家重温老电影，结尾还是忍不住哭了"),
  };

  // ---- The first user: a batch saved under their number.
  const QStringList savedMine = copyUntilSaved(mine);
  ASSERT_GT(requestsTo(submit), 0) << "no batch was saved: " << programLogs();
  ASSERT_EQ(fieldsSentTo(submit).back().value(QStringLiteral("moru_id")).toString(), moruId);
  // Three more wait in the first user's batch at sign-out.
  const QStringList waiting = mine.mid(savedMine.size(), 3);
  ASSERT_EQ(waiting.size(), 3);
  copyAndWait(waiting);
  keep(shot(w->rect), "e2e_users_1_first");

  // ---- Sign out through the side navigation, sign in as the other account on the gate.
  qsizetype mark = read(crashLog()).size();
  click(page + kSignOut);
  ASSERT_TRUE(waitUntil([&] { return dimmed(*w); }, 10000)) << "no question";
  pause(400);
  click(page + kConfirmOk);
  ASSERT_NO_FATAL_FAILURE(backOnGate(*w, mark, "e2e_users_2_gate"));
  const qsizetype signedOutAt = read(requestLog()).size();
  mark = read(crashLog()).size();
  signInAs(*w, otherAccount, otherPassword);
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 15000))
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(storedUserNumber(), other);
  pause(800);
  keep(shot(w->rect), "e2e_users_3_second");

  // ---- The second user's own batch.
  const int before = requestsTo(submit);
  copyUntilSaved(theirs);
  ASSERT_GT(requestsTo(submit), before) << "no batch of the second user was saved: " << programLogs();
  pause(1500);  // anything a late timer still sends
  keep(shot(w->rect), "e2e_users_4_second_after_copies");

  // Every request since the sign-out names the second user (or nobody), and none carries a text
  // of the first user.
  int named = 0;
  for (const QString& line : read(requestLog()).mid(signedOutAt).split(QLatin1Char('\n'))) {
    const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
    if (entry.isEmpty()) continue;
    const QJsonObject fields = entry.value(QStringLiteral("fields")).toObject();
    const QString user = fields.value(QStringLiteral("moru_id")).toVariant().toString();
    const QString path = entry.value(QStringLiteral("path")).toString();
    if (!user.isEmpty()) {
      EXPECT_EQ(user, other) << path.toStdString();
      ++named;
    }
    const QString sent = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    for (const QString& text : mine) EXPECT_FALSE(sent.contains(text)) << path.toStdString();
  }
  EXPECT_GT(named, 0);

  // The stand-in's diaries: the second user's hold only their texts; the first user's hold the
  // saved batch and none of the second user's.
  auto diaryOf = [&](const QString& id) {
    const QJsonObject reply = standinPost(
        QStringLiteral("/diary_v2/list"),
        QJsonObject{{QStringLiteral("moru_id"), id}, {QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 100}});
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
  };
  const QString theirDiary = diaryOf(other);
  const QString myDiary = diaryOf(moruId);
  for (const QString& text : mine) EXPECT_FALSE(theirDiary.contains(text)) << text.toStdString();
  EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [&](const QString& t) { return theirDiary.contains(t); }));
  for (const QString& text : theirs) EXPECT_FALSE(myDiary.contains(text)) << text.toStdString();
  // The first user's batch is in their own diary: each text it carried.
  const QString firstBatch = fieldsSentTo(submit).front().value(QStringLiteral("content")).toString();
  int carried = 0;
  for (const QString& text : savedMine) {
    if (!firstBatch.contains(text)) continue;  // a copy read too late for the batch
    ++carried;
    EXPECT_TRUE(myDiary.contains(text)) << text.toStdString();
  }
  EXPECT_GT(carried, 0) << firstBatch.toStdString();
}

// The mobile entry's own account pages on the real program (the start option "--mobile"): the
// welcome page's "开始" → the registration page with the mailed code → the main shell; the "我的"
// tab → the profile page: a preset avatar saved; "退出登录" → the welcome page's "已有账号" → the
// sign-in page → signed in again. Its positions are those of the 1280 × 840 window.
TEST_F(AccountEndToEnd, TheMobileEntrysWelcomeRegistrationProfileAndSignInPages) {
  const QString account = QStringLiteral("moss@halvo.local");
  const QString secret = QStringLiteral("mobKey55");
  seedSignedOut();
  desk = launch(QStringList{QStringLiteral("--mobile")});
  std::optional<Shown> w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  const QPoint page = w->rect.topLeft();
  auto red = [&](QPoint at) {
    const QRgb p = shot(w->rect).pixel(at);
    return qRed(p) > 140 && qGreen(p) < 90 && qBlue(p) < 90;
  };

  // The welcome page: "开始" opens the registration page.
  ASSERT_TRUE(waitUntil([&] { return red(kWelcomeStart - QPoint(300, 0)); }, 15000)) << "no welcome page";
  keep(shot(w->rect), "e2e_account_mobile_1_welcome");
  click(page + kWelcomeStart);
  ASSERT_TRUE(waitUntil([&] { return red(kRegisterButton - QPoint(300, 0)); }, 10000))
      << "no registration page";
  fill(page + kRegisterEmail, account);
  click(page + kRegisterCodePill);
  QString code;
  ASSERT_TRUE(
      waitUntil([&] { return !(code = mailedCode(account, QStringLiteral("register"))).isEmpty(); }, 10000))
      << "no code was mailed";
  fill(page + kRegisterCode, code);
  fill(page + kRegisterNickname, QStringLiteral("Moss"));
  fill(page + kRegisterPassword, secret);
  keep(shot(w->rect), "e2e_account_mobile_2_register");
  // Return in the password field registers.
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return !storedUserNumber().isEmpty(); }, 15000)) << "not registered";
  const QString id = storedUserNumber();
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/register"))[0].value(QStringLiteral("nickname")).toString(),
            QStringLiteral("Moss"));
  EXPECT_EQ(profileOf(id).value(QStringLiteral("email")).toString(), account);
  pause(1200);
  keep(shot(w->rect), "e2e_account_mobile_3_shell");

  // The "我的" tab, its identity card → the profile page: the third preset, "保存".
  ASSERT_NO_FATAL_FAILURE(openProfileReader(page + kMeTab, "the me page"));
  pause(800);
  ASSERT_NO_FATAL_FAILURE(openProfileReader(page + kMobileIdentityCard, "the profile page"));
  pause(1200);
  click(page + kThirdPreset);
  pause(400);
  keep(shot(w->rect), "e2e_account_mobile_4_profile");
  for (int i = 0; i < 20; ++i) click(page + QPoint(640, 500), 5);
  ASSERT_TRUE(waitUntil([&] { return red(kProfileSave - QPoint(300, 0)); }, 10000)) << "no 保存";
  click(page + kProfileSave);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/update_user_info")) == 1; }, 10000))
      << "the profile was not sent";
  EXPECT_EQ(profileOf(id).value(QStringLiteral("avatar_id")).toInt(), 3);
  EXPECT_EQ(profileOf(id).value(QStringLiteral("nickname")).toString(), QStringLiteral("Moss"));
  pause(1200);
  keep(shot(w->rect), "e2e_account_mobile_5_me");

  // "退出登录" at the foot of the "我的" page, then "确定": the welcome page again.
  for (int i = 0; i < 30; ++i) click(page + QPoint(640, 400), 5);
  pause(800);
  ASSERT_FALSE(dimmed(*w, kMobileBlank));
  click(page + kMobileSignOut);
  ASSERT_TRUE(waitUntil([&] { return dimmed(*w, kMobileBlank); }, 10000)) << "no question";
  pause(400);
  keep(shot(w->rect), "e2e_account_mobile_6_sign_out");
  click(page + kMobileConfirmOk);
  ASSERT_TRUE(waitUntil([&] { return storedUserNumber().isEmpty(); }, 10000)) << "still signed in";
  ASSERT_TRUE(waitUntil([&] { return red(kWelcomeStart - QPoint(300, 0)); }, 10000)) << "no welcome page";

  // "已有账号" → the sign-in page: the account, the password, Return.
  click(page + kWelcomeSignIn);
  ASSERT_TRUE(waitUntil([&] { return red(kLoginButton - QPoint(300, 0)); }, 10000)) << "no sign-in page";
  fill(page + kLoginAccount, account);
  fill(page + kLoginPassword, secret);
  keep(shot(w->rect), "e2e_account_mobile_7_sign_in");
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return storedUserNumber() == id; }, 15000)) << "not signed in";
  ASSERT_EQ(repliesTo(QStringLiteral("/login")).size(), 1u);
  EXPECT_EQ(repliesTo(QStringLiteral("/login"))[0].value(QStringLiteral("code")).toInt(-1), 0);
  pause(1200);
  EXPECT_TRUE(drawn(keep(shot(w->rect), "e2e_account_mobile_8_signed_in")));
}

}  // namespace
