#include "desktop/panels/watch_apps_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "desktop/desktop_settings.h"
#include "panel_fixture.h"

using halvo::DesktopWatchApp;
using halvo::DesktopWatchApps;
using halvo::channel::List;
using halvo::channel::Map;
using halvo::desktop::WatchAppsDialog;
using namespace halvo::test;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

class WatchAppsTest : public PanelFixture {
protected:
  void SetUp() override {
    boot();
    rig.host.reply("listApps", List{Map{{"p", "code.exe"}, {"n", "VS Code"}, {"k", "run"}},
                                    Map{{"p", "notepad.exe"}, {"n", ""}, {"k", "installed"}},
                                    Map{{"p", "chrome.exe"}, {"n", "Chrome"}, {"k", "run"}}});
  }
  WatchAppsDialog* open() {
    halvo::desktop::showWatchAppsPicker(root.get(), services());
    WatchAppsDialog* d = nullptr;
    EXPECT_TRUE(
        spinUntil([&] { return (d = root->findChild<WatchAppsDialog*>()) != nullptr && !d->loading(); }));
    return d;
  }
  // The host reports a program in front (the context watch stays off: the scan works without it).
  void front(const char* app) { foreground(app); }
  // Whether the host was last told to report the application in front.
  bool hostWatches() const {
    const auto* call = rig.host.last("setContextWatch");
    return call && call->argumentsMap()->find("value")->asBool();
  }
};

TEST_F(WatchAppsTest, StoredChoiceIsListedAsChosenAndTogglingRestoresTheDefaults) {
  DesktopWatchApps stored;
  stored.insert(QStringLiteral("code.exe"),
                DesktopWatchApp{QStringLiteral("code.exe"), u("VS Code"), false, true, 5});
  stored.insert(QStringLiteral("foo.exe"), DesktopWatchApp{QStringLiteral("foo.exe"), QString()});
  waitFor(settings.setWatchApps(stored));
  WatchAppsDialog* d = open();
  ASSERT_TRUE(d);
  WatchAppsDialog::Sections s = d->sections();
  EXPECT_EQ(s.chosen, (QStringList{QStringLiteral("code.exe"), QStringLiteral("foo.exe")}));
  EXPECT_EQ(s.running, QStringList{QStringLiteral("chrome.exe")});
  EXPECT_EQ(s.installed, QStringList{QStringLiteral("notepad.exe")});
  EXPECT_EQ(d->footerText(), u("2 个 · 1 个截图"));

  d->toggle(QStringLiteral("code.exe"));
  d->toggle(QStringLiteral("code.exe"));
  const DesktopWatchApp* code = d->draft().find(QStringLiteral("code.exe"));
  ASSERT_TRUE(code);
  EXPECT_TRUE(code->title);
  EXPECT_FALSE(code->shots);
  EXPECT_EQ(code->intervalMin, 10);
  EXPECT_EQ(code->name, u("VS Code"));

  d->manualField()->setText(QStringLiteral(" FOO.exe "));
  QTest::keyClick(d->manualField(), Qt::Key_Return);
  EXPECT_FALSE(d->draft().find(QStringLiteral("foo.exe")));  // already chosen: removed
  EXPECT_EQ(d->manualField()->text(), QStringLiteral(" FOO.exe "));

  click(child(d, "cancel"));
  ASSERT_TRUE(spinUntil([&] { return root->findChild<WatchAppsDialog*>() == nullptr; }));
  EXPECT_EQ(settings.watchApps(), stored);
}

// The section headings in the theme colour and the apps' initials on it read on the dialog, with
// the default gold and a dark theme colour, in both appearances (the raw gold as a heading and
// white on it read 2.2:1).
TEST_F(WatchAppsTest, HeadingsAndInitialsInTheThemeColourRead) {
  DesktopWatchApps stored;
  stored.insert(QStringLiteral("code.exe"), DesktopWatchApp{QStringLiteral("code.exe"), u("VS Code")});
  waitFor(settings.setWatchApps(stored));
  for (const char* theme : {"#D9A441", "#3E5C86"}) {
    for (const char* mode : {"light", "dark"}) {
      SCOPED_TRACE(std::string(theme) + " " + mode);
      appearance.update(appearance.settings().copyWith({.themeColor = QString::fromLatin1(theme)}));
      appearance.setMode(QString::fromLatin1(mode));
      WatchAppsDialog* d = open();
      ASSERT_TRUE(d);
      const halvo::desktop::PanelLook look =
          halvo::desktop::PanelLook::of(appearance.isDark(), appearance.settings().primary());
      const auto ink = [](const QLabel* l) { return l->palette().color(QPalette::WindowText); };
      const QList<QLabel*> headings = d->findChildren<QLabel*>(QStringLiteral("section"));
      const QList<QLabel*> initials = d->findChildren<QLabel*>(QStringLiteral("initial"));
      EXPECT_FALSE(headings.isEmpty());
      EXPECT_FALSE(initials.isEmpty());
      for (const QLabel* l : headings)
        EXPECT_GE(halvo::design::contrastRatio(ink(l), look.fill), 4.5) << l->text().toStdString();
      for (const QLabel* l : initials)
        EXPECT_GE(halvo::design::contrastRatio(ink(l), look.accent), 4.5) << l->text().toStdString();
      click(child(d, "cancel"));
      ASSERT_TRUE(spinUntil([&] { return root->findChild<WatchAppsDialog*>() == nullptr; }));
    }
  }
}

