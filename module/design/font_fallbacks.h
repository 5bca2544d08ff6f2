// The fonts that text falls back to when its own family lacks a character (Chinese, emoji).
// Every font names its fallbacks, so shaping finds each character in a family we chose: on
// Windows Qt's own search walks every installed font in no order we control and may reach one
// the system cannot draw with; on Linux fontconfig's chain reaches a monochrome symbol font
// (DejaVu) for some emoji before the colour one, so one page mixed both.
#pragma once

#include <QString>
#include <QStringList>

namespace halvo::design {

// The CJK fonts, then the system's emoji fonts ("Segoe UI Emoji" and "Segoe UI Symbol" on
// Windows, "Noto Color Emoji" elsewhere).
QStringList fallbackFamilies();
// `family` followed by fallbackFamilies().
QStringList familiesWithFallbacks(const QString& family);
// Gives the application font its fallbacks (see familiesWithFallbacks); called once at start.
void nameApplicationFallbacks();

}  // namespace halvo::design
