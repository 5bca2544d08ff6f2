#include "design/app_theme.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <atomic>

#include "design/dq.h"
#include "design/font_fallbacks.h"
#include "design/glass_tip.h"
#include "design/palette.h"

namespace halvo {

using design::mixColor;
using design::withAlpha;

namespace {

QColor rgba(int r, int g, int b, double alpha) {
  QColor c(r, g, b);
  c.setAlphaF(static_cast<float>(alpha));
  return c;
}

// A tonal scheme from the seed: surfaces lean toward the seed's hue, text keeps contrast.
QPalette seededScheme(const QColor& seed, const QColor& secondary, bool dark) {
  QPalette p;
  const QColor base = dark ? QColor(0x1A, 0x18, 0x17) : QColor(0xFA, 0xF9, 0xF4);
  const QColor surface = mixColor(base, seed, dark ? 0.08 : 0.04);
  const QColor onSurface = dark ? QColor(0xED, 0xEA, 0xE4) : QColor(0x1F, 0x1D, 0x1B);
  p.setColor(QPalette::Window, base);
  p.setColor(QPalette::WindowText, onSurface);
  p.setColor(QPalette::Base, surface);
  p.setColor(QPalette::AlternateBase, mixColor(surface, seed, 0.06));
  p.setColor(QPalette::Text, onSurface);
  p.setColor(QPalette::Button, mixColor(surface, seed, dark ? 0.16 : 0.1));
  p.setColor(QPalette::ButtonText, onSurface);
  p.setColor(QPalette::Highlight, seed);
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, seed);
  p.setColor(QPalette::LinkVisited, secondary);
  p.setColor(QPalette::PlaceholderText, dark ? rgba(255, 255, 255, 0x62 / 255.0) : QColor(0x9A, 0x9A, 0x90));
  p.setColor(QPalette::ToolTipBase, dark ? QColor::fromRgba(0xF51C2320) : QColor::fromRgba(0xF8FFFFFF));
  p.setColor(QPalette::ToolTipText, dark ? QColor(Qt::white) : QColor(0x2B, 0x2B, 0x28));
  return p;
}

QString css(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alphaF(), 0, 'f', 3);
}

}  // namespace

double AppTheme::textScaleOf(const QString& fontSize) {
  if (fontSize == QLatin1String("small")) return 0.92;
  if (fontSize == QLatin1String("large")) return 1.08;
  return 1.0;
}

QMap<QString, double> AppTheme::textTheme(bool /*dark*/, const QString& fontSize) {
  // The toolkit's default type scale; brightness changes colours only, never sizes.
  static const QMap<QString, double> base{
      {QStringLiteral("displayLarge"), 57},   {QStringLiteral("displayMedium"), 45},
      {QStringLiteral("displaySmall"), 36},   {QStringLiteral("headlineLarge"), 32},
      {QStringLiteral("headlineMedium"), 28}, {QStringLiteral("headlineSmall"), 24},
      {QStringLiteral("titleLarge"), 22},     {QStringLiteral("titleMedium"), 16},
      {QStringLiteral("titleSmall"), 14},     {QStringLiteral("bodyLarge"), 16},
      {QStringLiteral("bodyMedium"), 14},     {QStringLiteral("bodySmall"), 12},
      {QStringLiteral("labelLarge"), 14},     {QStringLiteral("labelMedium"), 12},
      {QStringLiteral("labelSmall"), 11}};
  const double k = textScaleOf(fontSize);
  QMap<QString, double> out;
  for (auto it = base.begin(); it != base.end(); ++it) out.insert(it.key(), it.value() * k);
  return out;
}

namespace {
std::atomic<qint64> themesBuilt{0};
}  // namespace

qint64 AppTheme::built() { return themesBuilt.load(); }

AppTheme AppTheme::build(const AppearanceSettings& settings, const std::optional<QString>& fontFamily) {
  ++themesBuilt;
  AppTheme t;
  const bool dark = settings.darkMode;  // the record's flag, not its mode
  t.dark = dark;
  t.primary = settings.primary();
  t.secondary = settings.secondary();
  t.scheme = seededScheme(t.primary, t.secondary, dark);
  t.pageBackground = dark ? QColor(0x1A, 0x18, 0x17) : QColor(0xFA, 0xF9, 0xF4);
  t.card = dark ? QColor(0x23, 0x21, 0x20) : QColor(Qt::white);
  t.divider = dark ? rgba(255, 255, 255, 0.08) : rgba(0, 0, 0, 0.06);
  t.appBarForeground = dark ? QColor(Qt::white) : QColor::fromRgba(0xDD000000);
  t.scrollThumb = dark ? rgba(255, 255, 255, 0.16) : rgba(0, 0, 0, 0.16);
  t.scrollThumbHover = dark ? rgba(255, 255, 255, 0.34) : rgba(0, 0, 0, 0.34);
  t.snackBackground = dark ? QColor::fromRgba(0xF51C2320) : QColor::fromRgba(0xF8FFFFFF);
  t.snackText = dark ? QColor(Qt::white) : QColor(0x2B, 0x2B, 0x28);
  t.snackOutline = dark ? rgba(255, 255, 255, 0.1) : QColor(Qt::white);
  t.tooltipBackground = t.snackBackground;
  t.tooltipBorder = t.snackOutline;
  t.tooltipText = t.snackText;
  // The glass shadow; kept here literally so the theme does not depend on the glass views.
  t.tooltipShadow =
      dark ? design::BoxShadows{{rgba(0, 0, 0, 0.42), {0, 14}, 32, -8}, {rgba(0, 0, 0, 0.26), {0, 2}, 8, 0}}
           : design::BoxShadows{{rgba(0x2E, 0x2A, 0x26, 0.11), {0, 14}, 32, -8},
                                {rgba(0x2E, 0x2A, 0x26, 0.05), {0, 2}, 6, 0}};
  t.hint = dark ? rgba(255, 255, 255, 0x62 / 255.0) : QColor(0x9A, 0x9A, 0x90);
  t.textScale = textScaleOf(settings.fontSize);
  t.textSizes = textTheme(dark, settings.fontSize);
  t.fontFamily = fontFamily.value_or(QString());
  return t;
}

