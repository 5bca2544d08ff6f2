// The theme's tooltip: drawn inside the window it belongs to, as the theme gives it (the snack
// bar's colours, radius 10, a 1 px outline and the glass shadow around it), after the theme's
// wait of 420 ms unless a widget says otherwise.
//
// A tooltip of the toolkit is a window of its own, which can carry no shadow where the desktop
// composes no transparency; a tip drawn as a child of the pointed-at widget's window is painted
// with that window and shows its shadow everywhere. Where it would not fit inside the window (a
// small panel), the toolkit's own tooltip shows the text instead.
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace halvo::design {

// The wait before a tooltip shows, in ms: the widget's "tooltipWaitMs" property when set, else
// the theme's. Installed once for the application (the toolkit asks its style for the wait).
void installTooltips();
int tooltipWaitOf(const QWidget* widget);

// Shows `text` (plain, or the escaped paragraph `plainToolTip` makes) for `owner` near
// `globalPos`; hides when the pointer leaves the owner, presses, types or scrolls, when the owner
// hides or goes (at once, not when its time is up), and when its window changes size or state.
void showTip(const QPoint& globalPos, const QString& text, QWidget* owner);
// Shows `text` for `owner` beside `anchor` (global coordinates: the part of the owner it
// describes): above it, centred on it, or below it when there is no room above; never over it.
void showTipBeside(const QRect& anchor, const QString& text, QWidget* owner);
void hideTip();
// The tip on screen, for tests and the gallery.
QWidget* shownTip();
// The text a tooltip string shows: `plainToolTip`'s paragraph turned back into its characters.
QString tipText(const QString& text);

}  // namespace halvo::design
