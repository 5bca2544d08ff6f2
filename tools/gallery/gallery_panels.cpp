// The desktop's small windows and dialogs in their states: the quick capture on each kind, with
// a message and saving, and its settings pane.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "channel/messenger_pair.h"
#include "channel/method_channel.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "design/appearance_service.h"
#include "design/glass_dialog.h"
#include "desktop/channel_read.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/awareness_quick_panel.h"
#include "desktop/panels/awareness_settings.h"
#include "desktop/panels/display_settings.h"
#include "desktop/panels/quick_capture_panel.h"
#include "desktop/panels/screen_diary_panel.h"
#include "desktop/panels/settings_pane.h"
#include "desktop/panels/topic_panel.h"
#include "desktop/panels/update_dialog.h"
#include "desktop/panels/watch_apps_dialog.h"
#include "desktop/services/topic_service.h"
#include "gallery_views.h"
#include "services/desktop_screen_service.h"

namespace halvo::gallery {

using desktop::AwarenessQuickPanel;
using desktop::PanelServices;
using desktop::QuickCapturePanel;
using desktop::ScreenDiaryPanel;
using desktop::showAwarenessSettings;
using desktop::showDesktopDisplaySettings;
using desktop::TopicPanel;
using desktop::UpdateDialog;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Recognises every picture as the same afternoon.
class GalleryScreen : public DesktopScreenService {
public:
  Task<std::optional<ScreenDraft>> createDraft(QString, QString, QString, bool) override {
    co_return ScreenDraft{QStringLiteral("g1"),
                          QStringLiteral("done"),
                          u("午后读书"),
                          u("下午在窗边读完了《夜航西飞》的最后两章，阳光很好，茶凉了也没注意。"),
                          u("😌"),
                          u("读书,周末"),
                          {},
                          u("夜航西飞 第十九章 …")};
  }
  Task<std::optional<ScreenDraft>> pollDraft(QString) override { co_return std::nullopt; }
  Task<QString> confirm(QString, QString, QString, QString, QString, QString) override {
    co_return QString();
  }
  Task<> feedback(QString, QString, QString, QString) override { co_return; }
  Task<QString> submitDirect(QString, QString, QString, QString, QString) override { co_return QString(); }
  Task<QString> submitInBackground(QString, QString, QString) override { co_return QString(); }
};

// Settings over a private store, and a controller over a host end that answers every call and
// hands out one painted screenshot; all live as long as the gallery.
struct PanelWorld {
  QTemporaryDir dir;
  StorageService storage{dir.filePath(QStringLiteral("prefs.json"))};
  ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0))};
  DesktopSettings settings{&storage, &clock};
  channel::MessengerPair pair;
  channel::MethodChannel host{pair.first(), "halvo/desktop"};
  DesktopBridge bridge{&pair.second()};
  DesktopController controller{&bridge, &settings, &clock};
  GalleryScreen screen;
  TopicService topics{&storage, dir.filePath(QStringLiteral("materials.json")), &clock};
  // The appearance the program hands its panels (they take their look from it, not from the
  // widget tree they are not yet part of when built): the pass's, light or dark, in its colour.
  AppearanceService appearance{&storage};
  QString shot;
  PanelWorld() {
    storage.initSync();
    settings.load();
    shot = dir.filePath(QStringLiteral("cap_gallery.jpg"));
    QImage img(960, 600, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 960, 600);
    g.setColorAt(0, QColor(0x3B, 0x6E, 0x8F));
    g.setColorAt(1, QColor(0xE8, 0xC4, 0x6B));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(80, 70, 800, 460), QColor(250, 248, 240));
    p.setPen(QColor(60, 60, 60));
    for (int y = 120; y < 500; y += 34) p.drawLine(120, y, 120 + (y * 7) % 600 + 100, y);
    p.end();
    img.save(shot, "JPG");
    host.setMethodCallHandler(
        [this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> r) {
          if (call.method == "captureScreen") {
            r->success(channel::Map{{"path", toChannel(shot)}, {"app_name", "chrome.exe"}});
          } else {
            r->success();
          }
        });
    controller.setScreen(&screen);
    controller.currentUser = [] { return QStringLiteral("g"); };
    waitFor(controller.bootstrap());
  }
  void copy(const char* text) {
    host.invokeMethod("onClipboard", channel::Map{{"text", toChannel(u(text))}});
  }
};

PanelWorld& world() {
  static PanelWorld w;
  return w;
}

