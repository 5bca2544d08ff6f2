#include "desktop/shell/desktop_avatar_picker.h"

#include "design/glass_dialog.h"
#include "desktop/gates/gate_kit.h"
#include "gate_fixture.h"
#include "models/user_info.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "core/session_scope.h"

using halvo::AppUi;
using halvo::desktop::kMaxAvatarBytes;
using halvo::desktop::setImagePicker;
using halvo::desktop::showDesktopAvatarPicker;
using namespace halvo::test;

namespace {

class AvatarPickerTest : public GateFixture {
protected:
  AvatarPickerTest() {
    halvo::waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("42")));
    halvo::UserInfo me;
    me.nickname = QStringLiteral("禾");
    me.avatarId = 1;
    me.avatarUrl = QStringLiteral("/images/p1.jpg");
    auth.setUserInfo(me);
    routes({});
    view = new QWidget(root.get());
    view->setGeometry(0, 0, 10, 10);
    view->show();
  }
  ~AvatarPickerTest() override { setImagePicker({}); }

  // Opens the picker, lets `choose` act on the open dialog, and waits for everything to end.
  void pick(const std::function<void(QWidget* dialog)>& choose) {
    auto task = showDesktopAvatarPicker(view);
    settleWidgets();
    // The newest dialog: an earlier one may still be leaving.
    const auto dialogs = root->findChildren<halvo::design::GlassDialog*>();
    ASSERT_FALSE(dialogs.isEmpty());
    auto* dialog = dialogs.last();
    spinFor(halvo::design::GlassDialog::kTransitionMs + 50);  // in place and taking input
    choose(dialog->content());
    ASSERT_TRUE(spinUntil([&] { return task.isReady(); })) << "the picker did not finish";
    halvo::waitFor(task);
    settleWidgets();
  }
  static void pressPreset(QWidget* content, int number) {
    click(content->findChild<QWidget*>(QStringLiteral("preset%1").arg(number)));
  }
  static void pressUpload(QWidget* content) {
    click(content->findChild<QWidget*>(QStringLiteral("uploadButton")));
  }

  QWidget* view = nullptr;
};

TEST_F(AvatarPickerTest, APresetIsSentAndThenAppliedToTheProfile) {
  pick([](QWidget* content) { pressPreset(content, 2); });
  const auto sent = requestsTo("/update_user_info");
  ASSERT_EQ(sent.size(), 1u);
  const QJsonObject body = bodyOf(sent[0]);
  EXPECT_EQ(body.value("moru_id").toString(), QStringLiteral("42"));
  EXPECT_EQ(body.value("avatar").toString(), QString());
  EXPECT_EQ(body.value("avatar_id").toInt(), 2);
  ASSERT_TRUE(auth.user());
  EXPECT_EQ(auth.user()->avatarId, 2);
  EXPECT_EQ(auth.user()->avatarUrl, QStringLiteral("/images/p2.jpg"));
}

TEST_F(AvatarPickerTest, CancellingOrBeingSignedOutChangesNothing) {
  pick([](QWidget* content) { click(content->findChild<QWidget*>(QStringLiteral("cancelButton"))); });
  halvo::waitFor(storage.setString(QStringLiteral("moru_id"), QString()));
  pick([](QWidget* content) { pressPreset(content, 3); });
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(auth.user()->avatarId, 1);
}

