// The note window's settings face, shown in the quick-capture card: the switches that matter
// while the program lives as a ball, the default note kind and screenshot scope, the about page,
// the update check, the hotkeys and ball gestures, and quitting. It keeps no state: every value
// is read from the settings, the controller and the update service at each refresh.
#pragma once

#include <QPointer>

#include <functional>

#include "core/async/task.h"
#include "desktop/panels/panel_kit.h"

class QLabel;

namespace halvo {
class DesktopController;
}

namespace halvo::desktop {

class SettingsPane : public QWidget {
  Q_OBJECT
public:
  SettingsPane(PanelServices services, std::function<void()> onBack, std::function<void()> onQuit,
               QWidget* parent = nullptr);

  // "Ctrl + Alt + Q　唤起／收起速记" and the capture line for `captureKey`.
  static QString hotkeyText(const QString& captureKey);
  // The update row's subtitle: the newer build's version when one is known.
  static QString updateText(const QString& latestVersion);

  // The switch to the full window, then the manual update check there (reported as a toast).
  // Runs on the controller, so it goes on after the pane has gone with the note window.
  static Task<> checkUpdateInFull(QPointer<DesktopController> controller);
  // The switch to the full window, then the about page on the app's navigator.
  static Task<> openAboutInFull(QPointer<DesktopController> controller);

  void refresh();

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct SwitchRow {
    PanelSwitch* sw = nullptr;
    QLabel* title = nullptr;
    QLabel* hint = nullptr;
  };
  QWidget* switchRow(const QString& name, const QString& title, const QString& hint,
                     std::function<void(bool)> change, SwitchRow* out);
  QWidget* linkRow(const QString& name, const QString& title, QLabel** subtitle, GlyphMark** mark,
                   std::function<void()> tap);

  PanelServices s_;
  std::function<void()> onBack_, onQuit_;
  PanelLook look_;
  QList<SwitchRow> switches_;
  QList<PanelChip*> kindChips_;
  QList<PanelChip*> scopeChips_;
  QList<QLabel*> titles_;
  QList<QLabel*> hints_;
  QList<FillBox*> dividers_;
  QLabel* updateSub_ = nullptr;
  GlyphMark* updateMark_ = nullptr;
  QLabel* hotkeySub_ = nullptr;
  GlyphButton* back_ = nullptr;
};

}  // namespace halvo::desktop
