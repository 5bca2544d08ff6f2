#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "host/core/sha256.h"
#include "host/linux/linux_app_list.h"
#include "host/linux/linux_host_window.h"
#include "host/linux/linux_update_apply.h"
#include "host/update/zip_builder.h"
#include "support/screenshot.h"

// X11 headers last: their macros would break Qt's.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace halvo::host::test {
namespace {

using channel::Map;
using channel::Value;

void settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

Display* display() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

void key(KeySym sym) {
  KeyCode code = XKeysymToKeycode(display(), sym);
  XTestFakeKeyEvent(display(), code, True, 0);
  XTestFakeKeyEvent(display(), code, False, 0);
  XFlush(display());
}
void move(int x, int y) {
  XTestFakeMotionEvent(display(), -1, x, y, 0);
  XFlush(display());
}
void button(unsigned int b, bool down) {
  XTestFakeButtonEvent(display(), b, down ? True : False, 0);
  XFlush(display());
}

// What the picker shows at this moment, for a person to look at.
void shootPicker(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->inherits("halvo::host::QtCapturePicker") && w->isVisible()) halvo::test::saveScreenshot(w, name);
  }
}

// Four solid quadrants: what a capture of this window must show, pixel for pixel.
class PatternWindow : public QWidget {
public:
  static constexpr QRgb kColours[4] = {qRgb(220, 40, 30), qRgb(30, 180, 60), qRgb(40, 70, 220),
                                       qRgb(240, 220, 40)};
  PatternWindow() { setWindowTitle(QStringLiteral("图案 pattern")); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    int w = width() / 2, h = height() / 2;
    p.fillRect(0, 0, w, h, QColor(kColours[0]));
    p.fillRect(w, 0, width() - w, h, QColor(kColours[1]));
    p.fillRect(0, h, w, height() - h, QColor(kColours[2]));
    p.fillRect(w, h, width() - w, height() - h, QColor(kColours[3]));
  }
};

bool near(QRgb a, QRgb b) {
  // JPEG at the default quality: solid areas come back within a few levels.
  return std::abs(qRed(a) - qRed(b)) < 12 && std::abs(qGreen(a) - qGreen(b)) < 12 &&
         std::abs(qBlue(a) - qBlue(b)) < 12;
}

class CaptureLinuxTest : public ::testing::Test {
protected:
  CaptureLinuxTest() {
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    window.setHost(&host);
    host.Attach(window, pair.first());
    window.resize(300, 200);
    window.move(1500, 800);
    window.show();
    pattern.setGeometry(200, 150, 400, 300);
    pattern.show();
    pattern.activateWindow();
    waitFor([&] { return pattern.isActiveWindow(); });
    settle(200);
  }
  ~CaptureLinuxTest() override {
    host.Detach();
    window.setHost(nullptr);
  }
  Map capture(const std::string& mode, std::function<void()> input = {}) {
    if (input) QTimer::singleShot(700, input);  // after the 350 ms settle, once the picker shows
    Value reply;
    app.invokeMethod("captureScreen", Map{{"mode", mode}},
                     [&](const channel::MethodReply& r) { reply = r.value; });
    return reply.asMap();
  }
  static std::string text(const Map& m, const char* key) { return m.find(key)->asString(); }

  QTemporaryDir data;
  channel::MessengerPair pair;
  channel::MethodChannel app{pair.second(), "halvo/desktop"};
  LinuxHostWindow window;
  DesktopHost host;
  PatternWindow pattern;
};

TEST_F(CaptureLinuxTest, ActiveWindowCaptureMatchesThePattern) {
  Map out = capture("active");
  ASSERT_EQ(text(out, "reason"), "ok");
  EXPECT_EQ(text(out, "window_title"), "图案 pattern");
  EXPECT_EQ(text(out, "app_name"), "host_capture_linux_test");
  QString path = QString::fromStdString(text(out, "path"));
  EXPECT_TRUE(path.startsWith(data.path() + "/HalvoSpace/captures/cap_")) << path.toStdString();
  EXPECT_TRUE(path.endsWith(".jpg"));
  QImage image(path, "JPG");
  ASSERT_EQ(image.size(), QSize(400, 300));
  QPoint centres[4] = {{100, 75}, {300, 75}, {100, 225}, {300, 225}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(near(image.pixel(centres[i]), PatternWindow::kColours[i])) << i;
  }
  // The host window was hidden for the capture and is back.
  EXPECT_TRUE(window.isVisible());
  QFile log(data.path() + "/HalvoSpace/captures/capture.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains(
      "mode=active route=1 size=400x300 origin=200,150 bitblt=1 err=0 reason=ok out="));
}