TEST_F(AvatarPickerTest, AFailedProfileUpdatePatchesNothingAndShowsNoSuccess) {
  reply(200, R"({"code":1,"message":"服务忙"})");
  pick([](QWidget* content) { pressPreset(content, 4); });
  EXPECT_EQ(requestsTo("/update_user_info").size(), 1u);
  EXPECT_EQ(auth.user()->avatarId, 1);
  EXPECT_EQ(auth.user()->avatarUrl, QStringLiteral("/images/p1.jpg"));
  EXPECT_EQ(toasts, QStringList{QStringLiteral("服务忙")}) << "only the service client's own message";

  // The upload path: the picture went up, the profile update failed.
  server.setHandler([](const RecordedRequest& r) {
    if (r.path == "/upload_avatar") return CannedResponse{200, R"({"code":0,"url":"https://cdn.x/a.png"})"};
    return CannedResponse{200, R"({"code":1,"message":"服务忙"})"};
  });
  setImagePicker([](QWidget*) { return std::optional<QByteArray>(QByteArray(10, 'x')); });
  pick([](QWidget* content) { pressUpload(content); });
  EXPECT_EQ(auth.user()->avatarUrl, QStringLiteral("/images/p1.jpg"));
  EXPECT_NE(shownToastText(), QStringLiteral("头像换好了，手机端会同步"));
}

TEST_F(AvatarPickerTest, UploadsChecksThePictureAndReadsTheAddressWhereverItIs) {
  struct Case {
    const char* name;
    std::optional<QByteArray> picked;  // none: the user cancelled
    bool pickerFails;
    std::string uploadReply;
    bool uploads;
    QString avatar;   // the profile's picture afterwards ("" when unchanged)
    QString message;  // the last message shown
  };
  const QByteArray limit(static_cast<int>(kMaxAvatarBytes), 'a');
  const QByteArray over(static_cast<int>(kMaxAvatarBytes) + 1, 'a');
  const std::string top = R"({"code":0,"url":"  https://cdn.x/top.png "})";
  const Case cases[] = {
      {"at the limit", limit, false, top, true, QStringLiteral("https://cdn.x/top.png"),
       QStringLiteral("头像换好了，手机端会同步")},
      {"one byte over", over, false, top, false, QString(), QStringLiteral("图片太大了，换一张 2MB 以内的")},
      {"empty", QByteArray(), false, top, false, QString(), QStringLiteral("这张图没读出来，换一张试试")},
      {"cancelled", std::nullopt, false, top, false, QString(), QString()},
      {"chooser fails", std::nullopt, true, top, false, QString(),
       QStringLiteral("打不开文件选择器，稍后再试")},
      {"inner url", QByteArray("png"), false, R"({"code":0,"url":" ","data":{"url":"https://cdn.x/in.png"}})",
       true, QStringLiteral("https://cdn.x/in.png"), QStringLiteral("头像换好了，手机端会同步")},
      {"no url", QByteArray("png"), false, R"({"code":0,"data":{}})", true, QString(),
       QStringLiteral("上传没成，检查下网络再试")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetRecords();
    AppUi::dismissTransient();
    halvo::UserInfo me = *auth.user();
    me.avatarUrl = QStringLiteral("/images/p1.jpg");
    auth.setUserInfo(me);
    const std::string uploadReply = c.uploadReply;
    server.setHandler([uploadReply](const RecordedRequest& r) {
      if (r.path == "/upload_avatar") return CannedResponse{200, uploadReply};
      return CannedResponse{200, R"({"code":0})"};
    });
    setImagePicker([&c](QWidget*) -> std::optional<QByteArray> {
      if (c.pickerFails) throw std::runtime_error("no dialog");
      return c.picked;
    });
    pick([](QWidget* content) { pressUpload(content); });
    const auto uploads = requestsTo("/upload_avatar");
    ASSERT_EQ(uploads.size(), c.uploads ? 1u : 0u);
    if (c.uploads) {
      EXPECT_EQ(bodyOf(uploads[0]).value("moru_id").toString(), QStringLiteral("42"));
      EXPECT_EQ(QByteArray::fromBase64(bodyOf(uploads[0]).value("image").toString().toLatin1()), *c.picked);
    }
    const auto updates = requestsTo("/update_user_info");
    EXPECT_EQ(updates.size(), c.avatar.isEmpty() ? 0u : 1u);
    if (!c.avatar.isEmpty()) {
      EXPECT_EQ(bodyOf(updates[0]).value("avatar").toString(), c.avatar);
    }
    EXPECT_EQ(auth.user()->avatarUrl, c.avatar.isEmpty() ? QStringLiteral("/images/p1.jpg") : c.avatar);
    EXPECT_EQ(shownToastText(), c.message);
  }
}

TEST_F(AvatarPickerTest, AnUploadThatEndsAfterTheViewHasGoneChangesNothing) {
  ReplyGate slow;
  server.setHandler([&slow](const RecordedRequest& r) {
    if (r.path == "/upload_avatar") slow.waiter()();
    return CannedResponse{200, R"({"code":0,"url":"https://cdn.x/a.png"})"};
  });
  setImagePicker([](QWidget*) { return std::optional<QByteArray>(QByteArray("png")); });
  auto task = showDesktopAvatarPicker(view);
  settleWidgets();
  auto* dialog = root->findChild<halvo::design::GlassDialog*>();
  ASSERT_TRUE(dialog);
  pressUpload(dialog->content());
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1; }));
  delete view;  // the full window closed
  slow.release();
  halvo::waitFor(task);
  settleWidgets();
  EXPECT_TRUE(requestsTo("/update_user_info").empty());
  EXPECT_EQ(auth.user()->avatarUrl, QStringLiteral("/images/p1.jpg"));
  EXPECT_NE(shownToastText(), QStringLiteral("头像换好了，手机端会同步"));
}

// The computer's file chooser is open over the window when the view that opened it goes (a mode
// switch deletes the full window's shell) or the session ends (a refused token): the chooser goes
// too, nothing is uploaded and the program goes on. A chooser running a loop of its own freed
// the deleted view's child a second time once its loop returned.
TEST_F(AvatarPickerTest, TheFileChooserGoesWithItsViewAndItsSession) {
  halvo::Provider::on(root.get())->provide<halvo::SessionScope>(&auth);
  struct Case {
    const char* name;
    bool viewGoes;  // else the session ends
  };
  for (const Case& c : {Case{"view deleted", true}, Case{"session ended", false}}) {
    SCOPED_TRACE(c.name);
    halvo::waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("42")));
    if (!view) {
      view = new QWidget(root.get());
      view->setGeometry(0, 0, 10, 10);
      view->show();
    }
    auto task = showDesktopAvatarPicker(view);
    settleWidgets();
    auto* dialog = root->findChildren<halvo::design::GlassDialog*>().last();
    spinFor(halvo::design::GlassDialog::kTransitionMs + 50);
    // Acted on from a timer: a chooser with a loop of its own holds the test's stack meanwhile.
    // One still there well after the act is closed here, so that the test goes on and says so.
    auto chooser = [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
      return static_cast<QFileDialog*>(nullptr);
    };
    bool acted = false;
    bool stayed = false;
    int after = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QFileDialog* open = chooser();
      if (!acted) {
        if (!open) return;
        acted = true;
        if (c.viewGoes) {
          delete view;
        } else {
          (void)auth.logout();
        }
        return;
      }
      if (open && ++after > 100) {
        stayed = true;
        open->reject();
      }
    });
    poll.start();
    QPointer<QWidget> viewRef = view;
    pressUpload(dialog->content());
    ASSERT_TRUE(spinUntil([&] { return acted && !chooser(); })) << "no chooser";
    poll.stop();
    settleWidgets();
    EXPECT_FALSE(stayed) << "the chooser outlived what it was opened for";
    if (!c.viewGoes) EXPECT_TRUE(spinUntil([&] { return task.isReady(); }));
    EXPECT_TRUE(requestsTo("/upload_avatar").empty());
    if (!viewRef) view = nullptr;
  }
}

}  // namespace
