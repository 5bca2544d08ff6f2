#include "features/reflection/context_pages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "design/wax.h"
#include "widgets/reflection_views.h"

namespace halvo::reflection {

using design::PaletteRole;
using design::ts;
using tipcase::hRow;
using tipcase::plainText;

// ---- Parse page

ContextParsePage::ContextParsePage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ContextParsePage"));
  state_ = new ContextParseState(hooksOf(this), this);
  connect(state_, &ContextParseState::changed, this, &ContextParsePage::refresh);
}

void ContextParsePage::firstShown() { state_->loadHistory(); }

QWidget* ContextParsePage::platformChip(const QString& label) {
  const design::DPalette pal = design::DQ::read(this);
  const bool on = state_->platform == label;
  auto* chip = new tipcase::Pill(
      label, on ? kContextTeal : pal.sunken,
      on ? tipcase::TabChip::selectedLabel(kContextTeal) : pal.textRole(PaletteRole::InkSoft),
      [this, label] { state_->tapChip(label); }, 30);
  chip->setObjectName(on ? QStringLiteral("chipOn") : QStringLiteral("chip"));
  return chip;
}

QWidget* ContextParsePage::historyRow(const HistoryItem& item) {
  auto* title = plainText(item.title, ts(QColor(), 14, 600), PaletteRole::Ink, false);
  title->setMaxLines(1);
  auto* detail = plainText(item.detailLine(), ts(QColor(), 12), PaletteRole::InkFaint, false);
  detail->setMaxLines(1);
  auto* row = new tipcase::Tappable([this, id = item.contextId] {
    design::lightHaptic();
    hooksOf(this).openRoute(QString::fromLatin1(kDetailRoute), detailArgs(id));
  });
  row->setObjectName(QStringLiteral("historyRow"));
  row->setCursor(Qt::PointingHandCursor);
  row->setMinimumHeight(52);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 8, 0, 8);
  l->addWidget(column({title, detail}, 3), 1);
  l->addWidget(plainText(u("›"), ts(QColor(), 18), PaletteRole::InkFaint, false));
  return row;
}

void ContextParsePage::refresh() {
  // The field and the button are built once; the chips and the history fill slots of their own
  // when what they show changed, so typing (which picks the chip) keeps the field as it is.
  if (!parse_) {
    design::PaperFieldOptions fo;
    fo.hint = u("粘贴链接，或直接粘贴一段内容…");
    fo.maxLines = 5;
    fo.height = 110;
    auto* field = new design::PaperField(state_->input, fo);
    field->setObjectName(QStringLiteral("input"));
    chips_ = new KeyedSlot;
    history_ = new KeyedSlot;
    parse_ = new design::GlowButton(
        u("开始解析"), kContextTeal, 46, [this] { state_->parse(); }, true, false);
    parse_->setObjectName(QStringLiteral("parse"));
    auto* card = toneCard(column({new design::Kicker(u("新的一次分析"), kContextTeal), field,
                                  plainText(u("识别到的平台"), ts(QColor(), 12), PaletteRole::InkSoft, false),
                                  chips_, parse_},
                                 10),
                          kContextTeal);
    auto* footer =
        plainText(u("一次分析 ＝ 一份语境，沉淀后可随时回看"), ts(QColor(), 12), PaletteRole::InkFaint);
    footer->setAlignment(Qt::AlignCenter);
    auto* body = column({card, new design::Kicker(u("历史分析"), kContextTeal), history_, footer}, 14);
    design::PaperScaffoldOptions o;
    o.title = u("语境分析");
    o.subtitle = u("把链接丢进来，帮你理清它说什么");
    o.auraColour = kContextTeal;
    setScaffold(body, o);
  }
  chips_->show(state_->platform, [this] {
    QList<QWidget*> chips;
    for (const QString& label : ContextParseState::platforms()) chips << platformChip(label);
    return new ChipFlow(chips);
  });
  parse_->setLabel(state_->parsing ? u("解析中…") : u("开始解析"));
  parse_->setBusy(state_->parsing);
  parse_->setButtonEnabled(!state_->parsing);
  QString historyKey = state_->loadingHistory ? QStringLiteral("loading") : QStringLiteral("shown");
  for (const HistoryItem& item : state_->history)
    historyKey += QChar(0x1F) + item.contextId + QChar(0x1E) + item.title + QChar(0x1E) + item.platform +
                  QChar(0x1E) + item.createdAt;
  history_->show(historyKey, [this] {
    QWidget* list = nullptr;
    if (state_->loadingHistory) {
      list = hRow({nullptr, new design::LoadingDots(kContextTeal, 7), nullptr});
    } else if (!state_->history.isEmpty()) {
      QList<QWidget*> rows;
      for (int i = 0; i < state_->history.size(); ++i) {
        if (i > 0) rows << hairline();
        rows << historyRow(state_->history[i]);
      }
      list = toneCard(column(rows, 0), kContextTeal);
    } else {
      list = new design::EmptyView(u("还没有分析记录"), u("粘贴一条链接，就从这里开始"),
                                   QStringLiteral("default"), kContextTeal);
    }
    list->setObjectName(QStringLiteral("history"));
    return list;
  });
}

