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
  for (const QString& f : fallbackFamilies())
    if (!families.contains(f)) families << f;
  return families;
}

void nameApplicationFallbacks() {
  QFont f = QGuiApplication::font();
  const QStringList families = familiesWithFallbacks(f.family());
  if (f.families() == families) return;
  f.setFamilies(families);
  QGuiApplication::setFont(f);
}

}  // namespace halvo::design
