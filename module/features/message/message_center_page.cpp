#include "features/message/message_center_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/loaders.h"
#include "design/paper_text.h"
#include "widgets/account_views.h"

namespace halvo::message {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;
using tipcase::Tappable;
using tipcase::vColumn;

namespace {


class UnreadDot : public QWidget {
public:
  UnreadDot() { setFixedSize(6, 6); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x5D, 0x4A));
    p.drawEllipse(QRectF(rect()));
  }
};

QWidget* spaced(QWidget* w, int top) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, top, 0, 0);
  l->addWidget(w);
  return box;
}

}  // namespace

MessageCenterPage::MessageCenterPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MessageCenterPage"));
  state_ = new MessageCenterState(me::accountHooksOf(this), this);
  connect(state_, &MessageCenterState::changed, this, &MessageCenterPage::refresh);
}

MessageCenterPage::MessageCenterPage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MessageCenterPage"));
  state_ = new MessageCenterState(std::move(hooks), this);
  connect(state_, &MessageCenterState::changed, this, &MessageCenterPage::refresh);
}

void MessageCenterPage::firstShown() { state_->load(); }

QWidget* MessageCenterPage::row(const AppNotification& n) {
  auto* r = new Tappable([this, n] { state_->open(n); });
  r->setObjectName(QStringLiteral("messageRow"));
  r->setCursor(Qt::PointingHandCursor);
  r->setMinimumHeight(52);
  auto* l = new QVBoxLayout(r);
  l->setContentsMargins(0, 12, 0, 12);
  l->setSpacing(5);
  auto* first = new QHBoxLayout;
  first->setSpacing(8);
  if (!n.isRead) first->addWidget(new UnreadDot, 0, Qt::AlignVCenter);
  auto* title = plainText(n.title.isEmpty() ? u("通知") : n.title, ts(QColor(), 14, n.isRead ? 400 : 500),
                          PaletteRole::Ink, false);
  title->setMaxLines(1);
  title->setObjectName(QStringLiteral("messageTitle"));
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  first->addWidget(title, 1);
  auto* del = new Tappable([this, n] { state_->remove(n); });
  del->setObjectName(QStringLiteral("deleteMessage"));
  del->setCursor(Qt::PointingHandCursor);
  auto* dl = new QHBoxLayout(del);
  dl->setContentsMargins(8, 0, 0, 0);
  auto* delText = plainText(u("删除"), ts(QColor(), 12), PaletteRole::InkFaint, false);
  delText->setAttribute(Qt::WA_TransparentForMouseEvents);
  dl->addWidget(delText);
  first->addWidget(del);
  l->addLayout(first);
  if (!n.content.isEmpty()) {
    auto* content = plainText(n.content, ts(QColor(), 12, 400, false, 0, 1.5), PaletteRole::InkSoft);
    content->setMaxLines(3);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(content);
  }
  auto* time =
      plainText(MessageCenterState::shortTime(n.createdAt), ts(QColor(), 10), PaletteRole::InkFaint, false);
  time->setAttribute(Qt::WA_TransparentForMouseEvents);
  l->addWidget(time);
  return r;
}

void MessageCenterPage::refresh() {
  const QColor accent = design::DQ::read(this).accent;
  QWidget* body = nullptr;
  if (state_->loading) {
    body = spaced(new design::LoadingView(u("加载中…")), 80);
  } else if (state_->items.isEmpty()) {
    body = spaced(
        new design::EmptyView(u("暂时没有消息"), u("活动通知会送到这里"), QStringLiteral("diary"), accent),
        80);
  } else {
    QList<QWidget*> rows;
    for (const AppNotification& n : state_->items) rows << (rows.isEmpty() ? row(n) : me::ruled(row(n)));
    auto* card = reflection::toneCard(vColumn(rows, 0), accent);
    card->setObjectName(QStringLiteral("messages"));
    body = card;
  }
  design::PaperScaffoldOptions o;
  o.title = u("消息中心");
  o.subtitle = state_->subtitle();
  o.auraColour = accent;
  o.padding = QMargins(20, 8, 20, 30);
  if (state_->unread >= 1) {
    o.actionText = u("全部已读");
    o.onAction = [this] { state_->markAll(); };
  }
  setScaffold(body, o);
}

}  // namespace halvo::message
