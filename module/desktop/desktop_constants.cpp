#include "desktop/desktop_constants.h"

#include <array>
#include <initializer_list>

namespace halvo {

namespace {

struct Category {
  const char* label;
  ContextIcon icon;
  std::initializer_list<const char*> processes;
};

// Checked in this order; a name belongs to the first list with an entry contained in it.
const std::array<Category, 10>& categories() {
  static const std::array<Category, 10> table{{
      {"写代码",
       ContextIcon::Code,
       {"code.exe", "devenv.exe", "idea64.exe", "pycharm64.exe", "webstorm64.exe", "clion64.exe",
        "goland64.exe", "rider64.exe", "sublime_text.exe", "notepad++.exe", "cursor.exe", "zed.exe",
        "hbuilderx.exe", "devecostudio", "studio64.exe", "xcode.exe"}},
      {"写文档",
       ContextIcon::Description,
       {"wps.exe", "et.exe", "wpp.exe", "winword.exe", "excel.exe", "powerpnt.exe", "acrobat.exe",
        "acrord32.exe", "typora.exe", "obsidian.exe", "notion.exe", "onenote.exe", "sumatrapdf.exe",
        "foxitreader.exe"}},
      {"看网页",
       ContextIcon::Public,
       {"chrome.exe", "msedge.exe", "firefox.exe", "iexplore.exe", "brave.exe", "opera.exe", "360se.exe",
        "360chrome.exe"}},
      {"命令行",
       ContextIcon::Terminal,
       {"terminal.exe", "windowsterminal.exe", "cmd.exe", "powershell.exe", "pwsh.exe", "putty.exe",
        "mobaxterm.exe", "mintty.exe", "conhost.exe"}},
      {"开会",
       ContextIcon::Videocam,
       {"zoom.exe", "teams.exe", "wemeetapp.exe", "voov.exe", "tencentmeeting.exe", "skype.exe",
        "webexmta.exe"}},
      {"沟通",
       ContextIcon::ChatBubble,
       {"wechat.exe", "weixin.exe", "qq.exe", "tim.exe", "wxwork.exe", "dingtalk.exe", "feishu.exe",
        "lark.exe", "telegram.exe", "discord.exe"}},
      {"文件管理",
       ContextIcon::Folder,
       {"explorer.exe", "finder.exe", "totalcmd.exe", "winrar.exe", "7zfm.exe", "bandizip.exe"}},
      {"做设计",
       ContextIcon::Brush,
       {"photoshop.exe", "illustrator.exe", "figma.exe", "sketch.exe", "axure.exe", "blender.exe",
        "premiere.exe", "afterfx.exe", "davinci.exe", "inkscape.exe", "gimp.exe"}},
      {"影音",
       ContextIcon::PlayCircle,
       {"music.exe", "cloudmusic.exe", "qqmusic.exe", "spotify.exe", "potplayer.exe", "vlc.exe", "mpc-hc.exe",
        "bilibili.exe", "youku.exe", "iqiyi.exe"}},
      {"游戏",
       ContextIcon::SportsEsports,
       {"steam.exe", "steamwebhelper.exe", "epicgameslauncher.exe", "genshinimpact.exe", "yuanshen.exe",
        "league of legends.exe", "valorant.exe", "dota2.exe"}},
  }};
  return table;
}

QColor rgb(quint32 hex) { return QColor::fromRgb(hex); }

}  // namespace

QString contextIconName(ContextIcon icon) {
  switch (icon) {
    case ContextIcon::Code:
      return QStringLiteral("code");
    case ContextIcon::Description:
      return QStringLiteral("description");
    case ContextIcon::Public:
      return QStringLiteral("public");
    case ContextIcon::Terminal:
      return QStringLiteral("terminal");
    case ContextIcon::Videocam:
      return QStringLiteral("videocam");
    case ContextIcon::ChatBubble:
      return QStringLiteral("chat_bubble");
    case ContextIcon::Folder:
      return QStringLiteral("folder");
    case ContextIcon::Brush:
      return QStringLiteral("brush");
    case ContextIcon::PlayCircle:
      return QStringLiteral("play_circle");
    case ContextIcon::SportsEsports:
      return QStringLiteral("sports_esports");
    case ContextIcon::Apps:
      break;
  }
  return QStringLiteral("apps");
}

QString ContextApp::otherCategory() { return QStringLiteral("其他"); }

QString ContextApp::prettyName(const QString& process) {
  QString name = process;
  const qsizetype cut = process.toLower().lastIndexOf(QLatin1String(".exe"));
  if (cut > 0) name = process.left(cut);
  name.replace(QLatin1Char('_'), QLatin1Char(' '));
  return name;
}

QString ContextApp::categoryOf(const QString& process) {
  const QString lower = process.toLower();
  for (const Category& c : categories()) {
    for (const char* p : c.processes) {
      if (lower.contains(QLatin1String(p))) return QString::fromUtf8(c.label);
    }
  }
  return otherCategory();
}

ContextIcon ContextApp::iconOf(const QString& category) {
  for (const Category& c : categories()) {
    if (category == QString::fromUtf8(c.label)) return c.icon;
  }
  return ContextIcon::Apps;
}

std::span<const DesktopFont> desktopFonts() {
  static const std::array<DesktopFont, 6> table{{
      {"system", QStringLiteral("系统默认"), std::nullopt},
      {"yahei", QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei UI")},
      {"simsun", QStringLiteral("宋体"), QStringLiteral("SimSun")},
      {"kaiti", QStringLiteral("楷体"), QStringLiteral("KaiTi")},
      {"simhei", QStringLiteral("黑体"), QStringLiteral("SimHei")},
      {"deng", QStringLiteral("等线"), QStringLiteral("DengXian")},
  }};
  return table;
}

const DesktopFont& desktopFontOf(const QString& key) {
  for (const DesktopFont& f : desktopFonts()) {
    if (key == QLatin1String(f.key)) return f;
  }
  return desktopFonts().front();
}

std::span<const JianxiaWardrobe> jianxiaWardrobes() {
  static const std::array<JianxiaWardrobe, 7> table{{
      {"self_cognition", QStringLiteral("自我认知"), QStringLiteral("\U0001F331"), rgb(0x8B7BC4), 0},
      {"emotion", QStringLiteral("情感管理"), QStringLiteral("\U0001F4AD"), rgb(0xE08A5B), 1},
      {"relationship", QStringLiteral("人际关系"), QStringLiteral("\U0001F465"), rgb(0x45B5A3), 2},
      {"career", QStringLiteral("职业发展"), QStringLiteral("\U0001F4BC"), rgb(0x5B9BD5), 3},
      {"health", QStringLiteral("身心健康"), QStringLiteral("\U0001F33F"), rgb(0x5FA96B), 4},
      {"growth", QStringLiteral("学习成长"), QStringLiteral("\U0001F4D6"), rgb(0xC9A063), 5},
      {"meaning", QStringLiteral("人生意义"), QStringLiteral("\U0001F48E"), rgb(0xC46B84), 6},
  }};
  return table;
}

quint32 desktopTextHash(const QString& text) {
  quint32 h = 7;
  for (QChar c : text) h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
  return h;
}

const JianxiaWardrobe& wardrobeOf(const QString& category, const QString& fallback) {
  const QString key = category.trimmed().toLower();
  const auto table = jianxiaWardrobes();
  for (const JianxiaWardrobe& w : table) {
    if (key == QLatin1String(w.key)) return w;
  }
  const quint32 h = desktopTextHash(key.isEmpty() ? fallback : key);
  return table[h % table.size()];
}

std::span<const HomeWidgetMeta> homeWidgetMetas() {
  static const std::array<HomeWidgetMeta, 15> table{{
      {"diary", QStringLiteral("手记"), QStringLiteral("\U0001F4DD"), rgb(0x7C9C8A)},
      {"todo", QStringLiteral("待办"), QStringLiteral("\u2705"), rgb(0x8A9CC4)},
      {"ledger", QStringLiteral("记账"), QStringLiteral("\U0001F9FE"), rgb(0xC9A063)},
      {"growth", QStringLiteral("成长看板"), QStringLiteral("\U0001F4C8"), rgb(0x9B8AC4)},
      {"folders", QStringLiteral("日记秘库"), QStringLiteral("\U0001F5C2"), rgb(0x8FA8B8)},
      {"answer", QStringLiteral("答案之书"), QStringLiteral("\U0001F3B4"), rgb(0xC48A9B)},
      {"timer", QStringLiteral("专注计时"), QStringLiteral("\u23F1"), rgb(0x7FA8A8)},
      {"context", QStringLiteral("链接分析"), QStringLiteral("\U0001F517"), rgb(0x9AA88F)},
      {"story", QStringLiteral("生活物语"), QStringLiteral("\U0001FA91"), rgb(0xB89A7C)},
      {"community", QStringLiteral("社群动态"), QStringLiteral("\U0001F4E3"), rgb(0xA8906F)},
      {"knowledge", QStringLiteral("知识库"), QStringLiteral("\U0001F4DA"), rgb(0x8A8F9C)},
      {"harbor", QStringLiteral("港湾"), QStringLiteral("\u26F5"), rgb(0x7C93A8)},
      {"feedback", QStringLiteral("反馈共创"), QStringLiteral("\U0001F4AC"), rgb(0x6B8FD4)},
      {"drift", QStringLiteral("漂流物语"), QStringLiteral("\U0001F30A"), rgb(0x7BA3B8)},
      {"me", QStringLiteral("我的"), QStringLiteral("\U0001F464"), rgb(0x9C9C9C)},
  }};
  return table;
}

const HomeWidgetMeta* homeWidgetMetaOf(const QString& id) {
  for (const HomeWidgetMeta& m : homeWidgetMetas()) {
    if (id == QLatin1String(m.id)) return &m;
  }
  return nullptr;
}

}  // namespace halvo
