#include "features/feature/info/info_pages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>

#include <QVBoxLayout>
#include <cmath>

#include "app/app_ui.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/wax_seals.h"
#include "features/feature/info/feature_links.h"
#include "features/feature/points/tone_views.h"
#include "services/url_launcher.h"
#include "widgets/reflection_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using reflection::column;
using reflection::toneCard;
using tipcase::hRow;
using tipcase::plainText;

namespace {


design::PaperScaffoldOptions scaffoldOf(const QString& title, const QString& subtitle, const QColor& tone) {
  design::PaperScaffoldOptions o;
  o.title = title;
  o.subtitle = subtitle;
  o.auraColour = tone;
  return o;
}

// A pill outlined in the tone at 40 %, with small spaced text in the tone.
class TagPill : public QWidget {
public:
  explicit TagPill(const QString& text) : text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(style().font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))) + 24, int(std::ceil(fm.height())) + 8);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(design::withAlpha(kPosterTone, QStringLiteral("66")), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(PosterPage::tagInk(design::DQ::read(this)));
    p.setFont(style().font());
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

private:
  design::TextStyle style() const { return ts(kPosterTone, 10, 500, false, 0.8); }
  QString text_;
};

}  // namespace

// ---- Emoji activity

EmojiActivityPage::EmojiActivityPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("EmojiActivityPage"));
}

LinkRow* EmojiActivityPage::linkRow(const QString& label, const QString& route) {
  auto* row = new LinkRow(label, [this, route] { openNamed(this, route); });
  row->setObjectName(QStringLiteral("linkRow"));
  return row;
}

QWidget* EmojiActivityPage::noticeRow(const QString& text) {
  auto* dotHost = new QWidget;
  dotHost->setFixedWidth(5);
  auto* dl = new QVBoxLayout(dotHost);
  dl->setContentsMargins(0, 7, 0, 0);
  dl->addWidget(new ToneDot(kEmojiTone, 5, 3));
  dl->addStretch(1);
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("noticeRow"));
  row->setMinimumHeight(52);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 12, 0, 12);
  l->setSpacing(12);
  l->addWidget(dotHost);
  l->addWidget(plainText(text, ts(QColor(), 13, 400, false, 0, 1.5), PaletteRole::InkSoft), 1, Qt::AlignTop);
  return row;
}

void EmojiActivityPage::refresh() {
  auto* intro = toneCard(column({new design::Kicker(u("微信表情商店"), kEmojiTone),
                                 plainText(u("栗小沐表情包"), ts(QColor(), 18, 700), PaletteRole::InkStrong),
                                 plainText(u("这套表情包在微信表情商店上架，添加后可在微信里使用。"),
                                           ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft)},
                                8),
                         kEmojiTone);
  auto* notes = toneCard(column({new design::Kicker(u("活动须知"), kEmojiTone),
                                 dividedRows({noticeRow(u("表情包活动在微信端进行，App 版暂不提供领取入口")),
                                              noticeRow(u("积分只在服务端校验后发放，客户端不会自行加分")),
                                              noticeRow(u("想了解后续活动，可以在「消息中心」查看通知"))})},
                                4),
                         kEmojiTone);
  auto* links = toneCard(dividedRows({linkRow(u("查看积分明细"), QString::fromLatin1(kPointsRoute)),
                                      linkRow(u("联系客服"), QString::fromLatin1(kContactRoute))}),
                         kEmojiTone);
  auto* footer = footerLine(u("客服邮箱 ") + QString::fromLatin1(kSupportMailbox));
  footer->setObjectName(QStringLiteral("supportLine"));
  setScaffold(column({intro, notes, links, spaced(footer, 8, 0)}, 14),
              scaffoldOf(u("栗小沐表情包"), u("微信表情商店里的那只猫"), kEmojiTone));
}

// ---- Poster

QColor PosterPage::tagInk(const design::DPalette& palette) { return design::toneText(palette, kPosterTone); }

PosterPage::PosterPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("PosterPage"));
}

