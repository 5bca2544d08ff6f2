#include "features/diary/diary_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "app/provider.h"
#include "core/utf8.h"
#include "design/count_badge.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "features/diary/diary_views.h"
#include "services/screen_diary_inbox.h"
#include "widgets/flow_layout.h"

namespace halvo::diary {

using design::ts;
using tipcase::plainText;

DiaryPage::DiaryPage(QString mode, QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("DiaryPage"));
  DiaryPageState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.hasPendingShots = [this] {
    const ScreenDiaryInbox* inbox = Provider::of<ScreenDiaryInbox>(this);
    return inbox && inbox->hasPending();
  };
  hooks.focusComposer = [this] {
    if (noteField_) noteField_->editor()->setFocus(Qt::OtherFocusReason);
  };
  state_ = new DiaryPageState(hooks, nullptr, std::move(mode), this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 12, 20, 0);
  root->setSpacing(8);
  headerHost_ = new QVBoxLayout;
  root->addLayout(headerHost_);

  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 4, 6, 0);
  col->setSpacing(14);
  topRow_ = new QWidget;
  topRowLayout_ = new QVBoxLayout(topRow_);
  topRowLayout_->setContentsMargins(0, 0, 0, 0);
  auto* fade = new QGraphicsOpacityEffect(topRow_);
  fade->setOpacity(0);
  topRow_->setGraphicsEffect(fade);
  col->addWidget(topRow_);
  col->addWidget(buildComposer());
  col->addWidget(buildShotCard());
  auto* timelineHost = new QWidget;
  timeline_ = new QVBoxLayout(timelineHost);
  timeline_->setContentsMargins(0, 0, 0, 0);
  timeline_->setSpacing(10);
  col->addWidget(timelineHost);
  col->addSpacing(116);
  col->addStretch(1);
  auto* scroll = tipcase::clearScrollArea(content);
  root->addWidget(scroll, 1);

  connect(state_, &DiaryPageState::changed, this, &DiaryPage::refresh);
}

void DiaryPage::setClock(Clock* clock) { state_->setClock(clock); }

void DiaryPage::firstShown() { state_->start(); }

void DiaryPage::reloadModule() { state_->loadList(); }

QWidget* DiaryPage::buildComposer() {
  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  // Room under the save button for its glow (5 px down, 14 px of blur), which the card would
  // otherwise cut.
  l->setContentsMargins(0, 0, 0, 22);
  l->setSpacing(10);
  design::PaperFieldOptions fo;
  fo.hint = u("此刻在想什么？");
  fo.maxLines = 4;
  fo.height = 84;
  noteField_ = new design::PaperField(state_->noteCtrl, fo);
  noteField_->editor()->installEventFilter(this);
  l->addWidget(noteField_);
  chips_ = new QWidget;
  new FlowLayout(chips_, 8, 8);
  l->addWidget(chips_);
  design::PaperFieldOptions to;
  to.hint = u("标签，用逗号分隔（选填）");
  l->addWidget(new design::PaperField(state_->tagCtrl, to));
  save_ =
      new design::GlowButton(u("存进日记"), design::DQ::read(this).accent, 46, [this] { state_->submit(); });
  l->addWidget(save_);
  design::EnvelopeCardOptions o;
  o.title = u("速记");
  o.summary = u("一句话就好，先落下来");
  o.tone = kDiaryTone;
  return new design::EnvelopeCard(inner, o);
}

QWidget* DiaryPage::buildShotCard() {
  auto* card = new tipcase::Panel(16);
  card->setObjectName(QStringLiteral("shotCard"));
  card->setOnTap([this] { open(QStringLiteral("/pkgFeature/pages/screen-diary/screen-diary")); });
  card->setCursor(Qt::PointingHandCursor);
  auto* l = new QHBoxLayout(card);
  l->setContentsMargins(16, 14, 16, 14);
  l->setSpacing(10);
  auto* texts = tipcase::vColumn(
      {plainText(u("截屏记手记"), ts(QColor(), 14, 600), design::PaletteRole::Ink, false),
       plainText(u("截个图，认出里面的字，直接变成手记"), ts(QColor(), 12), design::PaletteRole::InkSoft)},
      3);
  l->addWidget(texts, 1);
  badge_ = new design::CountBadge(0);
  l->addWidget(badge_, 0, Qt::AlignVCenter);
  l->addWidget(plainText(u("›"), ts(QColor(), 18), design::PaletteRole::InkFaint, false), 0,
               Qt::AlignVCenter);
  return card;
}

bool DiaryPage::eventFilter(QObject* watched, QEvent* event) {
  if (noteField_ && watched == noteField_->editor()) {
    if (event->type() == QEvent::FocusIn) state_->onFocusChange(true);
    if (event->type() == QEvent::FocusOut) state_->onFocusChange(false);
  }
  return LetterPage::eventFilter(watched, event);
}

void DiaryPage::open(const QString& route, const QJsonObject& args) {
  design::lightHaptic();
  if (Navigator* nav = Navigator::of(this)) nav->pushNamed(route, args);
}