TEST_F(CaptureLinuxTest, PickerAnswersKeysAndADraggedRegion) {
  EXPECT_EQ(text(capture("region", [] { key(XK_Escape); }), "reason"), "cancelled");
  EXPECT_EQ(text(capture("window",
                         [] {
                           button(3, true);
                           button(3, false);
                         }),
                 "reason"),
            "cancelled");

  Map full = capture("region", [] { key(XK_f); });
  ASSERT_EQ(text(full, "reason"), "ok");
  const QImage screen(QString::fromStdString(text(full, "path")));
  EXPECT_EQ(screen.size(), QSize(1920, 1080));
  // The whole frozen screen is written as it is (the pattern window at 200,150).
  EXPECT_TRUE(near(screen.pixel(200 + 100, 150 + 75), PatternWindow::kColours[0]));
  EXPECT_TRUE(near(screen.pixel(200 + 300, 150 + 225), PatternWindow::kColours[3]));

  // R in region selection changes nothing; the drag from (250, 200) to (450, 350) is taken.
  Map region = capture("region", [] {
    key(XK_r);
    move(250, 200);
    button(1, true);
    QTimer::singleShot(50, [] { move(350, 300); });
    QTimer::singleShot(100, [] { move(450, 350); });
    QTimer::singleShot(180, [] { shootPicker("capture_picker_region"); });
    QTimer::singleShot(250, [] { button(1, false); });
  });
  ASSERT_EQ(text(region, "reason"), "ok");
  QImage part(QString::fromStdString(text(region, "path")));
  ASSERT_EQ(part.size(), QSize(200, 150));
  // The crop's corners fall in the pattern's first and last quadrants.
  EXPECT_TRUE(near(part.pixel(5, 5), PatternWindow::kColours[0]));
  EXPECT_TRUE(near(part.pixel(195, 145), PatternWindow::kColours[3]));

  // W from region selection, then a click on the pattern window picks it whole.
  Map picked = capture("region", [] {
    key(XK_w);
    move(300, 250);
    QTimer::singleShot(100, [] { shootPicker("capture_picker_window"); });
    QTimer::singleShot(200, [] {
      button(1, true);
      button(1, false);
    });
  });
  ASSERT_EQ(text(picked, "reason"), "ok");
  EXPECT_EQ(text(picked, "window_title"), "图案 pattern");
  EXPECT_EQ(QImage(QString::fromStdString(text(picked, "path"))).size(), QSize(400, 300));
}