void PosterPage::refresh() {
  auto* brand = hRow({new design::WaxSeal(40, u("笺"), kPosterTone),
                      column({new design::Kicker(u("禾沃空间 · 生活记录"), kPosterTone),
                              plainText(u("不问，也有答案。"), ts(QColor(), 14, 500), PaletteRole::Ink)},
                             4),
                      nullptr},
                     12);
  auto* middle = column(
      {plainText(u("想做什么，又图什么？"), ts(QColor(), 24, 700, false, 0, 1.3), PaletteRole::InkStrong),
       plainText(u("不卷绩点 · 只攒交情 · 一起造船"), ts(QColor(), 13), PaletteRole::InkSoft)},
      8);
  QList<QWidget*> tags;
  for (const char* t : {"校园搭子", "生活记录", "一起造船"}) tags << new TagPill(u(t));
  auto* tagFlow = new reflection::ChipFlow(tags, 8);
  auto* save = hRow({plainText(u("系统截图保存"), ts(QColor(), 12), PaletteRole::InkFaint, false), nullptr,
                     plainText(u("→"), ts(kPosterTone, 14, 600), std::nullopt, false)});
  auto* poster = new QWidget;
  poster->setObjectName(QStringLiteral("poster"));
  poster->setFixedHeight(330);
  auto* pl = new QVBoxLayout(poster);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->setSpacing(0);
  pl->addWidget(brand);
  pl->addStretch(1);
  pl->addWidget(middle);
  pl->addStretch(1);
  pl->addWidget(column({tagFlow, save}, 10));
  auto* first = footerLine(u("用系统截图保存这张海报，即可分享给朋友"));
  auto* second = footerLine(u("海报为端内 UI 组合，不含外部生成的图片"), 11);
  setScaffold(column({toneCard(poster, kPosterTone), spaced(first, 2, 0), second}, 8),
              scaffoldOf(u("分享海报"), u("端内 UI 组合的一张卡，用系统截图保存后分享。"), kPosterTone));
}

// ---- Knowledge

const std::array<KnowledgeTopic, 5>& knowledgeTopics() {
  static const std::array<KnowledgeTopic, 5> topics{{
      {"成长体系说明", "七维度是怎么算出来的"},
      {"怎么写好一条手记", "从一句话开始，不必追求完整"},
      {"周期回顾怎么用", "把一段时间的记录读回来"},
      {"语境分析使用指南", "链接丢进来之后发生了什么"},
      {"隐私与数据说明", "你的记录存在哪里、怎么删"},
  }};
  return topics;
}

KnowledgePage::KnowledgePage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("KnowledgePage"));
}

void KnowledgePage::open() {
  design::lightHaptic();
  try {
    desktop::launchUrl(QUrl(QString::fromLatin1(kKnowledgeBaseAddress)));
  } catch (...) {
    AppUi::toast(u("打开失败，请稍后重试"));
  }
}

QWidget* KnowledgePage::row(const KnowledgeTopic& topic, int) {
  const QString title = u(topic.title);
  const QString first = title.isEmpty() ? u("知") : title.left(1);
  auto* row = new tipcase::Tappable([this] { open(); });
  row->setObjectName(QStringLiteral("topicRow"));
  row->setCursor(Qt::PointingHandCursor);
  row->setMinimumHeight(52);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 8, 0, 8);
  l->setSpacing(0);
  l->addWidget(new ToneMark(first, kKnowledgeTone, 34, 10, 13, 500, QStringLiteral("1F")));
  l->addSpacing(12);
  l->addWidget(column({plainText(title, ts(QColor(), 14, 500), PaletteRole::Ink, false),
                       plainText(u(topic.subtitle), ts(QColor(), 12), PaletteRole::InkFaint, false)},
                      2),
               1);
  l->addSpacing(8);
  l->addWidget(plainText(u("›"), ts(QColor(), 16), PaletteRole::InkFaint, false));
  return row;
}

void KnowledgePage::refresh() {
  auto* button = new design::GlowButton(u("打开知识库"), kKnowledgeTone, 44, [this] { open(); });
  button->setObjectName(QStringLiteral("openButton"));
  auto* intro =
      toneCard(column({new design::Kicker(u("官方内容"), kKnowledgeTone),
                       plainText(u("把常见问题写清楚"), ts(QColor(), 18, 700), PaletteRole::InkStrong),
                       plainText(u("完整文章在外部知识库，应用内只提供入口。"),
                                 ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft),
                       spaced(button, 4, 12)},  // room for the glow
                      8),
               kKnowledgeTone);
  QList<QWidget*> rows;
  for (int i = 0; i < int(knowledgeTopics().size()); ++i) rows << row(knowledgeTopics()[size_t(i)], i);
  auto* tagGuide = new tipcase::Tappable([this] { openNamed(this, QString::fromLatin1(kTagGuideRoute)); });
  tagGuide->setObjectName(QStringLiteral("tagGuideLine"));
  tagGuide->setCursor(Qt::PointingHandCursor);
  auto* tl = new QVBoxLayout(tagGuide);
  tl->setContentsMargins(0, 8, 0, 30);
  tl->addWidget(footerLine(u("还可以在「标签指引」里了解维度与标签的对应关系")));
  setScaffold(column({intro, spaced(kickerRow(u("常见主题"), kKnowledgeTone, u("5 篇")), 8, 0),
                      toneCard(dividedRows(rows), kKnowledgeTone), tagGuide},
                     14),
              scaffoldOf(u("官方知识库"), u("内容托管在外部知识库，App 端只做入口。"), kKnowledgeTone));
}

}  // namespace halvo::feature
