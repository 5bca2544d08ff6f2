#include "features/feature/community/community_pages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "widgets/rich_html.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

namespace {


QWidget* spaced(QWidget* w, int top) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, top, 0, 0);
  l->addWidget(w);
  return box;
}

QWidget* toneEnvelope(QWidget* child) {
  design::EnvelopeCardOptions o;
  o.tone = kCommunityTone;
  o.sealPosition = QStringLiteral("none");
  return new design::EnvelopeCard(child, o);
}

}  // namespace

CommunityPage::CommunityPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("CommunityPage"));
  state_ = new CommunityPageState(reflection::hooksOf(this), this);
  state_->haptic = [] { design::lightHaptic(); };
  connect(state_, &CommunityPageState::changed, this, &CommunityPage::refresh);
}

void CommunityPage::firstShown() { state_->load(); }

QWidget* CommunityPage::row(const Post& post, bool first) {
  const bool open = state_->unfolded(post);
  auto* tap = new tipcase::Tappable([this, post] { state_->toggle(post); });
  tap->setObjectName(QStringLiteral("postRow"));
  tap->setCursor(Qt::PointingHandCursor);
  tap->setMinimumHeight(52);
  auto* outer = new QVBoxLayout(tap);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  if (!first) outer->addWidget(reflection::hairline());
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 12, 0, 12);
  line->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  if (post.pinned) {
    texts->addWidget(new design::Kicker(u("置顶"), design::kit::gold), 0, Qt::AlignLeft);
    texts->addSpacing(4);
  }
  auto* title = plainText(post.title.isEmpty() ? u("无标题") : post.title,
                          ts(QColor(), 14.5, 500, false, 0, 1.4), PaletteRole::InkStrong);
  title->setMaxLines(2);
  texts->addWidget(title);
  texts->addSpacing(4);
  if (open && !post.content.isEmpty()) {
    // The unfolded body is editor HTML, drawn as the detail page draws it.
    auto* body = new design::RichHtmlView(post.content, design::DQ::read(this).inkSoft);
    body->setObjectName(QStringLiteral("postBody"));
    body->setAttribute(Qt::WA_TransparentForMouseEvents);  // the row takes the tap
    texts->addWidget(body);
  } else {
    auto* preview =
        plainText(state_->preview(post), ts(QColor(), 12, 400, false, 0, 1.55), PaletteRole::InkSoft);
    preview->setObjectName(QStringLiteral("postPreview"));
    preview->setMaxLines(open ? CommunityPageState::kUnfoldedLines : CommunityPageState::kFoldedLines);
    texts->addWidget(preview);
  }
  texts->addSpacing(8);
  texts->addWidget(plainText(CommunityPageState::dateLine(post.createdAt), ts(QColor(), 10, 400, false, 0.6),
                             PaletteRole::InkFaint, false));
  line->addLayout(texts, 1);
  line->addWidget(
      plainText(open ? u("收起") : u("展开"), ts(QColor(), 12), PaletteRole::Accent, false), 0,
      Qt::AlignTop);
  outer->addLayout(line);
  return tap;
}

void CommunityPage::refresh() {
  const CommunityPageState* s = state_;
  QWidget* body;
  if (s->loading) {
    body = spaced(new design::LoadingView(u("正在取动态…"), kCommunityTone), 80);
  } else if (!s->posts.isEmpty()) {
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* head = tipcase::hRow({new design::Kicker(u("运营方发布 · 只读"), kCommunityTone), nullptr,
                                plainText(QString::number(s->posts.size()) + u(" 条"), ts(QColor(), 10),
                                          PaletteRole::InkFaint, false)});
    l->addWidget(head);
    l->addSpacing(6);
    for (int i = 0; i < s->posts.size(); ++i) l->addWidget(row(s->posts[i], i == 0));
    body = toneEnvelope(inner);
  } else {
    body = spaced(new design::EmptyView(u("暂无动态"), u("运营团队有新消息会在这里发布"),
                                        QStringLiteral("default"), kCommunityTone),
                  80);
  }
  design::PaperScaffoldOptions o;
  o.title = u("社群动态");
  o.subtitle = u("运营团队单向发布，只读浏览。");
  o.auraColour = kCommunityTone;
  setScaffold(body, o);
}

CommunityDetailPage::CommunityDetailPage(QString postId, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("CommunityDetailPage"));
  state_ = new CommunityDetailPageState(std::move(postId), reflection::hooksOf(this), this);
  connect(state_, &CommunityDetailPageState::changed, this, &CommunityDetailPage::refresh);
}

void CommunityDetailPage::firstShown() { state_->load(); }

void CommunityDetailPage::refresh() {
  const CommunityDetailPageState* s = state_;
  QWidget* body;
  if (s->loading) {
    body = spaced(new design::LoadingView(u("正在打开这封公告…"), kCommunityTone), 80);
  } else {
    const design::DPalette pal = design::DQ::read(this);
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(tipcase::hRow(
        {new design::Kicker(s->postType.isEmpty() ? u("官方动态") : s->postType, kCommunityTone), nullptr,
         plainText(s->shortDate(), ts(QColor(), 10, 400, false, 0.8), PaletteRole::InkFaint, false)}));
    l->addSpacing(12);
    l->addWidget(plainText(s->title.isEmpty() ? u("动态") : s->title, ts(QColor(), 19, 700, false, 0, 1.35),
                           PaletteRole::InkStrong));
    l->addSpacing(8);
    l->addWidget(
        tipcase::hRow({plainText(s->author, ts(QColor(), 10), PaletteRole::InkSoft, false),
                       plainText(u("·"), ts(QColor(), 10), PaletteRole::InkFaint, false),
                       plainText(s->fullTime(), ts(QColor(), 10), PaletteRole::InkFaint, false), nullptr}));
    l->addSpacing(16);
    l->addWidget(reflection::hairline());
    l->addSpacing(16);
    if (!s->content.isEmpty()) {
      auto* rich = new design::RichHtmlView(s->content, pal.ink);
      rich->setObjectName(QStringLiteral("postBody"));
      l->addWidget(rich);
    } else {
      l->addWidget(plainText(u("（暂无正文）"), ts(QColor(), 14, 400, false, 0, 1.66), PaletteRole::InkSoft));
    }
    l->addSpacing(16);
    l->addWidget(reflection::hairline());
    l->addSpacing(12);
    l->addWidget(
        plainText(u("由禾沃空间运营团队发布"), ts(QColor(), 10, 400, false, 0.4), PaletteRole::InkFaint));
    body = toneEnvelope(inner);
  }
  design::PaperScaffoldOptions o;
  o.title = u("动态详情");
  o.subtitle = u("由") + s->author + u("发布 · 只读");
  o.auraColour = kCommunityTone;
  setScaffold(body, o);
}

}  // namespace halvo::feature
