// Whether the system asks for dark colours, and when that changes. On Windows it is the
// registry's "AppsUseLightTheme" (0 = dark); on Linux the desktop portal's
// org.freedesktop.appearance color-scheme (1 = dark, 2 = light), else the palette's window colour.
// The portal answers asynchronously: until it does (and when it has no preference) the palette
// decides, so start-up never waits for the session bus.
#pragma once

#include <QObject>

#include <optional>

class QPalette;

namespace halvo::desktop {

class SystemColorScheme : public QObject {
  Q_OBJECT
public:
  explicit SystemColorScheme(QObject* parent = nullptr);

  bool dark() const { return dark_; }

  // The rules, public for tests: the portal's value (none, 0 = no preference) over the palette.
  static bool darkFromPortal(std::optional<uint> portalValue, bool paletteDark);
  static bool paletteIsDark(const QPalette& palette);

signals:
  void changed(bool dark);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
  void onPortalSettingChanged(const QString& group, const QString& key, const QVariant& value);

private:
  void reevaluate();
  void askPortal();

  std::optional<uint> portal_;
  bool dark_ = false;
};

}  // namespace halvo::desktop