// ---- Detail page

ContextDetailPage::ContextDetailPage(QString contextId, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ContextDetailPage"));
  state_ = new ContextDetailState(std::move(contextId), hooksOf(this), this);
  connect(state_, &ContextDetailState::changed, this, &ContextDetailPage::refresh);
  connect(state_, &ContextDetailState::toBottom, this, &ContextDetailPage::toBottom);
}

void ContextDetailPage::firstShown() { state_->load(); }

QScrollArea* ContextDetailPage::conversation() const { return conversation_.data(); }

QWidget* ContextDetailPage::pointRow(const QString& text) {
  auto* row = hRow({new Badge(QString(), kContextTeal, 6),
                    plainText(text, ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::Ink)},
                   8);
  static_cast<QHBoxLayout*>(row->layout())->setAlignment(Qt::AlignTop);
  return row;
}

QWidget* ContextDetailPage::bubble(const ChatMsg& message) {
  const bool mine = message.role == QLatin1String("user");
  // Answers (the greeting's key points among them) are written in light Markdown: "- " items
  // read as "· ", emphasis marks and heading marks go. The user's own words stay as typed.
  auto* text = plainText(mine ? message.content : design::plainOf(message.content), ts(mine ? tipcase::TabChip::selectedLabel(kContextTeal) : QColor(), 14, 400, false, 0, 1.6),
                         mine ? std::nullopt : std::optional<PaletteRole>(PaletteRole::Ink));
  auto* b = new RoundedBox(text, mine ? std::optional<QColor>(kContextTeal) : std::nullopt, 18,
                           QMargins(14, 10, 14, 10));
  b->setObjectName(mine ? QStringLiteral("userBubble") : QStringLiteral("answerBubble"));
  const int maxWidth = int((window() ? window()->width() : width()) * 0.78);
  b->setMaximumWidth(std::max(160, maxWidth));
  return mine ? hRow({nullptr, b}, 0) : hRow({b, nullptr}, 0);
}