PanelServices services() {
  PanelServices s;
  AppearanceSettings look = world().appearance.settings();
  const bool dark = qApp->property("galleryDark").toBool();
  look.mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
  look.darkMode = dark;
  if (const QString theme = qApp->property("galleryTheme").toString(); !theme.isEmpty()) look.themeColor = theme;
  if (!(look == world().appearance.settings())) world().appearance.update(look);
  s.appearance = &world().appearance;
  s.settings = &world().settings;
  s.controller = &world().controller;
  s.screen = &world().screen;
  s.topic = &world().topics;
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

Entry diary(const QString& state, std::function<void()> setUp,
            std::function<void(ScreenDiaryPanel*)> prepare = {}) {
  return Entry{QStringLiteral("screen-diary-") + state, QSize(640, 720),
               [setUp] {
                 setUp();
                 auto* panel = new ScreenDiaryPanel(services());
                 panel->setMinimumSize(592, 672);
                 return panel;
               },
               [prepare](QWidget* view) {
                 if (prepare) prepare(static_cast<ScreenDiaryPanel*>(view));
               }};
}

// A page for a dialog to open over: the dialog opens once the page is on screen.
Entry overlay(const QString& name, QSize size, std::function<void(QWidget*)> open) {
  return Entry{name, size, [] { return new QWidget; }, [open](QWidget* view) { open(view->window()); }};
}

UpdateInfo sampleUpdate(bool mandatory) {
  UpdateInfo i;
  i.version = QStringLiteral("1.9.0");
  i.url = QStringLiteral("https://halvo.space/download/HalvoSetup-1.9.0.exe");
  i.mandatory = mandatory;
  i.size = 48 * 1048576 + 314572;
  i.notes = u("· 截屏记日记支持自由框选\n· 速记面板回车直接存待办\n· 修复托盘菜单偶尔不响应");
  return i;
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
  list << diary(
      QStringLiteral("fresh-shot"), [] { waitFor(world().controller.startScreenDiary()); },
      [](ScreenDiaryPanel* p) { p->tagField()->setFocus(); });
  list << diary(
      QStringLiteral("fresh-shot-large"), [] { waitFor(world().controller.startScreenDiary()); },
      [](ScreenDiaryPanel* p) {
        p->toggleShot();
        p->toggleOcr();
      });
  // Two copied texts wait in the queue (each entry may be drawn on its own, see --shard).
  const auto queued = [] {
    PanelWorld& w = world();
    if (!w.controller.hasPending()) {
      // Copied while the clipboard watch was on; the settings' pictures show it off again.
      waitFor(w.settings.setClipboardWatch(true));
      w.copy("明天上午十点和设计组过一遍新版首页的动效，记得带上上周的录屏");
      w.copy("短句");
      for (int i = 0; i < 1000 && w.controller.pendingItems().size() < 2; ++i)
        QCoreApplication::processEvents();
      waitFor(w.settings.setClipboardWatch(false));
      w.clock.advance(std::chrono::minutes(75));
      QCoreApplication::processEvents();
    }
    waitFor(w.controller.openPending());
  };
  list << diary(QStringLiteral("queue"), queued);
  list << diary(QStringLiteral("open-text-item"), queued,
                [](ScreenDiaryPanel* p) { p->open(world().controller.pendingItems().first()); });
  // The awareness entries set the switches they show, whatever an entry before them left.
  const auto watch = [](bool on) {
    waitFor(world().settings.setContextWatch(on));
    waitFor(world().settings.setContextPace(on));
  };
  list << Entry{QStringLiteral("awareness-quick-collapsed"),
                QSize(368, 478),
                [watch] {
                  watch(false);
                  auto* p = new AwarenessQuickPanel(services());
                  p->setFixedSize(320, 430);
                  return p;
                },
                {}};
  list << Entry{QStringLiteral("awareness-quick-expanded"), QSize(368, 478),
                [watch] {
                  watch(true);
                  auto* p = new AwarenessQuickPanel(services());
                  p->setFixedSize(320, 430);
                  return p;
                },
                [](QWidget* v) { static_cast<AwarenessQuickPanel*>(v)->toggleExpanded(); }};
  list << overlay(QStringLiteral("awareness-settings"), QSize(720, 720), [watch](QWidget* w) {
    watch(true);
    showAwarenessSettings(w, services());
  });
  list << overlay(QStringLiteral("watch-apps"), QSize(720, 760), [](QWidget* w) {
    DesktopWatchApps apps;
    apps.insert(QStringLiteral("code.exe"),
                DesktopWatchApp{QStringLiteral("code.exe"), u("VS Code"), true, true, 15});
    waitFor(world().settings.setWatchApps(apps));
    desktop::showWatchAppsPicker(w, services());
  });
  list << overlay(QStringLiteral("display-settings"), QSize(680, 720),
                  [](QWidget* w) { showDesktopDisplaySettings(w, services()); });
  // A dark theme colour: the selected chips' labels stay readable on the dark dialog.
  Entry indigo = overlay(QStringLiteral("display-settings-indigo"), QSize(680, 720),
                         [](QWidget* w) { showDesktopDisplaySettings(w, services()); });
  indigo.themeColor = QStringLiteral("#3E5C86");
  list << indigo;
  list << overlay(QStringLiteral("update-dialog-optional"), QSize(620, 600),
                  [](QWidget* w) { UpdateDialog::show(w, sampleUpdate(false), services()); });
  list << overlay(QStringLiteral("update-dialog-mandatory"), QSize(620, 600),
                  [](QWidget* w) { UpdateDialog::show(w, sampleUpdate(true), services()); });
  // The form shows while no topic runs: the one topic-active starts is ended first.
  list << overlay(QStringLiteral("topic-form"), QSize(720, 760), [](QWidget* w) {
    if (const std::optional<Topic> active = world().topics.activeTopic())
      waitFor(world().topics.deleteTopic(active->id));
    TopicPanel::showOver(w, services());
  });
  list << overlay(QStringLiteral("topic-active"), QSize(720, 760), [](QWidget* w) {
    PanelWorld& world_ = world();
    if (!world_.topics.activeTopic()) {
      waitFor(world_.topics.createTopic(u("提示词返工"), u("统计提示词返工次数、找出反复改的用词"),
                                        {u("提示词"), u("prompt"), u("返工")}, {QStringLiteral("code.exe")}));
      for (const char* t :
           {"把 prompt 第三段重写成更短的版本", "返工：提示词里的语气还是太硬", "提示词 v4 定稿"}) {
        world_.clock.advance(std::chrono::minutes(7));
        world_.topics.ingest(QStringLiteral("code.exe"), u(t));
      }
    }
    TopicPanel::showOver(w, services());
  });
  return list;
}

}  // namespace halvo::gallery
