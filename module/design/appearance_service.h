// The user's appearance record and the one service that owns it for the whole app module:
// loaded from the preferences store at start-up, saved on every change, and the source of
// the dark flag and accent that the palette and the themes are built from.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace halvo {

class StorageService;

class AppearanceSettings {
public:
  static constexpr const char* kStoreKey = "diary_appearance";
  static constexpr const char* kMigratedKey = "diary_appearance_color_migrated_v16";
  static constexpr const char* kDefaultTheme = "#B0392E";
  static constexpr const char* kDefaultSecondary = "#C8A063";
  static constexpr const char* kLegacyTheme = "#7A9988";

  QString themeColor = kDefaultTheme;
  QString secondaryColor = kDefaultSecondary;
  QString colorMode = QStringLiteral("single");
  int gradientAngle = 135;
  QString fontFamily = QStringLiteral("system");
  bool darkMode = false;
  QString mode = QStringLiteral("auto");
  QString fontSize = QStringLiteral("medium");
  bool useGradient = false;
  QString pageStyle = QStringLiteral("zen");

  // Reads each key on its own; a missing or unusable value gives that field's default and
  // leaves the other fields as stored.
  static AppearanceSettings fromJson(const QJsonObject& map);
  QJsonObject toJson() const;

  struct Changes {
    std::optional<QString> themeColor;
    std::optional<QString> secondaryColor;
    std::optional<QString> mode;
    std::optional<bool> darkMode;
  };
  AppearanceSettings copyWith(const Changes& changes) const;

  static QColor hex(const QString& text);
  static bool isHex(const QString& text);

  QColor primary() const { return hex(themeColor); }
  QColor secondary() const { return hex(secondaryColor); }
  QList<QColor> themeGradient() const;

  friend bool operator==(const AppearanceSettings&, const AppearanceSettings&) = default;
};

class AppearanceService : public QObject {
  Q_OBJECT
public:
  explicit AppearanceService(StorageService* storage, QObject* parent = nullptr);

  // Reads the stored record and runs the one-time colour repair; notifies nobody.
  void load();
  void update(const AppearanceSettings& settings);
  void setMode(const QString& mode);
  void setSystemDark(bool dark);

  const AppearanceSettings& settings() const { return settings_; }
  bool systemDark() const { return systemDark_; }
  bool isDark() const;

  // Makes this service findable from `root` and every widget below it (appearanceOf).
  void provideTo(QWidget* root);

signals:
  void changed();

private:
  void migrateLegacyDefaultColor();
  void store();

  StorageService* storage_;
  AppearanceSettings settings_;
  bool systemDark_ = false;
};

// The service above `w` in the widget tree (none when no ancestor provides one).
AppearanceService* appearanceServiceOf(const QWidget* w);
// Its current settings, repainting `w` whenever the service notifies; the defaults without one.
AppearanceSettings appearanceOf(QWidget* w);
// Top-left to bottom-right over the appearance's gradient colours, across `rect`.
QLinearGradient themeGradient(QWidget* w, const QRectF& rect);

}  // namespace halvo