void ContextDetailPage::refresh() {
  // The frame is built when the analysis arrives (its platform is the subtitle); after that the
  // card, the conversation and the send label fill their own slots, and the field with what is
  // being typed stays as it is.
  const QString frameKey = state_->loading ? QStringLiteral("loading") : u("shown") + QChar(0x1F) + state_->platform;
  if (frameKey != frameKey_) {
    frameKey_ = frameKey;
    card_ = nullptr;
    messages_ = nullptr;
    sendLabel_ = nullptr;
    conversation_ = nullptr;
    QWidget* body = nullptr;
    if (state_->loading) {
      body = column({nullptr});
      auto* l = static_cast<QVBoxLayout*>(body->layout());
      l->addStretch(1);
      l->addWidget(new design::LoadingView(u("加载中…"), kContextTeal));
      l->addStretch(1);
    } else {
      card_ = new KeyedSlot;
      messages_ = new KeyedSlot;
      auto* list = new QWidget;
      auto* ll = new QVBoxLayout(list);
      ll->setContentsMargins(0, 4, 0, 4);
      ll->setSpacing(0);
      ll->addWidget(messages_);
      ll->addStretch(1);
      auto* area = tipcase::clearScrollArea(list);
      area->setObjectName(QStringLiteral("conversation"));
      conversation_ = area;

      design::PaperFieldOptions fo;
      fo.hint = u("继续追问…");
      fo.height = 44;
      fo.onSubmitted = [this](const QString&) { state_->send(); };
      auto* field = new design::PaperField(state_->input, fo);
      field->setObjectName(QStringLiteral("input"));
      auto* sendLabel = new tipcase::Tappable([this] {
        if (!state_->sending) state_->send();
      });
      sendLabel->setObjectName(QStringLiteral("send"));
      sendLabel->setCursor(Qt::PointingHandCursor);
      sendLabel_ = new KeyedSlot;
      auto* sl = new QHBoxLayout(sendLabel);
      sl->setContentsMargins(8, 0, 4, 0);
      sl->addWidget(sendLabel_);
      auto* inputRow = hRow({field, sendLabel}, 8);
      static_cast<QHBoxLayout*>(inputRow->layout())->setStretch(0, 1);

      body = new QWidget;
      auto* bl = new QVBoxLayout(body);
      bl->setContentsMargins(20, 0, 20, 16);
      bl->setSpacing(12);
      bl->addWidget(card_);
      bl->addWidget(area, 1);
      bl->addWidget(inputRow);
    }
    design::PaperScaffoldOptions o;
    o.title = u("分析结果");
    o.subtitle = state_->platform;
    o.actionText = state_->sedimented ? u("已沉淀") : u("沉淀");
    o.onAction = [this] { state_->sediment(); };
    o.auraColour = kContextTeal;
    o.scroll = false;
    setScaffold(body, o);
  }
  if (scaffold() && scaffold()->header() && scaffold()->header()->actionPill())
    scaffold()->header()->actionPill()->setText(state_->sedimented ? u("已沉淀") : u("沉淀"));
  if (!card_) return;
  QString cardKey = state_->title + QChar(0x1F) + state_->summary;
  for (const QString& p : state_->keyPoints) cardKey += QChar(0x1F) + p;
  card_->show(cardKey, [this] {
    QList<QWidget*> head{new design::Kicker(u("这一条讲了什么"), kContextTeal)};
    auto* title = plainText(state_->title, ts(QColor(), 16, 700), PaletteRole::Ink);
    title->setMaxLines(2);
    head << title;
    if (!state_->summary.isEmpty())
      head << plainText(state_->summary, ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft);
    for (const QString& p : state_->keyPoints) head << pointRow(p);
    return toneCard(column(head, 8), kContextTeal);
  });
  QString messagesKey = state_->sending ? QStringLiteral("sending") : QStringLiteral("idle");
  for (const ChatMsg& m : state_->messages) messagesKey += QChar(0x1F) + m.role + QChar(0x1E) + m.content;
  messages_->show(messagesKey, [this] {
    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(10);
    for (const ChatMsg& m : state_->messages) ll->addWidget(bubble(m));
    if (state_->sending) {
      auto* thinking =
          hRow({new design::LoadingDots(kContextTeal, 6),
                plainText(u("正在想…"), ts(QColor(), 12), PaletteRole::InkFaint, false), nullptr},
               8);
      thinking->setObjectName(QStringLiteral("thinking"));
      ll->addWidget(thinking);
    }
    return list;
  });
  sendLabel_->show(state_->sending ? QStringLiteral("sending") : QStringLiteral("idle"), [this] {
    return state_->sending ? plainText(u("发送中"), ts(QColor(), 14, 600), PaletteRole::InkFaint, false)
                           : tipcase::tonedText(u("发送"), ts(kContextTeal, 14, 600), false);
  });
}

void ContextDetailPage::toBottom() {
  // After the next frame, once the conversation has its new height.
  QPointer<ContextDetailPage> self(this);
  QTimer::singleShot(16, this, [self] {
    if (!self || !self->conversation_) return;
    QScrollBar* bar = self->conversation_->verticalScrollBar();
    auto* anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(240);
    anim->setEndValue(bar->maximum());
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

}  // namespace halvo::reflection
