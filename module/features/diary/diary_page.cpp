#include "features/diary/diary_page.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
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
#include "design/surface.h"
#include "features/diary/diary_views.h"
#include "services/records_written.h"
#include "services/screen_diary_inbox.h"
#include "widgets/flow_layout.h"

namespace halvo::diary {

using design::ts;
using tipcase::plainText;

namespace {

// A day header held at the top of the timeline's view: the day's kicker on the page colour, so
// the rows scrolling under it do not show through.
class PinnedDayHeader : public QWidget {
public:
  static constexpr int kHeight = 44;
  explicit PinnedDayHeader(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    layout_ = l;
  }
  void setTitle(const QString& title) {
    if (kicker_ && kicker_->text() == title) return;
    // The kicker holds no input: a new title is a new kicker.
    delete kicker_;
    kicker_ = new design::Kicker(title, kDiaryTone);
    layout_->addWidget(kicker_, 0, Qt::AlignLeft | Qt::AlignVCenter);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    // A see-through page (the desktop's backdrop) still needs a solid band here.
    QColor band = pal.page.alpha() == 255 ? pal.page : design::DPalette(pal.dark, pal.accent).page;
    QPainter(this).fillRect(rect(), band);
  }

private:
  QHBoxLayout* layout_;
  design::Kicker* kicker_ = nullptr;
};

}  // namespace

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
  hooks.wrote = [this] { tellRecordsWritten(this, RecordKind::Diary); };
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
  // Unseen until the page reveals it (revealTopRow).
  design::surfaceOf(topRow_)->setOpacity(0);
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
  scroll_ = scroll;
  root->addWidget(scroll, 1);
  // The pinned day header lies on the view, over the scrolling timeline.
  pinned_ = new PinnedDayHeader(scroll->viewport());
  pinned_->setObjectName(QStringLiteral("pinnedDayHeader"));
  pinned_->hide();
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &DiaryPage::placePinned);
  connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &DiaryPage::placePinned);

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
  revealTopRow(state_->reveal);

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

void DiaryPage::revealTopRow(double reveal) {
  if (reveal == shownReveal_) return;
  shownReveal_ = reveal;
  design::Surface* surface = design::surfaceOf(topRow_);
  if (reveal < 1) {
    surface->setOpacity(reveal);
    return;
  }
  auto* slide = new QVariantAnimation(topRow_);
  slide->setObjectName(QStringLiteral("topRowReveal"));
  slide->setDuration(kRevealMs);
  slide->setEasingCurve(QEasingCurve::OutCubic);
  slide->setStartValue(0.0);
  slide->setEndValue(1.0);
  QPointer<QWidget> row = topRow_;
  auto apply = [row](double v) {
    if (!row) return;
    design::Surface* e = design::surfaceOf(row);
    e->setOpacity(v);
    e->setTransform(1, -(1 - v) * kRevealSlide * row->height());
  };
  connect(slide, &QVariantAnimation::valueChanged, topRow_, [apply](const QVariant& v) { apply(v.toDouble()); });
  apply(0);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void DiaryPage::placePinned() {
  if (!pinned_ || !scroll_ || !scroll_->widget()) return;
  QWidget* content = scroll_->widget();
  const int top = scroll_->verticalScrollBar()->value();
  const int h = PinnedDayHeader::kHeight;
  // The day whose header has scrolled above the view's top is the one under the pin.
  int current = -1;
  for (int i = 0; i < dayHeaders_.size(); ++i) {
    const design::Kicker* k = dayHeaders_[i];
    if (!k || !k->isVisibleTo(content)) continue;
    if (k->mapTo(content, QPoint(0, 0)).y() < top) current = i;
  }
  if (current < 0) {
    pinned_->hide();
    pinnedTitle_.clear();
    return;
  }
  int y = 0;
  // The next header pushes the pinned one up as it arrives.
  for (int i = current + 1; i < dayHeaders_.size(); ++i) {
    const design::Kicker* next = dayHeaders_[i];
    if (!next) continue;
    y = std::min(0, next->mapTo(content, QPoint(0, 0)).y() - top - h);
    break;
  }
  pinnedTitle_ = dayHeaders_[current]->text();
  static_cast<PinnedDayHeader*>(pinned_)->setTitle(pinnedTitle_);
  pinned_->setGeometry(0, y, scroll_->viewport()->width(), h);
  pinned_->show();
  pinned_->raise();
}

void DiaryPage::fillTimeline() {
  dayHeaders_.clear();
  // The headers move when the timeline is laid out: the pin follows once it is.
  QTimer::singleShot(0, this, &DiaryPage::placePinned);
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
    dayHeaders_ << kicker;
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
