// The program driven from the keyboard alone, as a new user without a mouse would: the sign-in
// gate takes typing at once (its first field has the keyboard), Tab walks through its controls
// and each one shows where the keyboard is, Return presses the focused button; Ctrl+K switches
// modules; after a sign-out the gate again takes typing at once and the sign-out question is
// answered with the keyboard.
#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class KeyboardEndToEnd : public DeskEndToEnd {
protected:
  bool signedIn(qsizetype from = 0) const {
    return lastTraceStarts(QStringLiteral("agreed=true loggedIn=true"), from);
  }
  bool signedOut(qsizetype from = 0) const {
    return lastTraceStarts(QStringLiteral("agreed=true loggedIn=false"), from);
  }
  // The gate's filled main button ("登录"), once the gate is drawn.
  std::optional<QPoint> gateButton(const Shown& w) {
    std::optional<QPoint> button;
    waitUntil([&] { return (button = mainButton(shot(w.rect))).has_value(); }, 10000);
    return button;
  }
  // The area around the main button: its focus ring shows there.
  QImage buttonArea(const Shown& w, QPoint button) {
    return shot(QRect(w.rect.topLeft() + button - QPoint(150, 30), QSize(300, 60)));
  }
  // Tab until the keyboard reaches the main button, which then looks different; at most a few
  // presses (the password field's eye button lies between).
  bool tabToMainButton(const Shown& w, QPoint button, const char* shotName) {
    const QImage plain = buttonArea(w, button);
    for (int i = 0; i < 4; ++i) {
      keyWith(XK_Tab, {});
      pause(250);
      const QImage now = buttonArea(w, button);
      if (changedShare(plain, now) > 0.02) {
        keep(now, shotName);
        return true;
      }
    }
    return false;
  }
  // "退出登录" at the foot of the side navigation.
  static inline const QPoint kSignOut{183, 776};
  // The content area, where each module draws its page.
  static inline const QRect kContent{320, 40, 900, 660};
};

TEST_F(KeyboardEndToEnd, SignInSwitchModulesSignOutAndSignInAgainFromTheKeyboard) {
  ASSERT_TRUE(startWindowManager()) << "the window manager did not start";
  seedSignedIn(QJsonObject{{QStringLiteral("moru_id"), QString()}});
  desk = launch();
  std::optional<Shown> w = waitClientShown(desk.get(), kFull);
  ASSERT_TRUE(w) << "no window";
  ASSERT_TRUE(waitUntil([&] { return signedOut(); }, 15000)) << programLogs();
  std::optional<QPoint> button = gateButton(*w);
  ASSERT_TRUE(button) << "no gate";
  pause(500);
  keep(shot(w->rect), "e2e_keyboard_1_gate");

  // No click anywhere: the account field has the keyboard.
  typeText(email);
  keyWith(XK_Tab, {});
  typeText(password);
  keep(shot(w->rect), "e2e_keyboard_2_typed");
  // Tab on to "登录", which shows the focus, and Return presses it.
  ASSERT_TRUE(tabToMainButton(*w, *button, "e2e_keyboard_3_focus_on_sign_in"))
      << "Tab never showed the keyboard on \"登录\"";
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return signedIn(); }, 15000)) << traces().join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(requestsTo(QStringLiteral("/login")), 1);
  EXPECT_EQ(fieldsSentTo(QStringLiteral("/login"))[0].value(QStringLiteral("account")).toString(), email);
  pause(1200);

  // Modules from the keyboard: Ctrl+K, the module, Return; each redraws the content area.
  for (const char* id : {"todo", "ledger", "diary"}) {
    const QImage before = shot(kContent.translated(w->rect.topLeft()));
    openModule(QString::fromLatin1(id));
    pause(500);
    const QImage after = shot(kContent.translated(w->rect.topLeft()));
    EXPECT_GT(changedShare(before, after), 0.05) << "Ctrl+K to " << id << " changed nothing";
  }
  keep(shot(w->rect), "e2e_keyboard_4_modules");

  // Sign out: the question opens with its answer ("退出") focused, and Return gives it.
  qsizetype mark = read(crashLog()).size();
  click(w->rect.topLeft() + kSignOut);
  pause(700);
  keep(shot(w->rect), "e2e_keyboard_5_sign_out_question");
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return signedOut(mark); }, 15000))
      << "Return on \"退出\" did not sign out:\n"
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  button = gateButton(*w);
  ASSERT_TRUE(button) << "no gate after the sign-out";
  pause(600);
  keep(shot(w->rect), "e2e_keyboard_6_gate_again");

  // The gate again takes typing at once: the last account is filled in, so the password field
  // has the keyboard; Return there signs in.
  mark = read(crashLog()).size();
  typeText(password);
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return signedIn(mark); }, 15000))
      << "typing after the sign-out went nowhere:\n"
      << traces(mark).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(requestsTo(QStringLiteral("/login")), 2);
  pause(800);
  keep(shot(w->rect), "e2e_keyboard_7_signed_in_again");
}

}  // namespace

