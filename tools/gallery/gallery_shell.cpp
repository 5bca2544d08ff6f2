// The full window: expanded and collapsed, a module opened from a pinned shortcut, the edit mode
// of the shortcuts and the quick switcher over it.
#include <QApplication>

#include "design/dq.h"
#include "desktop/shell/desktop_full_shell.h"
#include "gallery_views.h"
#include "models/user_info.h"
#include "support/shell_world.h"

namespace halvo::gallery {

namespace {

// The services a shell reads, once for the whole gallery, with a signed-in user and three
// shortcuts.
struct GalleryWorld : test::ShellWorld {
  GalleryWorld() {
    waitFor(
        settings.setHomeWidgets({QStringLiteral("diary"), QStringLiteral("todo"), QStringLiteral("ledger")}));
    waitFor(settings.setContextWatch(true));
    waitFor(storage.setString(QStringLiteral("moru_id"), QStringLiteral("10086")));
    UserInfo me;
    me.flowerName = QString::fromUtf8("小禾");
    me.avatarUrl = QStringLiteral("/images/p2.jpg");
    auth.setUserInfo(me);
    AppearanceSettings look = appearance.settings();
    look.themeColor = QStringLiteral("#D9A441");
    look.secondaryColor = QStringLiteral("#E8C46B");
    appearance.update(look);
  }
};

// Never destroyed: its objects must not outlive the application object at exit.
GalleryWorld& world() {
  static GalleryWorld* w = new GalleryWorld;
  return *w;
}

desktop::DesktopFullShell* makeShell() {
  GalleryWorld& w = world();
  // Every entry is a first full window, on the home: not the module an earlier entry's window
  // was left on.
  w.bus.keepShownModule(QString(), QString());
  return new desktop::DesktopFullShell(w.services(), nullptr, &w.clock);
}

// The gallery draws each entry light and dark: the shell follows the page's palette, in the
// entry's theme colour.
void followPalette(QWidget* view, const QString& theme) {
  const bool dark = design::DQ::read(view).dark;
  AppearanceSettings look = world().appearance.settings();
  look.mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
  look.darkMode = dark;
  look.themeColor = theme;
  world().appearance.update(look);
}

}  // namespace

QList<Entry> entriesShell() {
  QList<Entry> list;
  auto e = [](const QString& name, QSize size, std::function<void(desktop::DesktopFullShell*)> prepare,
              const QString& theme = QStringLiteral("#D9A441")) {
    return Entry{name, size,
                 [theme] {
                   // The colour before the shell is built: every page of it is made in it.
                   const bool dark = qApp->property("galleryDark").toBool();
                   AppearanceSettings look = world().appearance.settings();
                   look.themeColor = theme;
                   look.mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
                   look.darkMode = dark;
                   world().appearance.update(look);
                   return makeShell();
                 },
                 [prepare, theme](QWidget* view) {
                   followPalette(view, theme);
                   auto* shell = static_cast<desktop::DesktopFullShell*>(view);
                   if (prepare) prepare(shell);
                 },
                 theme == QLatin1String("#D9A441") ? QString() : theme};
  };
  list << e("desktop-full-shell-wide", QSize(1328, 848), nullptr);
  list << e("desktop-full-shell-narrow", QSize(1047, 768), nullptr);
  list << e("desktop-full-shell-ledger", QSize(1328, 848),
            [](desktop::DesktopFullShell* shell) { shell->openModuleById(QStringLiteral("ledger")); });
  list << e("desktop-full-shell-editing", QSize(1328, 848),
            [](desktop::DesktopFullShell* shell) { shell->toggleEditingShortcuts(); });
  list << e("desktop-full-shell-morph", QSize(1328, 848), [](desktop::DesktopFullShell* shell) {
    // Held a third of the way through the ball-to-window morph.
    requestDesktopMorph();
    shell->onMorphRequest();
    shell->morphAnimation()->pause();
    shell->morphAnimation()->setCurrentTime(desktop::DesktopFullShell::kMorphMs / 3);
  });
  list << e("desktop-full-shell-switcher", QSize(1328, 848),
            [](desktop::DesktopFullShell* shell) { shell->openQuickSwitcher(); });
  // The smallest window (960 x 640 inside the stage's margins): the collapsed navigation with
  // its avatar, and the ledger's home with its floating button.
  list << e("desktop-full-shell-smallest", QSize(1008, 688), nullptr);
  list << e("desktop-full-shell-smallest-ledger", QSize(1008, 688),
            [](desktop::DesktopFullShell* shell) { shell->openModuleById(QStringLiteral("ledger")); });
  // A dark theme colour (靛蓝): the selected row and the letters home's selected segment.
  list << e("desktop-full-shell-indigo", QSize(1328, 848), nullptr, QStringLiteral("#3E5C86"));
  return list;
}

}  // namespace halvo::gallery