TEST_F(WatchAppsTest, TheScanCountsDownOnTheClockAndCollectsForegroundApps) {
  ASSERT_FALSE(settings.contextWatch());
  WatchAppsDialog* d = open();
  d->toggle(QStringLiteral("chrome.exe"));
  front("chrome.exe");  // not scanning yet
  EXPECT_TRUE(d->found().isEmpty());
  EXPECT_FALSE(hostWatches());
  click(child(d, "scan"));
  drainEvents();
  EXPECT_TRUE(hostWatches());  // for the scan alone
  EXPECT_TRUE(d->scanning());
  EXPECT_EQ(d->scanLeft(), 90);
  for (const char* app : {"chrome.exe", "Halvo_Desk.exe", "禾沃笺匣.exe", " Figma.EXE ", "chrome.exe", ""})
    front(app);
  EXPECT_EQ(d->found(), (QStringList{QStringLiteral("figma.exe"), QStringLiteral("chrome.exe")}));
  const WatchAppsDialog::Sections s = d->sections();
  EXPECT_EQ(s.found, d->found());
  EXPECT_TRUE(s.chosen.isEmpty());  // chrome is chosen but shows under the scan's finds
  EXPECT_TRUE(child<QAbstractButton>(d, "pick_chrome.exe")->isChecked());
  advance(1000);
  EXPECT_EQ(d->scanLeft(), 89);
  for (int i = 0; i < 88; ++i) clock.advance(std::chrono::seconds(1));
  drainEvents();
  EXPECT_TRUE(d->scanning());
  advance(1000);
  EXPECT_FALSE(d->scanning());
  EXPECT_EQ(clock.activeTimers(), 0);
  // The scan kept nothing of the day and the host stops reporting with it.
  EXPECT_TRUE(context.samples().isEmpty());
  EXPECT_FALSE(hostWatches());
  EXPECT_TRUE(context.foregroundApp().isEmpty());
}

TEST_F(WatchAppsTest, ClosingTheDialogMidScanEndsTheHostsReports) {
  WatchAppsDialog* d = open();
  click(child(d, "scan"));
  drainEvents();
  ASSERT_TRUE(hostWatches());
  click(child(d, "close"));
  ASSERT_TRUE(spinUntil([&] { return root->findChild<WatchAppsDialog*>() == nullptr; }));
  drainEvents();
  EXPECT_FALSE(hostWatches());
}

TEST_F(WatchAppsTest, ASearchHidesButKeepsTheChoiceAndSaveStoresIt) {
  WatchAppsDialog* d = open();
  d->toggle(QStringLiteral("code.exe"));
  d->patch(QStringLiteral("code.exe"), [](const DesktopWatchApp& a) { return a.copyWith({}, {}, true, 30); });
  d->patch(QStringLiteral("nothere.exe"), [](const DesktopWatchApp& a) { return a.copyWith({}, false); });
  d->searchField()->setText(QStringLiteral("zzz"));
  const WatchAppsDialog::Sections s = d->sections();
  EXPECT_TRUE(s.chosen.isEmpty() && s.running.isEmpty() && s.installed.isEmpty());
  EXPECT_EQ(d->footerText(), u("1 个 · 1 个截图"));
  d->searchField()->setText(QStringLiteral("vs"));
  EXPECT_EQ(d->sections().chosen, QStringList{QStringLiteral("code.exe")});
  waitFor(d->save());
  ASSERT_TRUE(settings.watchApps().find(QStringLiteral("code.exe")));
  EXPECT_EQ(settings.watchApps().find(QStringLiteral("code.exe"))->intervalMin, 30);
  EXPECT_EQ(settings.watchApps().size(), 1);
}

}  // namespace
