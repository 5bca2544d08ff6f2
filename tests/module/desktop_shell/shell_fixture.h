// A full shell in a window over a scripted host: real settings, bus, appearance and session on
// a temporary store, the controller on a hand-moved clock, app-wide messages attached.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "../desktop/desktop_fixture.h"
#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/shell/desktop_full_shell.h"
#include "desktop/shell/quick_switcher.h"
#include "desktop/shell/side_nav.h"
#include "desktop/widgets/desktop_guide.h"
#include "services/auth_service.h"

namespace halvo::test {

using desktop::DesktopFullShell;
using desktop::DesktopFullShellState;
using desktop::FullShellServices;

class ShellFixture : public ::testing::Test {
protected:
  ShellFixture() {
    resetDesktopRequests();
    storage.initSync();
    rig.host.reply("getAutoStart", false);
    rig.host.hideAndShowAWindow();
    controller.setBus(&bus);
    root = std::make_unique<QWidget>();
    root->resize(1280, 800);
    new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), root.get());
    appearance.provideTo(root.get());
    AppUi::attach(root.get());
    root->show();
  }
  ~ShellFixture() override {
    AppUi::attach(nullptr);
    root.reset();
    settle();
    resetDesktopRequests();
  }

  FullShellServices services() {
    FullShellServices s;
    s.appearance = &appearance;
    s.bus = &bus;
    s.settings = &settings;
    s.controller = &controller;
    s.auth = &auth;
    s.update = update;
    s.guide = guide;
    s.showAwarenessSettings = [this](QWidget*) -> Task<> {
      ++awarenessOpened;
      co_return;
    };
    return s;
  }

  // A shell filling the window, shown, past its first frame.
  DesktopFullShell* makeShell(QSize size = QSize(1280, 800)) {
    root->resize(size);
    shell = new DesktopFullShell(services(), root.get(), &clock);
    shell->setGeometry(root->rect());
    shell->show();
    QApplication::setActiveWindow(root.get());
    EXPECT_TRUE(spinUntil([&] { return shell->firstFrameDone(); }));
    drainEvents();
    return shell;
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  }
  // Press and release with the loop run between, so clicks in a row never make a double click.
  static void click(QWidget* w, QPoint at = {}) {
    ASSERT_TRUE(w);
    QPoint p = at.isNull() ? w->rect().center() : at;
    // The events go to the widget given; real input reaches the deepest one under the pointer.
    if (QWidget* inner = w->childAt(p)) {
      p = inner->mapFrom(w, p);
      w = inner;
    }
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    settle();
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    settle();
  }
  // A key press delivered where the keyboard focus is (the shell itself when nothing inside it
  // has taken it).
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = shell;
    ASSERT_TRUE(target);
    QTest::keyClick(target, k, mods);
    settle();
  }
  // Runs a settings write to its end.
  void run(Task<> task) {
    waitFor(std::move(task));
    drainEvents();
  }
  design::GlassDialog* openDialog() const {
    const auto dialogs = root->findChildren<design::GlassDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
  }
  int titlebarMessages() const { return rig.host.count("setTitlebarTheme"); }

  BridgeRig rig;
  QTemporaryDir dir;
  StorageService storage{dir.filePath("preferences.json")};
  CredentialStore credentials{dir.path(), CredentialStore::Backend::File};
  ApiClient client{&storage, &credentials};
  Api api{&client};
  ManualClock clock;
  DesktopSettings settings{&storage, &clock};
  DesktopController controller{&rig.bridge, &settings, &clock};
  DesktopBus bus;
  AppearanceService appearance{&storage};
  AuthService auth{&storage, &api, &credentials, &clock};
  std::unique_ptr<QWidget> root;
  DesktopFullShell* shell = nullptr;
  DesktopUpdateService* update = nullptr;  // none unless a test gives one
  DesktopGuide* guide = nullptr;           // the coach marks: none unless a test gives them
  int awarenessOpened = 0;
};

}  // namespace halvo::test
