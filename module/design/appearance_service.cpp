#include "design/appearance_service.h"

#include <QJsonValue>
#include <QWidget>

#include "core/storage/storage_service.h"

namespace halvo {

namespace {

// The value of a hex digit, or -1.
int hexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

const QStringList& modes() {
  static const QStringList m{QStringLiteral("auto"), QStringLiteral("light"), QStringLiteral("dark")};
  return m;
}

// The text of a JSON value as a dynamic language would print it; "null" when missing.
QString textOf(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String:
      return v.toString();
    case QJsonValue::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      const double d = v.toDouble();
      return d == static_cast<qint64>(d) ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    }
    case QJsonValue::Undefined:
    case QJsonValue::Null:
      return QStringLiteral("null");
    default:
      return QString();
  }
}

// A text field: its text when the value is a text, else the field's default. A list or a
// number where a name belongs is not a name.
QString textField(const QJsonObject& m, const char* key, const QString& fallback) {
  const QJsonValue v = m.value(QLatin1String(key));
  return v.isString() ? v.toString() : fallback;
}

}  // namespace

AppearanceSettings AppearanceSettings::fromJson(const QJsonObject& m) {
  AppearanceSettings s;
  const QString theme = textOf(m.value(QLatin1String("themeColor")));
  s.themeColor = isHex(theme) ? theme : QString::fromLatin1(kDefaultTheme);
  const QString second = textOf(m.value(QLatin1String("secondaryColor")));
  s.secondaryColor = isHex(second) ? second : QString::fromLatin1(kDefaultSecondary);

  // Only an integer angle among the four counts; any other value (a real, a text) falls back
  // for this field alone.
  const QJsonValue angle = m.value(QLatin1String("gradientAngle"));
  const double a = angle.toDouble(-1);
  const bool integral = angle.isDouble() && a == static_cast<int>(a);
  s.gradientAngle = integral && (a == 45 || a == 90 || a == 135 || a == 180) ? static_cast<int>(a) : 135;

  s.darkMode = m.value(QLatin1String("darkMode")).isBool() && m.value(QLatin1String("darkMode")).toBool();
  const QJsonValue modeValue = m.value(QLatin1String("mode"));
  const QString mode = modeValue.isUndefined() || modeValue.isNull() ? QString() : textOf(modeValue);
  s.mode = modes().contains(mode) ? mode : (s.darkMode ? QStringLiteral("dark") : QStringLiteral("light"));

  s.colorMode = m.value(QLatin1String("colorMode")) == QJsonValue(QStringLiteral("duo"))
                    ? QStringLiteral("duo")
                    : QStringLiteral("single");
  s.fontFamily = textField(m, "fontFamily", QStringLiteral("system"));
  s.fontSize = textField(m, "fontSize", QStringLiteral("medium"));
  s.pageStyle = textField(m, "pageStyle", QStringLiteral("zen"));
  const QJsonValue grad = m.value(QLatin1String("useGradient"));
  s.useGradient = grad.isBool() && grad.toBool();
  return s;
}

QJsonObject AppearanceSettings::toJson() const {
  QJsonObject o;
  o.insert(QStringLiteral("themeColor"), themeColor);
  o.insert(QStringLiteral("secondaryColor"), secondaryColor);
  o.insert(QStringLiteral("colorMode"), colorMode);
  o.insert(QStringLiteral("gradientAngle"), gradientAngle);
  o.insert(QStringLiteral("fontFamily"), fontFamily);
  o.insert(QStringLiteral("darkMode"), darkMode);
  o.insert(QStringLiteral("mode"), mode);
  o.insert(QStringLiteral("fontSize"), fontSize);
  o.insert(QStringLiteral("useGradient"), useGradient);
  o.insert(QStringLiteral("pageStyle"), pageStyle);
  return o;
}

AppearanceSettings AppearanceSettings::copyWith(const Changes& c) const {
  AppearanceSettings s = *this;
  if (c.themeColor) s.themeColor = *c.themeColor;
  if (c.secondaryColor) s.secondaryColor = *c.secondaryColor;
  // The two brightness fields never disagree in a copy.
  if (c.mode) {
    s.mode = *c.mode;
    s.darkMode = *c.mode == QLatin1String("dark");
  } else if (c.darkMode) {
    s.darkMode = *c.darkMode;
    s.mode = *c.darkMode ? QStringLiteral("dark") : QStringLiteral("light");
  }
  return s;
}

