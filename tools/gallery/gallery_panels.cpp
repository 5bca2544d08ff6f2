// The desktop's small windows and dialogs in their states: the quick capture on each kind, with
// a message and saving, and its settings pane.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/quick_capture_panel.h"
#include "desktop/panels/settings_pane.h"
#include "gallery_views.h"

namespace halvo::gallery {

using desktop::PanelServices;
using desktop::QuickCapturePanel;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Settings over a private store that lives as long as the gallery.
struct PanelWorld {
  QTemporaryDir dir;
  StorageService storage{dir.filePath(QStringLiteral("prefs.json"))};
  ManualClock clock;
  DesktopSettings settings{&storage, &clock};
  PanelWorld() {
    storage.initSync();
    settings.load();
  }
};

PanelWorld& world() {
  static PanelWorld w;
  return w;
}

PanelServices services() {
  PanelServices s;
  s.settings = &world().settings;
  s.clock = &world().clock;
  return s;
}

Entry quick(const QString& state, std::function<void(QuickCapturePanel*)> prepare) {
  return Entry{QStringLiteral("quick-capture-") + state, QSize(448, 608),
               [] {
                 auto* panel = new QuickCapturePanel(services());
                 panel->setFixedSize(400, 560);
                 return panel;
               },
               [prepare](QWidget* view) { prepare(static_cast<QuickCapturePanel*>(view)); }};
}

}  // namespace

QList<Entry> entriesPanels() {
  QList<Entry> list;
  list << quick(QStringLiteral("diary"), [](QuickCapturePanel* p) {
    p->setKind(CaptureKind::Diary);
    p->setMood(u("🥰"));
    p->noteField()->setPlainText(u("下午和朋友去湖边走了一圈，风很舒服。"));
  });
  list << quick(QStringLiteral("todo-empty"), [](QuickCapturePanel* p) { p->setKind(CaptureKind::Todo); });
  list << quick(QStringLiteral("ledger"), [](QuickCapturePanel* p) {
    p->setKind(CaptureKind::Ledger);
    p->setDirection(QStringLiteral("income"));
    p->amountField()->setText(QStringLiteral("128.50"));
    p->noteField()->setPlainText(u("稿费"));
  });
  list << quick(QStringLiteral("settings"), [](QuickCapturePanel* p) { p->openSettings(); });
  return list;
}

}  // namespace halvo::gallery
