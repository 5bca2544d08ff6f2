#include "features/reflection/story_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "core/utf8.h"
#include "design/disclosure_mark.h"
#include "design/dq.h"
#include "design/page_title.h"
#include "design/palette.h"
#include "design/route_host.h"

namespace halvo::reflection {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

namespace {

// The bar that leads to the diary: curved corners, tinted with the accent at 8 %.
class DiaryLink : public tipcase::Tappable {
public:
  explicit DiaryLink(std::function<void()> onTap) : Tappable(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(16, 14, 16, 14);
    l->addWidget(tipcase::tonedText(u("想写点什么？去「手记」记一笔"), ts(design::kit::teal, 14, 600)));
    l->addStretch(1);
    l->addWidget(tipcase::tonedText(u("›"), ts(design::kit::teal, 18, 600), false));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = design::DQ::of(this).accent;
    fill.setAlphaF(0.08f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(path, fill);
  }
};

}  // namespace

const QList<Chapter>& StoryPage::chapters() {
  static const QList<Chapter> list{
      {QStringLiteral("desk"),
       u("把书桌搬到手机上"),
       u("生活物语的起点"),
       {u("生活物语想做的事很简单：给每天留下一点可回看的痕迹。"),
        u("不需要长篇大论，一两句话、一个心情、一张截图，都算数。"),
        u("这一版还在内测，外观和交互都会继续打磨。")}},
      {QStringLiteral("rhythm"),
       u("找到自己的节奏"),
       u("不卷、不慌、慢慢来"),
       {u("有人一天写三篇，有人一周写一句，都可以。"), u("重要的不是频率，而是你愿意停下来看看自己。"),
        u("禾沃空间只负责把这段时间收好，等你想看的时候还给你。")}},
      {QStringLiteral("review"),
       u("给未来的自己写信"),
       u("周期回顾"),
       {u("周期回顾会把一段时间的记录整理成一封回信。"),
        u("它不评价你过得好不好，只把你说过的话重新递给你。"), u("想看的时候，去「周期回顾」翻一翻。")}},
  };
  return list;
}

QString StoryPage::chapterNo(int index) {
  return QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

StoryPage::StoryPage(QWidget* parent) : ScaffoldPage(parent) { setObjectName(QStringLiteral("StoryPage")); }

void StoryPage::toggle(const QString& id) {
  design::lightHaptic();
  openId_ = openId_ == id ? QString() : id;
  refresh();
}

QWidget* StoryPage::chapterRow(const Chapter& chapter, int index) {
  const bool open = openId_ == chapter.id;
  auto* row = new tipcase::Tappable([this, id = chapter.id] { toggle(id); });
  row->setObjectName(QStringLiteral("chapter-") + chapter.id);
  row->setCursor(Qt::PointingHandCursor);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 12, 0, 12);
  l->setSpacing(12);
  l->addWidget(tipcase::tonedText(chapterNo(index), ts(design::kit::teal, 18, 700), false), 0,
               Qt::AlignTop);
  auto* title = plainText(chapter.title, ts(QColor(), 15, 600), PaletteRole::Ink, false);
  title->setMaxLines(1);
  auto* sub = plainText(chapter.subtitle, ts(QColor(), 12), PaletteRole::InkSoft, false);
  sub->setMaxLines(1);
  l->addWidget(column({title, sub}, 2), 1);
  auto* mark = new design::DisclosureMark(open, 18);
  mark->setObjectName(QStringLiteral("chapterMark"));
  l->addWidget(mark, 0, Qt::AlignVCenter);
  if (!open) return row;
  QList<QWidget*> lines;
  for (const QString& line : chapter.lines)
    lines << plainText(line, ts(QColor(), 14, 400, false, 0, 1.7), PaletteRole::InkSoft);
  auto* text = column(lines, 6);
  text->layout()->setContentsMargins(34, 0, 0, 14);
  return column({row, text}, 0);
}

void StoryPage::refresh() {
  const QColor teal = design::kit::teal;
  auto* intro = column({new design::Kicker(u("内测中"), teal),
                        plainText(u("给每天留下一点可回看的痕迹"), ts(QColor(), 20, 700), PaletteRole::Ink),
                        plainText(u("不需要长篇大论，一两句话、一个心情、一张截图，都算数。"),
                                  ts(QColor(), 14, 400, false, 0, 1.6), PaletteRole::InkSoft)},
                       10);
  QList<QWidget*> rows;
  for (int i = 0; i < chapters().size(); ++i) {
    if (i > 0) rows << hairline();
    rows << chapterRow(chapters()[i], i);
  }
  auto* link = new DiaryLink([this] {
    design::lightHaptic();
    hooksOf(this).openRoute(QStringLiteral("/pages/diary/diary"));
  });
  link->setObjectName(QStringLiteral("diaryLink"));
  auto* body = column({toneCard(intro, teal), toneCard(column(rows, 0), teal), link}, 14);
  design::PaperScaffoldOptions o;
  o.title = u("生活物语");
  o.subtitle = u("内测中 · 全新书桌外观，功能仍在打磨");
  o.auraColour = teal;
  setScaffold(body, o);
}

}  // namespace halvo::reflection
