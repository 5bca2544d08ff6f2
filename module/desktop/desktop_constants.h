// Constant tables of the desktop program and the look-ups over them: what kind of work a
// foreground application stands for (ContextApp), the fonts the user can pick (DesktopFont), the
// colour, emoji and label of each advice-letter category (JianxiaWardrobe) and each full-window
// module's decoration (HomeWidgetMeta). Fixed at build time, shared read-only.
#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <span>

namespace halvo {

// The category icons (rounded variants of the usual line icons).
enum class ContextIcon {
  Code,
  Description,
  Public,
  Terminal,
  Videocam,
  ChatBubble,
  Folder,
  Brush,
  PlayCircle,
  SportsEsports,
  Apps
};

// The icon's usual name ("code", "chat_bubble", ...), for views that draw by name.
QString contextIconName(ContextIcon icon);

class ContextApp {
public:
  ContextApp() = delete;

  // "Code.EXE" -> "Code", "my_tool.exe.bak" -> "my tool": cut before the last ".exe" (any case)
  // unless it is at the start, then every "_" becomes a blank.
  static QString prettyName(const QString& process);
  // The label of the first category list with an entry contained in the lower-cased name;
  // "其他" when none matches.
  static QString categoryOf(const QString& process);
  static ContextIcon iconOf(const QString& category);

  static QString otherCategory();  // "其他"
};

struct DesktopFont {
  const char* key;
  QString label;
  std::optional<QString> family;  // none: the system font
};

std::span<const DesktopFont> desktopFonts();
// The entry with that key; the "system" entry for any other key.
const DesktopFont& desktopFontOf(const QString& key);

struct JianxiaWardrobe {
  const char* key;
  QString label;
  QString emoji;
  QColor color;
  int index;
};

std::span<const JianxiaWardrobe> jianxiaWardrobes();
// The entry whose key is the trimmed, lower-cased category; otherwise one picked by a hash of
// that key (or of `fallback` when the key is empty).
const JianxiaWardrobe& wardrobeOf(const QString& category, const QString& fallback = QString());

struct HomeWidgetMeta {
  const char* id;
  QString label;
  QString emoji;
  QColor color;
};

std::span<const HomeWidgetMeta> homeWidgetMetas();
// The decoration of a full-window module; nullptr for a module without one.
const HomeWidgetMeta* homeWidgetMetaOf(const QString& id);

// h = 7; h = (h * 31 + unit) & 0x7FFFFFFF for each UTF-16 code unit: the stable pick used where
// an id has no entry of its own.
quint32 desktopTextHash(const QString& text);

}  // namespace halvo
