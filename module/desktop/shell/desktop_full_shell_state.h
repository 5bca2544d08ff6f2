// The model of the full window: the catalogue of its 19 modules, which module is on screen and
// which have been opened, the side navigation's rows (fixed group, pinned shortcuts, what can
// still be pinned), the chrome colours, the content width and the reorder rule of the pinned
// shortcuts. Plain values and functions, so tests drive them without pixels; the widget
// (desktop_full_shell.h) owns one and draws from it.
#pragma once

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace halvo {
class AppearanceSettings;
class DesktopBus;
}  // namespace halvo

namespace halvo::desktop {

// One module of the catalogue.
struct PageSpec {
  QString group;                    // "导航", "记录", "洞察", "工具", "社区", "我" or "共建"
  std::optional<QString> navGroup;  // "导航" for the side navigation's fixed group; never pinnable
  QString id;
  QString title;
  std::optional<QString> subtitle;
  std::function<QWidget*()> builder;                  // the module's root page, made anew on each call
  std::function<int(const DesktopBus&)> reloadToken;  // part of the module host's identity
  bool wide = false;                                  // always the wide content width
};

// A row of the side navigation: the module and its catalogue index (-1: the synthetic add row).
struct NavEntry {
  PageSpec spec;
  int index = -1;
};

struct NavGroup {
  QString label;
  QList<NavEntry> entries;
};

// The chrome colours of the full window.
struct Palette {
  bool dark = false;
  QColor bg, border, text, muted, theme, secondary;

  QColor activeBg() const;
  // The theme colour as text (a selected row's label, a switched-on label): readable on the
  // column's ground and on the selected row's tint in either appearance.
  QColor themeText() const;
  // The muted ink as text (hints, subtitles, the version): the column is frosted glass over the
  // window's aura, both tinted by the theme colour, so it reads on the page and on the page under
  // the theme's tints (the selected row's, the awareness card's), as themeText does.
  QColor mutedText() const;
  static Palette of(const AppearanceSettings& appearance, bool dark);
};

// Text on a gradient of the theme colour (the side column's mark and 江湖笺匣 card, the dock's
// pill): white where it reads on both ends, else the colour nearest white that does
// (readableOnAll); where none reads on both (a dark theme colour running into the light secondary
// colour: black read 4.1:1 in the middle of 靛蓝's card), the ink that reads on the theme colour's
// end, and the far end moved toward the theme's side (readableOn) just as far as that ink needs.
struct InkOnGradient {
  QColor from, to, ink;
  static InkOnGradient of(const QColor& from, const QColor& to, double ratio = 4.5);
};

// The line glyph and colour a module is drawn with.
struct ModuleGlyphSpec {
  QString glyph;  // a design::ModuleGlyph id
  QColor colour;
};
ModuleGlyphSpec moduleGlyphOf(const QString& id);

// One tile of the all-features page.
struct FeatureEntry {
  QString id;
  QString title;
  QString group;
  QString subtitle;
  ModuleGlyphSpec glyph;
  std::optional<QColor> colour;
  bool pinnable = false;
};

class DesktopFullShellState {
public:
  static constexpr int kWideContent = 1160;
  static constexpr int kCompactContent = 900;
  static constexpr int kExpandedMinWidth = 1000;  // the side navigation shows its labels from here
  static constexpr int kSideExpanded = 196;
  static constexpr int kSideCollapsed = 60;
  static constexpr const char* kNavGroupLabel = "导航";

  // The builders of "home" and "all" hand their pages this module opener.
  std::function<void(const QString& id)> openModule;

  // ---- Catalogue ----
  // The 17 modules after "home" and "all", newly made.
  static QList<PageSpec> moduleSpecs();
  // "home" and "all", then moduleSpecs().
  QList<PageSpec> buildSpecs() const;
  // Built once per bus (one bus lives for the whole process, so once per shell).
  const QList<PageSpec>& allSpecs(const DesktopBus* bus);
  // The all-features tiles: every module but "home" and "all".
  static QList<FeatureEntry> featureEntries(const QList<PageSpec>& specs);
  static int indexOf(const QList<PageSpec>& specs, const QString& id);

  // ---- Selection ----
  int selected() const { return selected_; }
  const QSet<int>& visited() const { return visited_; }
  // Shows `index` and marks it opened; false (nothing changes) for a negative index. `changed`
  // tells whether another module than before is now on screen.
  bool select(int index, bool* changed = nullptr);
  // Of the modules left, the last kKeptLeft stay open (a return to them finds its page, stack and
  // scroll as left, at once); one left before them is let go of when another is left: takeReleased
  // hands it to the shell once, and it counts as not opened again. The first module ("home") is
  // never let go of. What a window holds after the user went through every module is then home,
  // the module shown and the last two left, not every module visited.
  static constexpr int kKeptLeft = 2;
  QList<int> takeReleased();
  // Puts the selection back on the first module when it lies beyond the catalogue.
  void clampSelection(int catalogueLength);

  // ---- Side navigation ----
  static QList<NavGroup> navGroups(const QList<PageSpec>& specs);
  static QList<NavEntry> pinnedEntries(const QList<PageSpec>& specs, const QStringList& homeWidgets);
  static QList<NavEntry> addableEntries(const QList<PageSpec>& specs, const QStringList& homeWidgets);
  static std::optional<NavEntry> entryOf(const QList<PageSpec>& specs, const QString& id);
  static NavEntry addRow(bool expanded);
  // The stored list with the shortcut at pinned position `from` moved to pinned position `to`;
  // ids that show no shortcut keep their places. None when a position lies outside the pinned list.
  static std::optional<QStringList> reorderedShortcuts(const QList<PageSpec>& specs,
                                                       const QStringList& stored, int from, int to);
  // A drag from pinned position `from` dropped at list position `drop` (before the row there):
  // the position the row is to take.
  static int reorderTarget(int from, int drop) { return drop > from ? drop - 1 : drop; }
  bool editingShortcuts() const { return editingShortcuts_; }
  void setEditingShortcuts(bool editing) { editingShortcuts_ = editing; }

  // ---- Layout ----
  static bool expandedFor(int width) { return width >= kExpandedMinWidth; }
  static int sideWidthFor(bool expanded) { return expanded ? kSideExpanded : kSideCollapsed; }
  static int contentWidthFor(const PageSpec& spec, bool compactContent);

  // ---- Module hosts ----
  // "<id>-<token>": a host whose identity changes shows old data.
  static QString hostIdentity(const PageSpec& spec, const DesktopBus& bus);

  // ---- Title bar ----
  static int titlebarKey(bool dark, const QColor& bg);
  // True when the key differs from the last one sent (and remembers it).
  bool takeTitlebarKey(int key);
  int lastTitlebarKey() const { return lastTitlebarKey_; }

private:
  int selected_ = 0;
  QSet<int> visited_{0};
  QList<int> left_;  // the modules left, the last one first
  QList<int> released_;
  int lastTitlebarKey_ = -1;
  bool editingShortcuts_ = false;
  std::optional<QList<PageSpec>> specCache_;
  const DesktopBus* specCacheBus_ = nullptr;
};

}  // namespace halvo::desktop
