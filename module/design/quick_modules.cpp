#include "design/quick_modules.h"

namespace halvo::design {

const QList<QuickModule>& QuickModules::all() {
  static const QList<QuickModule> list = [] {
    const QColor teal(0x45, 0xB5, 0xA3), rose(0xC4, 0x6B, 0x84), violet(0x8B, 0x7B, 0xC4),
        gold(0xC9, 0xA0, 0x63), slate(0x7C, 0x93, 0xA8), sand(0xB8, 0x9A, 0x7C), red(0xE0, 0x5D, 0x4A);
    const QString rec = QStringLiteral("记录"), insight = QStringLiteral("洞察"),
                  tools = QStringLiteral("工具"), community = QStringLiteral("社区"),
                  me = QStringLiteral("我");
    return QList<QuickModule>{
        {"diary", QStringLiteral("手记"), "/pages/diary/diary", teal, rec, true},
        {"ledger", QStringLiteral("记账"), "/pkgFeature/pages/ledger/ledger-home", rose, rec, true},
        {"todo", QStringLiteral("待办"), "/pages/todo/todo", violet, rec, true},
        {"screen_diary", QStringLiteral("截屏速记"), "/pkgFeature/pages/screen-diary/screen-diary", teal, rec,
         false},
        {"growth", QStringLiteral("成长"), "/pages/growth/growth", violet, insight, true},
        {"review", QStringLiteral("周期回顾"), "/pages/review/review", gold, insight, true},
        {"folders", QStringLiteral("日记秘库"), "/pages/folders/folders", slate, insight, true},
        {"answer_book", QStringLiteral("答案之书"), "/pkgFeature/pages/answer-book/answer-book", gold,
         insight, true},
        {"tag_guide", QStringLiteral("标签指南"), "/pkgQuestion/pages/tag_guide/tag_guide", slate, insight,
         true},
        {"timer", QStringLiteral("专注"), "/pkgFeature/pages/timer/timer", teal, tools, true},
        {"appearance", QStringLiteral("外观"), "/pages/appearance/appearance", slate, tools, true},
        {"ball_guide", QStringLiteral("闪控球"), "/pkgFeature/pages/ball-guide/ball-guide", teal, tools,
         true},
        {"harbor", QStringLiteral("港湾"), "/pkgFeature/pages/f1/f1", sand, community, true},
        {"profile", QStringLiteral("我的资料"), "/pkgMember/pages/m4/m4", gold, me, true},
        {"messages", QStringLiteral("消息"), "/pkgFeature/pages/messages/messages", gold, me, true},
        {"message_center", QStringLiteral("通知"), "/pages/message-center/message-center", gold, me, true},
        {"feedback", QStringLiteral("意见反馈"), "/pkgMember/pages/m2/m2", gold, me, true},
        {"report", QStringLiteral("举报"), "/pkgMember/pages/m3/m3", red, me, true},
        {"contact", QStringLiteral("联系我们"), "/pkgMember/pages/m5/m5", gold, me, true},
        {"about", QStringLiteral("关于"), "/pages/about/about", gold, me, true},
    };
  }();
  return list;
}

QList<QuickModule> QuickModules::enabledList() {
  QList<QuickModule> out;
  for (const QuickModule& m : all())
    if (m.enabled) out << m;
  return out;
}

QList<QuickModule> QuickModules::byGroup(const QString& group) {
  QList<QuickModule> out;
  for (const QuickModule& m : all())
    if (m.enabled && m.group == group) out << m;
  return out;
}

const QuickModule* QuickModules::enabledById(const QString& id) {
  for (const QuickModule& m : all())
    if (m.enabled && m.id == id) return &m;
  return nullptr;
}

}  // namespace halvo::design