namespace {

// Whether a caret blinks in `area` of the screen: a few pictures over more than one blink (the
// toolkit's caret is on and off for half a second each) that are not all the same.
// Every pixel counts: the caret is one pixel wide.
bool caretBlinksIn(const QRect& area) {
  const QImage first = shot(area);
  for (int i = 0; i < 6; ++i) {
    pause(250);
    const QImage now = shot(area);
    for (int y = 0; y < first.height(); ++y)
      for (int x = 0; x < first.width(); ++x)
        if (!near(first.pixel(x, y), now.pixel(x, y), 40)) return true;
  }
  return false;
}

// The full window's keyboard focus shows after trips through the note and the ball that each make
// its native window anew: the note's field and the gate's fields (after a sign-out from the
// window that came back from the ball with Ctrl+Alt+J) show their caret, also where clicked. A
// window made anew while it had the keyboard came back taking typing into its field without a
// caret or a focus frame. Run without a window manager: the new window gets the keyboard at once,
// as it does under a quick one; under a slow one (openbox on a loaded machine) the fault hid.
TEST_F(KeyboardEndToEnd, FieldsShowTheirCaretAfterTheNoteAndCtrlAltJFromTheBall) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  // Ctrl+Alt+Q: the note opens ready for typing, its caret in its field.
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  std::optional<Shown> note = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(note && note->rect.size() == kNote) << describe(windowsOf(desk->processId()));
  pause(800);
  keep(shot(note->rect), "e2e_keyboard_8_note");
  EXPECT_TRUE(caretBlinksIn(note->rect)) << "the note's field shows no caret";
  // Ctrl+Alt+Q again: the ball; Ctrl+Alt+J from it: the full window.
  std::string failure;
  w = fullWindowFromTheNoteByTheBall(desk.get(), &failure);
  ASSERT_TRUE(w) << failure;
  pause(1200);
  keep(shot(w->rect), "e2e_keyboard_9_full_from_the_ball");

  // Signed out from that window: the gate's account field has the keyboard and shows it.
  const qsizetype mark = read(crashLog()).size();
  click(w->rect.topLeft() + kSignOut);
  pause(700);
  keyWith(XK_Return, {});
  ASSERT_TRUE(waitUntil([&] { return signedOut(mark); }, 15000)) << traces(mark).join(QLatin1Char('\n')).toStdString();
  std::optional<QPoint> button = gateButton(*w);
  ASSERT_TRUE(button) << "no gate after the sign-out";
  std::vector<QPoint> fields;
  ASSERT_TRUE(waitUntil([&] { return (fields = fieldsAbove(shot(w->rect), *button)).size() == 2; }, 10000));
  pause(800);
  keep(shot(w->rect), "e2e_keyboard_10_gate_after_the_ball");
  // The field's row, from its icon to its right end (a caret at the start of an empty field).
  const auto fieldArea = [&](QPoint centre) {
    return QRect(w->rect.topLeft() + centre - QPoint(150, 14), QSize(300, 28));
  };
  EXPECT_TRUE(caretBlinksIn(fieldArea(fields[1]))) << "the gate's account field shows no caret";
  // A click into the password field moves the caret there.
  click(w->rect.topLeft() + fields[0]);
  pause(400);
  EXPECT_TRUE(caretBlinksIn(fieldArea(fields[0]))) << "the clicked password field shows no caret";
  keep(shot(w->rect), "e2e_keyboard_11_password_clicked");
}

}  // namespace

