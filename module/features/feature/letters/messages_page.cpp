#include "features/feature/letters/messages_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/route_host.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

namespace {


// The small unread dot.
class UnreadDot : public QWidget {
public:
  UnreadDot() { setFixedSize(6, 6); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::kit::red);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
  }
};

// The bar under the letters that leads to the community posts.
class CommunityBar : public tipcase::Tappable {
public:
  explicit CommunityBar(std::function<void()> onTap) : Tappable(std::move(onTap)) {
    setObjectName(QStringLiteral("communityBar"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(52);
  }
  void build(const QColor& accent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(16, 0, 16, 0);
    l->addWidget(new design::Kicker(u("社群动态"), accent));
    l->addStretch(1);
    l->addWidget(plainText(u("›"), ts(QColor(), 16), PaletteRole::Accent, false));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = design::DQ::of(this).accent;
    fill.setAlphaF(0.08f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    p.fillPath(path, fill);
  }
};

}  // namespace

MessagesPage::MessagesPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MessagesPage"));
  state_ = new MessagesPageState(reflection::hooksOf(this), this);
  state_->haptic = [] { design::lightHaptic(); };
  connect(state_, &MessagesPageState::changed, this, &MessagesPage::refresh);
}

void MessagesPage::firstShown() { state_->load(); }

QWidget* MessagesPage::row(const Msg& msg, bool first) {
  auto* tap = new tipcase::Tappable([this, msg] { state_->read(msg); });
  tap->setObjectName(QStringLiteral("letterRow"));
  tap->setMinimumHeight(52);
  auto* outer = new QVBoxLayout(tap);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  if (!first) outer->addWidget(reflection::hairline());
  auto* col = new QVBoxLayout;
  col->setContentsMargins(0, 12, 0, 12);
  col->setSpacing(4);
  auto* line = new QHBoxLayout;
  line->setSpacing(0);
  if (!msg.isRead) {
    line->addWidget(new UnreadDot, 0, Qt::AlignVCenter);
    line->addSpacing(8);
  }
  auto* title = plainText(msg.title, ts(QColor(), 14, msg.isRead ? 400 : 500), PaletteRole::Ink, false);
  title->setMaxLines(1);
  line->addWidget(title, 1);
  line->addSpacing(8);
  line->addWidget(
      plainText(MessagesPageState::shortDate(msg.createdAt), ts(QColor(), 10), PaletteRole::InkFaint, false));
  col->addLayout(line);
  if (!msg.content.isEmpty()) {
    auto* content = plainText(msg.content, ts(QColor(), 12, 400, false, 0, 1.55), PaletteRole::InkSoft);
    content->setMaxLines(2);
    col->addWidget(content);
  }
  outer->addLayout(col);
  return tap;
}

void MessagesPage::refresh() {
  const MessagesPageState* s = state_;
  const design::DPalette pal = design::DQ::read(this);
  QWidget* body;
  if (s->loading) {
    body = reflection::column({new design::LoadingView(u("加载中…"))});
    body->layout()->setContentsMargins(0, 80, 0, 0);
  } else if (s->failed) {
    auto* retry = new design::GlowButton(u("重新加载"), pal.accent, 44, [this] { state_->retry(); });
    retry->setObjectName(QStringLiteral("retryButton"));
    body = reflection::column(
        {new design::EmptyView(u("站内信没加载出来"), u("检查一下网络，再试一次")), retry}, 12);
    body->setObjectName(QStringLiteral("failedView"));
    body->layout()->setContentsMargins(0, 60, 0, 0);
  } else if (!s->items.isEmpty()) {
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int i = 0; i < s->items.size(); ++i) l->addWidget(row(s->items[i], i == 0));
    design::EnvelopeCardOptions o;
    o.tone = pal.accent;
    o.sealPosition = QStringLiteral("none");
    auto* bar = new CommunityBar([this] {
      design::lightHaptic();
      if (Navigator* nav = Navigator::of(this))
        nav->pushNamed(QStringLiteral("/pkgFeature/pages/community/community"));
    });
    bar->build(pal.accent);
    body = reflection::column({new design::EnvelopeCard(inner, o), bar}, 16);
  } else {
    body = reflection::column({new design::EmptyView(u("暂时没有站内信"), u("有新的会出现在这里"))});
    body->layout()->setContentsMargins(0, 60, 0, 0);
  }
  design::PaperScaffoldOptions o;
  o.title = u("站内信");
  o.subtitle = s->subtitle();
  o.auraColour = pal.accent;
  setScaffold(body, o);
}

}  // namespace halvo::feature