TEST(LinuxAppList, DesktopEntries) {
  struct Case {
    const char* text;
    std::optional<std::string> exe, name;
  } cases[] = {
      {"[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/Editor %F\n", "editor", "Editor"},
      {"[Desktop Entry]\nName=Quoted\nExec=\"/opt/My App/app\" --x\n", "app", "Quoted"},
      {"[Desktop Entry]\nName=Hidden\nExec=hidden\nNoDisplay=true\n", std::nullopt, std::nullopt},
      {"[Desktop Entry]\nType=Link\nName=Site\nURL=https://x\nExec=x\n", std::nullopt, std::nullopt},
      {"[Desktop Action new]\nName=New\nExec=other\n", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<AppCandidate> app = ParseDesktopEntry(c.text);
    ASSERT_EQ(app.has_value(), c.exe.has_value()) << c.text;
    if (app) {
      EXPECT_EQ(app->exe, *c.exe);
      EXPECT_EQ(app->displayName, *c.name);
    }
  }
}

TEST(LinuxAppList, RunningBeforeInstalledAndTheUsersEntryFirst) {
  QTemporaryDir user, system;
  auto entry = [](const QTemporaryDir& dir, const char* file, const char* body) {
    QFile f(dir.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
  };
  entry(user, "paint.desktop", "[Desktop Entry]\nName=Paint (mine)\nExec=paint\n");
  entry(system, "paint.desktop", "[Desktop Entry]\nName=Paint\nExec=paint\n");
  entry(system, "me.desktop", "[Desktop Entry]\nName=Capture tests\nExec=/x/host_capture_linux_test\n");
  QWidget shown;
  shown.setWindowTitle("running");
  shown.show();
  waitFor([&] { return shown.isVisible(); });
  settle(100);
  std::vector<AppEntry> apps = ListLinuxApps({user.path().toStdString(), system.path().toStdString()});
  ASSERT_GE(apps.size(), 2u);
  EXPECT_EQ(apps[0].path, "host_capture_linux_test");
  EXPECT_EQ(apps[0].name, "Capture tests");
  EXPECT_EQ(apps[0].kind, "run");
  EXPECT_EQ(apps.back().path, "paint");
  EXPECT_EQ(apps.back().name, "Paint (mine)");
  EXPECT_EQ(apps.back().kind, "inst");
}

class LinuxUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    QDir(root.path()).mkpath("program/data");
    write("program/halvo_desk.exe", "old program");
    write("program/Uninstall.exe", "uninstaller");
    paths.updatesRoot = root.filePath("updates").toStdString() + "/";
    paths.programPath = root.filePath("program/halvo_desk.exe").toStdString();
    paths.restart = [this](const QString& program) {
      restarted = program;
      return true;
    };
  }
  void write(const QString& rel, const QByteArray& bytes) {
    QDir(root.path()).mkpath(QFileInfo(rel).path());
    QFile f(root.filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray read(const QString& rel) {
    QFile f(root.filePath(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  std::string program() { return root.filePath("program").toStdString(); }

  QTemporaryDir root;
  LinuxUpdatePaths paths;
  QString restarted;
};

TEST_F(LinuxUpdateTest, APackageWithItsDigestReplacesTheProgramAndKeepsTheRest) {
  std::string zip = std::string(HALVO_UPDATE_FIXTURES) + "/app_flat.zip";
  std::string digest = Sha256OfFile(zip).value();
  EXPECT_FALSE(LinuxApplyUpdate(paths, zip, program(), "halvo_desk.exe", std::string(64, 'f')));
  EXPECT_FALSE(
      LinuxApplyUpdate(paths, zip, root.filePath("updates").toStdString(), "halvo_desk.exe", digest));
  EXPECT_EQ(read("program/halvo_desk.exe"), "old program");
  EXPECT_TRUE(restarted.isEmpty());

  ASSERT_TRUE(LinuxApplyUpdate(paths, zip, program(), "halvo_desk.exe", digest));
  EXPECT_TRUE(read("program/halvo_desk.exe").startsWith("MZ new program"));
  EXPECT_EQ(read("program/data/readme.txt").size(), 115560);
  EXPECT_EQ(read("program/Uninstall.exe"), "uninstaller");
  EXPECT_EQ(restarted, root.filePath("program/halvo_desk.exe"));
}

TEST_F(LinuxUpdateTest, TheProgramFromAPackageWithoutPermissionBitsCanStartAgain) {
  // As a Windows zip writer stores it: no Unix permission bits on any entry.
  const std::vector<uint8_t> bytes =
      StoredZip({{"halvo_desk.exe", "new program"}, {"data/readme.txt", "notes"}});
  write("download/update.zip",
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  const std::string zip = root.filePath("download/update.zip").toStdString();
  QFile::setPermissions(root.filePath("program/halvo_desk.exe"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  ASSERT_TRUE(LinuxApplyUpdate(paths, zip, program(), "halvo_desk.exe", Sha256OfFile(zip).value()));
  EXPECT_EQ(read("program/halvo_desk.exe"), "new program");
  EXPECT_TRUE(QFileInfo(root.filePath("program/halvo_desk.exe")).isExecutable());
  // Only the program is made executable.
  EXPECT_EQ(read("program/data/readme.txt"), "notes");
  EXPECT_FALSE(QFileInfo(root.filePath("program/data/readme.txt")).isExecutable());
}

TEST_F(LinuxUpdateTest, TheInstallerRunsFromOurFolderOnlyWithItsDigest) {
  write("download/HalvoSetup", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
  std::string installer = root.filePath("download/HalvoSetup").toStdString();
  std::string digest = Sha256OfFile(installer).value();
  EXPECT_FALSE(LinuxLaunchSilentInstaller(paths, installer, std::string(64, '0')));
  EXPECT_FALSE(LinuxLaunchSilentInstaller(paths, root.filePath("missing").toStdString(), digest));
  EXPECT_FALSE(QFile::exists(root.filePath("updates/installer/HalvoSetup")));
  ASSERT_TRUE(LinuxLaunchSilentInstaller(paths, installer, digest));
  ASSERT_TRUE(waitFor([&] { return !read("updates/installer/ran").isEmpty(); }));
  EXPECT_EQ(read("updates/installer/ran"), "/S --dir=" + root.filePath("program").toUtf8() + "\n");
}

}  // namespace
}  // namespace halvo::host::test