QColor AppearanceSettings::hex(const QString& text) {
  // Only plain hex digits: a sign, a space or "0x" inside the text is not a colour. Read by hand:
  // the colours are read before the first frame, where compiling a pattern costs more than this.
  quint32 v = 0xFF;
  const qsizetype n = text.size() - 1;
  if (n > 6) return QColor::fromRgba(0xFF7A9988u);
  for (qsizetype i = 1; i <= n; ++i) {
    const int d = hexDigitValue(text.at(i));
    if (d < 0) return QColor::fromRgba(0xFF7A9988u);
    v = v << 4 | static_cast<quint32>(d);
  }
  return QColor::fromRgba(v);
}

bool AppearanceSettings::isHex(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() != 7 || t.at(0) != QLatin1Char('#')) return false;
  for (qsizetype i = 1; i < 7; ++i)
    if (hexDigitValue(t.at(i)) < 0) return false;
  return true;
}

QList<QColor> AppearanceSettings::themeGradient() const {
  return colorMode == QLatin1String("duo") ? QList<QColor>{primary(), secondary()}
                                           : QList<QColor>{primary(), primary()};
}

AppearanceService::AppearanceService(StorageService* storage, QObject* parent)
    : QObject(parent), storage_(storage) {}

void AppearanceService::load() {
  const std::optional<QJsonObject> stored =
      storage_->getJson(QString::fromLatin1(AppearanceSettings::kStoreKey));
  // A first run has nothing to repair: no legacy colour can exist yet. Mark the repair done, so
  // a colour chosen in this first run (the legacy one is also a preset) is not taken back at
  // the next start.
  if (!stored) {
    (void)storage_->setBool(QString::fromLatin1(AppearanceSettings::kMigratedKey), true);
    return;
  }
  settings_ = AppearanceSettings::fromJson(*stored);
  migrateLegacyDefaultColor();
}

void AppearanceService::migrateLegacyDefaultColor() {
  const QString flag = QString::fromLatin1(AppearanceSettings::kMigratedKey);
  if (storage_->getBool(flag)) return;
  // The flag goes first so that a crash during the repair never repeats it over a colour the
  // user has chosen since.
  (void)storage_->setBool(flag, true);
  if (settings_.themeColor.toUpper() == QLatin1String(AppearanceSettings::kLegacyTheme)) {
    settings_ = settings_.copyWith({QString::fromLatin1(AppearanceSettings::kDefaultTheme),
                                    QString::fromLatin1(AppearanceSettings::kDefaultSecondary),
                                    {},
                                    {}});
    store();
  }
}

void AppearanceService::store() {
  (void)storage_->setJson(QString::fromLatin1(AppearanceSettings::kStoreKey), settings_.toJson());
}

void AppearanceService::update(const AppearanceSettings& settings) {
  settings_ = settings;
  store();
  emit changed();
}

void AppearanceService::setMode(const QString& mode) {
  if (!modes().contains(mode) || mode == settings_.mode) return;
  update(settings_.copyWith({{}, {}, mode, {}}));
}

void AppearanceService::setSystemDark(bool dark) {
  if (dark == systemDark_) return;
  systemDark_ = dark;
  if (settings_.mode == QLatin1String("auto")) emit changed();
}

bool AppearanceService::isDark() const {
  if (settings_.mode == QLatin1String("light")) return false;
  if (settings_.mode == QLatin1String("dark")) return true;
  return systemDark_;
}

namespace {
// Ties a service to a subtree without owning it: the service outlives every view.
class AppearanceLink : public QObject {
public:
  AppearanceLink(AppearanceService* s, QWidget* host) : QObject(host), service(s) {}
  QPointer<AppearanceService> service;
};
}  // namespace

void AppearanceService::provideTo(QWidget* root) { new AppearanceLink(this, root); }

AppearanceService* appearanceServiceOf(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    for (QObject* child : p->children()) {
      if (auto* link = dynamic_cast<AppearanceLink*>(child)) return link->service;
    }
  }
  return nullptr;
}

AppearanceSettings appearanceOf(QWidget* w) {
  AppearanceService* s = appearanceServiceOf(w);
  if (!s) return {};
  // One connection per reader: the lambda's context is the widget, so it ends with it.
  if (!w->property("_halvoAppearanceWatch").toBool()) {
    w->setProperty("_halvoAppearanceWatch", true);
    QObject::connect(s, &AppearanceService::changed, w, [w] { w->update(); });
  }
  return s->settings();
}

QLinearGradient themeGradient(QWidget* w, const QRectF& rect) {
  const QList<QColor> colours = appearanceOf(w).themeGradient();
  QLinearGradient g(rect.topLeft(), rect.bottomRight());
  g.setColorAt(0, colours.value(0));
  g.setColorAt(1, colours.value(1));
  return g;
}

}  // namespace halvo