QString AppTheme::styleSheet() const {
  // Thumb alpha rises while the pointer is over the bar; the track stays transparent.
  return QStringLiteral(
             "QScrollBar:vertical{background:transparent;width:%1px;margin:%2px;}"
             "QScrollBar:horizontal{background:transparent;height:%1px;margin:%2px;}"
             "QScrollBar::handle{background:%3;border-radius:%4px;min-height:24px;min-width:24px;}"
             "QScrollBar[pointerOver=\"true\"]::handle{background:%5;}"
             "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
             "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"
             "QScrollBar#%10:vertical{width:6px;background:transparent;margin:0;}"
             "QScrollBar#%10::handle:vertical{background:rgba(120,120,120,0.35);border-radius:3px;"
             "min-height:24px;}"
             "QToolTip{background:%6;color:%7;border:1px solid %8;border-radius:%9px;padding:6px 10px;"
             "font-size:12px;}")
      .arg(kScrollThickness + 2 * kScrollMargin)
      .arg(kScrollMargin)
      .arg(css(scrollThumb))
      .arg(kScrollThumbRadius)
      .arg(css(scrollThumbHover))
      .arg(css(tooltipBackground), css(tooltipText), css(tooltipBorder))
      .arg(kTooltipRadius)
      .arg(QLatin1String(kThinScrollBarName));
}

namespace {
// Keeps what a clear area shows from filling its background when it is put in after the area was
// cleared (QScrollArea::setWidget turns the fill on after it reparents the widget): each widget
// put into the viewport has its fill turned off by the events that come before its first paint.
class ClearScrollContent final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parent()) {
      if (e->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType()) child->installEventFilter(this);
      }
      return false;
    }
    if (auto* w = qobject_cast<QWidget*>(watched)) {
      if (w->autoFillBackground()) w->setAutoFillBackground(false);
      if (e->type() == QEvent::Show) w->removeEventFilter(this);
    }
    return false;
  }
};
}  // namespace

void clearScrollBackground(QScrollArea* area) {
  QPalette clear = area->palette();
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
    clear.setBrush(role, Qt::transparent);
  area->setPalette(clear);
  QWidget* viewport = area->viewport();
  viewport->setAutoFillBackground(false);
  if (QWidget* content = area->widget()) content->setAutoFillBackground(false);
  const QString filterName = QStringLiteral("clearScrollContent");
  if (!viewport->findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly)) {
    auto* filter = new ClearScrollContent(viewport);
    filter->setObjectName(filterName);
    viewport->installEventFilter(filter);
  }
}

namespace {
// Style sheets can style a scroll bar's thumb by the bar's properties but not by whether the
// pointer is over the bar; this marks every scroll bar while the pointer is over it.
class ScrollBarHover : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Enter && e->type() != QEvent::Leave) return false;
    auto* bar = qobject_cast<QScrollBar*>(watched);
    if (!bar) return false;
    bar->setProperty("pointerOver", e->type() == QEvent::Enter);
    bar->style()->unpolish(bar);
    bar->style()->polish(bar);
    bar->update();
    return false;
  }
};
}  // namespace

void AppTheme::applyTo(QWidget* root) const {
  static ScrollBarHover* hover = [] {
    auto* h = new ScrollBarHover(qApp);
    qApp->installEventFilter(h);
    design::installTooltips();
    return h;
  }();
  Q_UNUSED(hover);
  root->setPalette(scheme);
  root->setStyleSheet(styleSheet());
  QFont f = root->font();
  if (!fontFamily.isEmpty()) f.setFamilies(design::familiesWithFallbacks(fontFamily));
  f.setPixelSize(static_cast<int>(std::lround(textSizes.value(QStringLiteral("bodyMedium"), 14))));
  root->setFont(f);
}

ThemeScope::ThemeScope(const AppTheme& theme, QWidget* host) : QObject(host), theme_(theme) {}

void ThemeScope::setTheme(const AppTheme& theme) {
  theme_ = theme;
  auto* host = qobject_cast<QWidget*>(parent());
  if (host) {
    host->update();
    for (QWidget* w : host->findChildren<QWidget*>()) w->update();
  }
  emit changed();
}

const AppTheme& ThemeScope::of(const QWidget* w) {
  if (const ThemeScope* scope = design::findInTree<ThemeScope>(w)) return scope->theme_;
  static const AppTheme fallback = AppTheme::build(AppearanceSettings{}.copyWith({{}, {}, {}, false}));
  return fallback;
}

QWidget* ThemeScope::overlayHostOf(QWidget* w) {
  if (const ThemeScope* scope = design::findInTree<ThemeScope>(w))
    if (auto* host = qobject_cast<QWidget*>(scope->parent())) return host;
  return w->window();
}

}  // namespace halvo
