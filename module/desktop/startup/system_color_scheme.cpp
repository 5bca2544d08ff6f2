#include "desktop/startup/system_color_scheme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QSettings>
#include <QVariant>

#ifdef HALVO_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace halvo::desktop {

namespace {
#ifdef HALVO_HAS_DBUS
constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearanceGroup = "org.freedesktop.appearance";
constexpr const char* kSchemeKey = "color-scheme";

// The portal wraps the value in one or two variants depending on its version.
std::optional<uint> unwrapScheme(QVariant value) {
  for (int i = 0;
       i < 3 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
    value = value.value<QDBusVariant>().variant();
  bool ok = false;
  const uint scheme = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  return scheme;
}
#endif
}  // namespace

SystemColorScheme::SystemColorScheme(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installEventFilter(this);
  dark_ = false;
  reevaluate();
  askPortal();
}

bool SystemColorScheme::darkFromPortal(std::optional<uint> portalValue, bool paletteDark) {
  if (portalValue == 1u) return true;
  if (portalValue == 2u) return false;
  return paletteDark;
}

bool SystemColorScheme::paletteIsDark(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window);
  const QColor text = palette.color(QPalette::WindowText);
  return window.lightness() < text.lightness();
}

void SystemColorScheme::reevaluate() {
  bool dark = false;
#ifdef Q_OS_WIN
  QSettings personalize(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
  dark = light.isValid() ? light.toInt() == 0 : false;
#else
  dark = darkFromPortal(portal_, paletteIsDark(QGuiApplication::palette()));
#endif
  if (dark == dark_) return;
  dark_ = dark;
  emit changed(dark_);
}

void SystemColorScheme::askPortal() {
#ifdef HALVO_HAS_DBUS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
              QString::fromLatin1(kSettingsInterface), QStringLiteral("SettingChanged"), this,
              SLOT(onPortalSettingChanged(QString, QString, QVariant)));
  QDBusMessage read =
      QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                     QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
  read << QString::fromLatin1(kAppearanceGroup) << QString::fromLatin1(kSchemeKey);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    portal_ = unwrapScheme(reply.arguments().constFirst());
    reevaluate();
  });
#endif
}

void SystemColorScheme::onPortalSettingChanged(const QString& group, const QString& key,
                                               const QVariant& value) {
#ifdef HALVO_HAS_DBUS
  if (group != QLatin1String(kAppearanceGroup) || key != QLatin1String(kSchemeKey)) return;
  portal_ = unwrapScheme(value);
  reevaluate();
#else
  Q_UNUSED(group);
  Q_UNUSED(key);
  Q_UNUSED(value);
#endif
}

bool SystemColorScheme::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp &&
      (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
    reevaluate();
  return QObject::eventFilter(watched, event);
}

}  // namespace halvo::desktop
