#include "features/reflection/tag_guide_page.h"

#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/palette.h"
#include "design/paper_text.h"
#include "widgets/common_views.h"
#include "widgets/reflection_views.h"

namespace halvo::reflection {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

const QList<TagGuideSection>& TagGuidePage::sections() {
  static const QList<TagGuideSection> list{
      {u("为什么要打标签"),
       u("标签是把随手记的内容归到成长维度的钥匙。一条手记打上标签，就会计入对应维度的进度。"),
       {}},
      {u("成长 · 学习"),
       u("记录知识积累、课程、读书、技能练习。"),
       {u("读书"), u("课程"), u("技能"), u("复盘")}},
      {u("健康 · 身体"), u("记录作息、运动、饮食、情绪状态。"), {u("运动"), u("睡眠"), u("饮食"), u("情绪")}},
      {u("关系 · 连接"),
       u("记录与家人、朋友、同学的相处片段。"),
       {u("家人"), u("朋友"), u("同学"), u("社交")}},
      {u("事业 · 产出"),
       u("记录项目、实习、作品、赚钱与花钱的决策。"),
       {u("项目"), u("实习"), u("作品"), u("理财")}},
      {u("怎么写标签"), u("在手记编辑页的标签框里填，多个标签用英文逗号分隔，例如：读书,复盘。"), {}},
  };
  return list;
}

TagGuidePage::TagGuidePage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("TagGuidePage"));
}

void TagGuidePage::refresh() {
  QList<QWidget*> rows;
  for (const TagGuideSection& s : sections()) {
    if (!rows.isEmpty()) rows << hairline();
    QList<QWidget*> parts{plainText(s.title, ts(QColor(), 15, 600), PaletteRole::Ink),
                          plainText(s.body, ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft)};
    if (!s.tags.isEmpty()) {
      QList<QWidget*> chips;
      for (const QString& t : s.tags) chips << new Chip(u("#") + t, kSlate);
      auto* flow = new ChipFlow(chips);
      flow->setObjectName(QStringLiteral("tagRow"));
      parts << flow;
    }
    auto* section = column(parts, 6);
    section->setObjectName(QStringLiteral("section"));
    section->layout()->setContentsMargins(0, 10, 0, 10);
    rows << section;
  }
  auto* note =
      plainText(u("标签不会展示给其他人，只用于你自己的成长统计。"), ts(QColor(), 12), PaletteRole::InkFaint);
  note->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  auto* body = column({toneCard(column(rows, 0), kSlate, QString(), QString(), true), note}, 14);
  design::PaperScaffoldOptions o;
  o.title = u("标签指引");
  o.subtitle = u("打上标签，手记才会归到对应的成长维度");
  o.auraColour = kSlate;
  setScaffold(body, o);
}

QWidget* buildAskAiPage() {
  auto* page =
      new ComingSoonPage(u("问 AI"), u("🤖"),
                         u("AI 成长问答（ask_ai + 状态轮询）的接口已就绪，多轮对话界面将在后续迭代中补齐。"));
  page->setObjectName(QStringLiteral("AskAiPage"));
  return page;
}

}  // namespace halvo::reflection
