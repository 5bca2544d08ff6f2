// The dialog that presents a found update and carries it through download, hand-over to the host
// and quitting. A mandatory update cannot be dismissed: no cross, no "以后再说", the barrier does
// not close it; after a failure "关闭" still does.
#pragma once

#include <QPointer>

#include <functional>

#include "core/async/task.h"
#include "desktop/panels/panel_kit.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/shell/desktop_full_shell_state.h"

class QProgressBar;

namespace halvo::design {
class GlassDialog;
}

namespace halvo::desktop {

class UpdateDialog : public QWidget {
  Q_OBJECT
public:
  enum class Phase { Idle, Downloading, Applying, Error };

  // "1.0 MB" for sizes of a mebibyte and more, else the whole kibibytes: "1023 KB".
  static QString sizeText(qint64 bytes);
  // The download's whole percentage (truncated).
  static int percentOf(double progress);
  // A filled chip's label (the new version, 必须更新): white, or brought toward black as far as
  // a light fill needs.
  static QColor chipLabel(const QColor& fill);
  // The header band (the theme colour running into a lighter shade of it) and the ink of its title
  // and glyphs: white where it reads on both ends, else as InkOnGradient gives it (dark on the
  // default gold, where white read 2.2:1).
  static InkOnGradient headerBand(const QColor& accent);

  // Opens the dialog over the window of `context`; completes when it closes.
  static Task<> show(QWidget* context, UpdateInfo info, PanelServices services);

  UpdateDialog(UpdateInfo info, PanelServices services, design::GlassDialog* host, QWidget* parent = nullptr);

  Phase phase() const { return phase_; }
  double progress() const { return progress_; }
  QString errorText() const { return errorText_; }
  Task<> run();
  Task<> later();
  // How the program ends after a hand-over; the controller's bridge by default.
  std::function<void()> quit;

private:
  void render();

  UpdateInfo info_;
  PanelServices s_;
  QPointer<design::GlassDialog> host_;
  PanelLook look_;
  Phase phase_ = Phase::Idle;
  double progress_ = 0;
  QString errorText_;

  QLabel* title_ = nullptr;
  GlyphButton* close_ = nullptr;
  QWidget* notes_ = nullptr;
  QWidget* progressBlock_ = nullptr;
  QLabel* progressText_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* progressHint_ = nullptr;
  QWidget* errorBlock_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLabel* sizeLine_ = nullptr;
  PanelButton* laterButton_ = nullptr;
  PanelButton* closeButton_ = nullptr;
  PanelButton* primary_ = nullptr;
  QLabel* busyText_ = nullptr;
};

}  // namespace halvo::desktop
