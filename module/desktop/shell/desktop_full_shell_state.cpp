#include "desktop/shell/desktop_full_shell_state.h"

#include <algorithm>
#include <utility>

#include <QJsonObject>

#include "app/app_routes.h"
#include "app/route_args.h"
#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "desktop/desktop_constants.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/widgets/letters_home/jianxia_home_page.h"
#include "desktop/widgets/pages/all_features_page.h"
#include "desktop/widgets/pages/desktop_more_page.h"
#include "features/me/me_page.h"

namespace halvo::desktop {

namespace {

// A module page opened through the route table, so the module shows whatever the table builds
// for that name (the real page once it is built).
std::function<QWidget*()> routed(const char* route, QJsonObject arguments = {}) {
  return [route, arguments]() -> QWidget* {
    Route r = onGenerateRoute(RouteSettings{QString::fromLatin1(route), arguments});
    return r.page.release();
  };
}

// The letters home, which opens other modules through the shell's opener of the moment.
std::function<QWidget*()> lettersHome(const DesktopFullShellState* shell) {
  return [shell]() -> QWidget* {
    return new JianxiaHomePage([shell](const QString& id) {
      if (shell->openModule) shell->openModule(id);
    });
  };
}

int constant(const DesktopBus&) { return 0; }
int diaryRevision(const DesktopBus& bus) { return bus.diaryRevision(); }
int todoRevision(const DesktopBus& bus) { return bus.todoRevision(); }
int ledgerRevision(const DesktopBus& bus) { return bus.ledgerRevision(); }
int lettersRevision(const DesktopBus& bus) { return bus.lettersRevision(); }
// The letters home shows the day's diary trace and the letters (asked, pending, written): it
// reads them again when either changes elsewhere. Both only grow, so their sum changes with each.
int homeRevision(const DesktopBus& bus) { return bus.diaryRevision() + bus.lettersRevision(); }

PageSpec row(const char* group, const char* id, const char* title, const char* subtitle,
             std::function<QWidget*()> builder, int (*token)(const DesktopBus&), bool wide) {
  return PageSpec{u(group), std::nullopt, u(id), u(title), u(subtitle), std::move(builder), token, wide};
}

}  // namespace

QColor Palette::activeBg() const {
  QColor c = theme;
  c.setAlphaF(dark ? 0.26f : 0.12f);
  return c;
}

QColor Palette::themeText() const {
  QColor text = theme;
  QColor strongTint = theme;
  strongTint.setAlphaF(0.18f);
  for (const QColor& ground : {bg, design::over(activeBg(), bg), design::over(strongTint, bg)})
    text = design::readableOn(text, ground);
  return text;
}

QColor Palette::mutedText() const {
  QColor text = muted;
  for (const double tint : {0.0, dark ? 0.26 : 0.12, 0.18}) {
    QColor t = theme;
    t.setAlphaF(float(tint));
    text = design::readableOn(text, design::over(t, bg));
  }
  return text;
}

InkOnGradient InkOnGradient::of(const QColor& from, const QColor& to, double ratio) {
  const QColor ink = design::readableOnAll(Qt::white, {from, to}, ratio);
  if (std::min(design::contrastRatio(ink, from), design::contrastRatio(ink, to)) >= ratio) return {from, to, ink};
  const QColor onTheme = design::readableOn(Qt::white, from, ratio);
  return {from, design::readableOn(to, onTheme, ratio), onTheme};
}

Palette Palette::of(const AppearanceSettings& appearance, bool dark) {
  Palette p;
  p.dark = dark;
  p.bg = dark ? QColor(0x1A, 0x18, 0x17) : QColor(0xFA, 0xF9, 0xF4);
  p.border = dark ? QColor(0x35, 0x31, 0x30) : QColor(0xE9, 0xE3, 0xD6);
  p.text = dark ? QColor(0xED, 0xEA, 0xE4) : QColor(0x1F, 0x1D, 0x1B);
  p.muted = dark ? QColor(0x9E, 0x97, 0x8C) : QColor(0x73, 0x6E, 0x66);
  p.theme = AppearanceSettings::hex(appearance.themeColor);
  p.secondary = AppearanceSettings::hex(appearance.secondaryColor);
  return p;
}

ModuleGlyphSpec moduleGlyphOf(const QString& id) {
  // The line glyph of each module; modules without a drawing of their own show four squares.
  static const QList<std::pair<const char*, const char*>> glyphs = {
      {"home", "knot"},         {"tipcase", "seal"},  {"diary", "diary"},    {"todo", "todo"},
      {"ledger", "ledger"},     {"growth", "growth"}, {"folders", "folder"}, {"answer", "answer"},
      {"timer", "timer"},       {"context", "tag"},   {"story", "review"},   {"community", "message"},
      {"knowledge", "about"},   {"harbor", "harbor"}, {"drift", "notify"},   {"me", "profile"},
      {"feedback", "feedback"}, {"all", "all"},       {"more", "more"}};
  QString glyph = id;
  for (const auto& [module, name] : glyphs) {
    if (id == QLatin1String(module)) glyph = QString::fromLatin1(name);
  }
  if (const HomeWidgetMeta* meta = homeWidgetMetaOf(id)) return {glyph, meta->color};
  // Modules without a decoration of their own take a warm colour picked by the id's hash.
  static const QColor fallback[] = {QColor(0xD9, 0xA4, 0x41), QColor(0xB0, 0x6B, 0x5B),
                                    QColor(0x7C, 0x9C, 0x8A), QColor(0x8B, 0x7B, 0xC4)};
  return {glyph, fallback[desktopTextHash(id) % std::size(fallback)]};
}

QList<PageSpec> DesktopFullShellState::moduleSpecs() {
  return {
      row("记录", "tipcase", "全部笺匣", "求笺匣 · 我的笺匣（Ctrl+Alt+J）",
          routed("/pages/tipcase/tipcase", routes::TipcaseArgs{}.toJson()), lettersRevision, true),
      row("记录", "diary", "手记", "随手记一句，和手机端同一份数据", routed("/pages/diary/diary"),
          diaryRevision, false),
      row("记录", "todo", "待办", "分组清单 · 截止日 · 步骤 · 专注", routed("/pages/todo/todo"), todoRevision,
          false),
      row("记录", "ledger", "记账", "收支明细与统计", routed("/pkgFeature/pages/ledger/ledger-home"),
          ledgerRevision, true),
      row("洞察", "growth", "成长看板", "七维度进度与趋势", routed("/pages/growth/growth"), constant, false),
      row("洞察", "folders", "日记秘库", "按文件夹归档的手记", routed("/pages/folders/folders"),
          diaryRevision, false),
      row("工具", "answer", "答案之书", "犹豫时翻一页", routed("/pkgFeature/pages/answer-book/answer-book"),
          constant, false),
      row("工具", "timer", "专注计时", "番茄钟 · 专注时段",
          routed("/pkgFeature/pages/timer/timer", routes::TimerArgs{}.toJson()), constant, false),
      row("工具", "context", "链接分析", "粘贴一段话，看清言外之意",
          routed("/pkgFeature/pages/context/context-parse"), constant, false),
      row("工具", "story", "生活物语", "把日子过成故事", routed("/pages/story/story"), constant, false),
      row("社区", "community", "社群动态", "官方发布，只读", routed("/pkgFeature/pages/community/community"),
          constant, true),
      row("社区", "knowledge", "知识库", "官方沉淀的方法论", routed("/pkgFeature/pages/f3/f3"), constant,
          true),
      row("社区", "harbor", "港湾", "遇到麻烦，联系平台", routed("/pkgFeature/pages/f1/f1"), constant, false),
      row("社区", "drift", "漂流物语", "把心事装进瓶子扔出去", routed("/pkgFeature/pages/drift/drift-home"),
          constant, false),
      [] {
        PageSpec me = row(
            "我", "me", "我的", "账号 · 外观 · 关于与协议", [] { return new halvo::me::MePage; }, constant,
            true);
        me.navGroup = u(kNavGroupLabel);
        return me;
      }(),
      row(
          "我", "more", "更多", "消息 / 积分 / 问 AI / 会员 …", [] { return new DesktopMorePage; }, constant,
          false),
      row("共建", "feedback", "反馈共创", "写一条建议或举报 · 我们逐条跟进", routed("/pkgMember/pages/m2/m2"),
          constant, false),
  };
}

QList<PageSpec> DesktopFullShellState::buildSpecs() const {
  // The letters home and the all-features page open other modules through `openModule`; until
  // their views land they show the plain "not built yet" page.
  const std::function<void(const QString&)>* opener = &openModule;
  PageSpec all = row(
      "导航", "all", "全部功能", "手记 / 待办 / 记账 / 洞察 / 社区 …",
      [opener] {
        std::function<void(const QString&)> open = *opener;
        return new AllFeaturesPage(featureEntries(moduleSpecs()), open);
      },
      constant, true);
  all.navGroup = u(kNavGroupLabel);
  QList<PageSpec> specs{
      row("导航", "home", "笺匣首页", "想问就问，不问也在", lettersHome(this), homeRevision, true),
      all,
  };
  specs.append(moduleSpecs());
  return specs;
}

const QList<PageSpec>& DesktopFullShellState::allSpecs(const DesktopBus* bus) {
  if (!specCache_ || specCacheBus_ != bus) {
    specCacheBus_ = bus;
    specCache_ = buildSpecs();
  }
  return *specCache_;
}

QList<FeatureEntry> DesktopFullShellState::featureEntries(const QList<PageSpec>& specs) {
  QList<FeatureEntry> entries;
  for (const PageSpec& s : specs) {
    if (s.id == QLatin1String("home") || s.id == QLatin1String("all")) continue;
    std::optional<QColor> colour;
    if (const HomeWidgetMeta* meta = homeWidgetMetaOf(s.id)) colour = meta->color;
    entries.append({s.id, s.title, s.group, s.subtitle.value_or(QString()), moduleGlyphOf(s.id), colour,
                    s.id != QLatin1String("me")});
  }
  return entries;
}

int DesktopFullShellState::indexOf(const QList<PageSpec>& specs, const QString& id) {
  for (int i = 0; i < specs.size(); ++i) {
    if (specs[i].id == id) return i;
  }
  return -1;
}

bool DesktopFullShellState::select(int index, bool* changed) {
  if (changed) *changed = false;
  if (index < 0) return false;
  if (changed) *changed = index != selected_;
  if (index != selected_ && selected_ != 0) {
    left_.removeAll(selected_);
    left_.prepend(selected_);
  }
  left_.removeAll(index);
  while (left_.size() > kKeptLeft) {
    const int released = left_.takeLast();
    visited_.remove(released);
    released_.append(released);
  }
  selected_ = index;
  visited_.insert(index);
  return true;
}

QList<int> DesktopFullShellState::takeReleased() { return std::exchange(released_, {}); }

void DesktopFullShellState::clampSelection(int catalogueLength) {
  if (selected_ >= catalogueLength) selected_ = 0;
}

QList<NavGroup> DesktopFullShellState::navGroups(const QList<PageSpec>& specs) {
  NavGroup group{u(kNavGroupLabel), {}};
  for (int i = 0; i < specs.size(); ++i) {
    if (specs[i].navGroup == group.label) group.entries.append({specs[i], i});
  }
  if (group.entries.isEmpty()) return {};
  return {group};
}

QList<NavEntry> DesktopFullShellState::pinnedEntries(const QList<PageSpec>& specs,
                                                     const QStringList& homeWidgets) {
  QList<NavEntry> pinned;
  for (const QString& id : homeWidgets) {
    const int i = indexOf(specs, id);
    if (i < 0 || specs[i].navGroup) continue;
    pinned.append({specs[i], i});
  }
  return pinned;
}

QList<NavEntry> DesktopFullShellState::addableEntries(const QList<PageSpec>& specs,
                                                      const QStringList& homeWidgets) {
  QList<NavEntry> addable;
  for (int i = 0; i < specs.size(); ++i) {
    if (specs[i].navGroup || homeWidgets.contains(specs[i].id)) continue;
    addable.append({specs[i], i});
  }
  return addable;
}

std::optional<NavEntry> DesktopFullShellState::entryOf(const QList<PageSpec>& specs, const QString& id) {
  const int i = indexOf(specs, id);
  if (i < 0) return std::nullopt;
  return NavEntry{specs[i], i};
}

NavEntry DesktopFullShellState::addRow(bool expanded) {
  PageSpec spec{u("快捷"),
                std::nullopt,
                QStringLiteral("__add__"),
                expanded ? u("添加一个快捷") : u("添加"),
                std::nullopt,
                nullptr,
                constant,
                false};
  return NavEntry{spec, -1};
}

std::optional<QStringList> DesktopFullShellState::reorderedShortcuts(const QList<PageSpec>& specs,
                                                                     const QStringList& stored, int from,
                                                                     int to) {
  QList<int> positions;  // where the shown shortcuts sit in the stored list
  for (int i = 0; i < stored.size(); ++i) {
    const int index = indexOf(specs, stored[i]);
    if (index >= 0 && !specs[index].navGroup) positions.append(i);
  }
  if (from < 0 || to < 0 || from >= positions.size() || to >= positions.size()) return std::nullopt;
  QStringList working = stored;
  const QString moved = working.takeAt(positions[from]);
  working.insert(positions[to], moved);
  return working;
}

int DesktopFullShellState::contentWidthFor(const PageSpec& spec, bool compactContent) {
  if (spec.wide) return kWideContent;
  return compactContent ? kCompactContent : kWideContent;
}

QString DesktopFullShellState::hostIdentity(const PageSpec& spec, const DesktopBus& bus) {
  return spec.id + QLatin1Char('-') + QString::number(spec.reloadToken ? spec.reloadToken(bus) : 0);
}

int DesktopFullShellState::titlebarKey(bool dark, const QColor& bg) {
  return (dark ? (1 << 24) : 0) + static_cast<int>(bg.rgb() & 0xFFFFFF);
}

bool DesktopFullShellState::takeTitlebarKey(int key) {
  if (key == lastTitlebarKey_) return false;
  lastTitlebarKey_ = key;
  return true;
}

}  // namespace halvo::desktop
