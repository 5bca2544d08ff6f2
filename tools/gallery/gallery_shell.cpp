// The full window: expanded and collapsed, a module opened from a pinned shortcut, the edit mode
// of the shortcuts and the quick switcher over it.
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
  return new desktop::DesktopFullShell(w.services(), nullptr, &w.clock);
}

// The gallery draws each entry light and dark: the shell follows the page's palette.
void followPalette(QWidget* view) {
  const bool dark = design::DQ::read(view).dark;
  AppearanceSettings look = world().appearance.settings();
  look.mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
  look.darkMode = dark;
  world().appearance.update(look);
}

}  // namespace

QList<Entry> entriesShell() {
  QList<Entry> list;
  auto e = [](const QString& name, QSize size, std::function<void(desktop::DesktopFullShell*)> prepare) {
    return Entry{name, size, [] { return makeShell(); },
                 [prepare](QWidget* view) {
                   followPalette(view);
                   auto* shell = static_cast<desktop::DesktopFullShell*>(view);
                   if (prepare) prepare(shell);
                 }};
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
  return list;
}

}  // namespace halvo::gallery
