#include "design/font_fallbacks.h"

#include <QFont>
#include <QGuiApplication>

namespace halvo::design {

QStringList fallbackFamilies() {
  return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
#ifdef Q_OS_WIN
          QStringLiteral("Segoe UI Emoji"), QStringLiteral("Segoe UI Symbol")};
#else
          QStringLiteral("Noto Color Emoji")};
#endif
}

QStringList familiesWithFallbacks(const QString& family) {
  QStringList families{family};
#ifdef Q_OS_WIN
  for (const QString& f : fallbackFamilies())
    if (!families.contains(f)) families << f;
#endif
  return families;
}

void nameApplicationFallbacks() {
#ifdef Q_OS_WIN
  QFont f = QGuiApplication::font();
  const QStringList families = familiesWithFallbacks(f.family());
  if (f.families() == families) return;
  f.setFamilies(families);
  QGuiApplication::setFont(f);
#endif
}

}  // namespace halvo::design