Task<> DiaryPage::openEntry(QString id) {
  design::lightHaptic();
  QPointer<DiaryPage> self(this);
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  QJsonObject args;
  args.insert(QStringLiteral("diary_id"), id);
  const QVariant changed = co_await nav->pushNamed(QStringLiteral("/pages/diary-detail/diary-detail"), args);
  // An entry edited or deleted there is shown here until the list is read again.
  if (self && changed.toBool()) self->state_->loadList();
}

void DiaryPage::refresh() {
  // Each part is drawn again only when what it shows changed, so that a tap on a mood chip or the
  // header's action is never lost to a redraw caused by something else (the composer's focus).
  const QString headerKey = state_->headerTitle() + QChar(0x1F) + state_->headerSubtitle();
  if (headerKey != keys_.header) {
    keys_.header = headerKey;
    clearLayout(headerHost_);
    header_ = new design::PageTitle(state_->headerTitle(), state_->headerSubtitle(), false, u("秘库"),
                                    [this] { open(QStringLiteral("/pages/folders/folders")); });
    headerHost_->addWidget(header_);
  }

  const QString kicker = state_->kickerText();
  if (kicker != keys_.kicker) {
    keys_.kicker = kicker;
    clearLayout(topRowLayout_);
    auto* review = new tipcase::Pill(
        u("回顾"), design::withAlpha(kDiaryTone, QStringLiteral("1F")), kDiaryTone,
        [this] { open(QStringLiteral("/pages/review/review")); }, 26);
    topRowLayout_->addWidget(tipcase::hRow({new design::Kicker(kicker, kDiaryTone), nullptr, review}));
  }
  if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(topRow_->graphicsEffect()))
    fade->setOpacity(state_->reveal);

  QString chipsKey = state_->mood;
  for (const MoodOption& m : state_->moods) chipsKey += QChar(0x1F) + m.key + QChar(0x1E) + m.label;
  if (chipsKey != keys_.chips) {
    keys_.chips = chipsKey;
    clearLayout(chips_->layout());
    for (const MoodOption& m : state_->moods) {
      const QString key = m.key;
      chips_->layout()->addWidget(
          new MoodChip(m, m.key == state_->mood, [this, key] { state_->tapMood(key); }));
    }
    chips_->updateGeometry();
  }
  save_->setBusy(state_->submitting);
  save_->setButtonEnabled(!state_->submitting);
  badge_->setCount(state_->pendingShots);

  QString timelineKey = QString::number(int(state_->loading)) + QString::number(int(state_->failed));
  for (const DiaryGroup& g : state_->groups) {
    timelineKey += QChar(0x1D) + g.headerTitle();
    for (const DiaryItem& i : g.items)
      timelineKey += QChar(0x1F) + i.id + QChar(0x1E) + i.title + QChar(0x1E) + i.text + QChar(0x1E) +
                     i.time + QChar(0x1E) + i.mood + QChar(0x1E) + QString::number(i.wordCount);
  }
  if (timelineKey != keys_.timeline) {
    keys_.timeline = timelineKey;
    fillTimeline();
  }
}

bool DiaryPage::event(QEvent* event) {
  // A new palette draws every part again.
  if (event->type() == design::DQ::changeEventType()) keys_ = Keys{};
  return LetterPage::event(event);
}

void DiaryPage::fillTimeline() {
  clearLayout(timeline_);
  if (state_->loading) {
    timelineName_ = QStringLiteral("loading");
    timeline_->addWidget(new design::LoadingView(u("正在翻今日手记…"), kDiaryTone));
    return;
  }
  if (state_->failed) {
    timelineName_ = QStringLiteral("failed");
    timeline_->addWidget(new design::EmptyView(u("手记没加载出来"), u("检查一下网络，再试一次"),
                                               QStringLiteral("default"), kDiaryTone));
    timeline_->addWidget(new design::GlowButton(u("重新加载"), kDiaryTone, 44, [this] { state_->retry(); }));
    return;
  }
  if (state_->groups.isEmpty()) {
    timelineName_ = QStringLiteral("empty");
    timeline_->addWidget(new design::EmptyView(u("今天还没记，一句话就好"), u("写下第一句，交给今天"),
                                               QStringLiteral("diary"), kDiaryTone));
    return;
  }
  timelineName_ = QStringLiteral("timeline");
  for (const DiaryGroup& g : state_->groups) {
    auto* kicker = new design::Kicker(g.headerTitle(), kDiaryTone);
    kicker->setObjectName(QStringLiteral("dayHeader"));
    timeline_->addWidget(kicker);
    auto* rows = new QWidget;
    auto* rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    for (qsizetype i = 0; i < g.items.size(); ++i) {
      const QString id = g.items[i].id;
      rl->addWidget(timelineRow(g.items[i], [this, id] { openEntry(id); }));
      if (i + 1 < g.items.size()) rl->addWidget(hairline());
    }
    design::EnvelopeCardOptions o;
    o.tone = kDiaryTone;
    o.holes = true;
    o.topMargin = 4;
    timeline_->addWidget(new design::EnvelopeCard(rows, o));
  }
}

}  // namespace halvo::diary
