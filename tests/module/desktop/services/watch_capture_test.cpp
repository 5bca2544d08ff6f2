// The controller's watch screenshot as the watch service uses it: the picture is kept only when
// the host took it of the program that was checked, and never of a blocked one.
#include "../controller_fixture.h"

using namespace halvo;
using namespace halvo::test;
using channel::Map;

namespace {

class WatchCaptureTest : public ControllerFixture {};

TEST_F(WatchCaptureTest, AShotOfAnotherOrABlockedProgramIsDropped) {
  boot();
  struct Case {
    const char* what;
    const char* checked;
    const char* shotApp;  // as the host reports it; nullptr: not reported
    bool kept;
  } cases[] = {
      {"the checked program, any case", "winword.exe", "WINWORD.EXE", true},
      {"another program came to the front", "winword.exe", "chrome.exe", false},
      {"the host names no program", "winword.exe", nullptr, false},
      {"a blocked program", "wechat.exe", "WeChat.exe", false},
  };
  for (const Case& c : cases) {
    Map reply{{"path", "/c/w.jpg"}, {"reason", "ok"}};
    if (c.shotApp) reply.set("app_name", c.shotApp);
    rig.host.reply("captureScreen", reply);
    const int before = screen.creates;
    waitFor(controller.captureForWatch(QString::fromUtf8(c.checked)));
    drainEvents();
    EXPECT_EQ(screen.creates - before, c.kept ? 1 : 0) << c.what << ": recognised";
  }
}

}  // namespace
