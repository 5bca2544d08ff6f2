#include "features/tipcase/tipcase_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "core/utf8.h"
#include "design/aura_background.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/seg_switch.h"
#include "design/ui_scale.h"
#include "design/wax_seals.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "services/auth_service.h"
#include "services/records_written.h"
#include "widgets/tipcase_views.h"

namespace halvo::tipcase {

using design::PaletteRole;
using design::PaperText;
using design::ts;
using design::kit::gold;

namespace {

// The small gold dot after the "待回填" kicker: this letter asks for an answer.
class FollowupDot : public QWidget {
public:
  static constexpr int kSide = 5;
  explicit FollowupDot(QWidget* parent = nullptr) : QWidget(parent) {
    setFixedSize(kSide, kSide);
    setObjectName(QStringLiteral("followupDot"));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawEllipse(QRectF(0, 0, kSide, kSide));
  }
};

design::EnvelopeCard* envelope(QWidget* child, const QString& title, const QString& summary,
                               const QString& kicker = QString(), const QColor& tone = gold) {
  design::EnvelopeCardOptions o;
  o.title = title;
  o.summary = summary;
  o.kicker = kicker;
  o.tone = tone;
  o.sealPosition = QStringLiteral("none");
  return new design::EnvelopeCard(child, o);
}

}  // namespace

TipcasePage::TipcasePage(QString openId, QString ask, QWidget* parent)
    : LetterPage(parent), openId_(std::move(openId)), ask_(std::move(ask)) {
  setObjectName(QStringLiteral("TipcasePage"));
  TipcasePageState::Hooks hooks;
  hooks.api = [this] { return apiOf(this); };
  hooks.moruId = [this] { return moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.success = [](const QString& t) { AppUi::success(t); };
  hooks.openLetter = [this](QString requestId, QString recordId, QString title) -> Task<> {
    Navigator* nav = Navigator::of(this);
    if (!nav) co_return;
    co_await nav->push(new TipcaseDetailPage(requestId, recordId, title));
  };
  hooks.lettersChanged = [this] { tellRecordsWritten(this, RecordKind::Letters); };
  hooks.scrollToTop = [this](int delayMs, int durationMs) {
    QPointer<QScrollArea> area = scroll_;
    QTimer::singleShot(delayMs, this, [area, durationMs] {
      if (!area) return;
      auto* anim = new QPropertyAnimation(area->verticalScrollBar(), "value", area);
      anim->setDuration(durationMs);
      anim->setEndValue(0);
      anim->setEasingCurve(QEasingCurve(QEasingCurve::OutCubic));
      anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
  };
  state_ = new TipcasePageState(hooks, nullptr, this);

  auto* aura = new design::AuraBackground(gold, true, this);
  aura->setAttribute(Qt::WA_TransparentForMouseEvents);
  aura->lower();
  aura->setObjectName(QStringLiteral("aura"));

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 12, 20, 0);
  root->setSpacing(8);
  header_ = new QWidget;
  new QVBoxLayout(header_);
  header_->layout()->setContentsMargins(0, 0, 0, 0);
  root->addWidget(header_);
  scroll_ = clearScrollArea();
  scroll_->setObjectName(QStringLiteral("body"));
  scroll_->installEventFilter(this);
  root->addWidget(scroll_, 1);
  rail_ = new Panel(15, std::nullopt, this);
  rail_->setObjectName(QStringLiteral("rail"));
  buildContent();
  connect(state_, &TipcasePageState::changed, this, &TipcasePage::refresh);
  refresh();
}

QWidget* TipcasePage::rail() const { return rail_; }

void TipcasePage::firstShown() {
  started_ = true;
  state_->start(openId_, ask_, answerId_);
}

void TipcasePage::reloadModule() {
  if (started_) state_->load(true);
}

bool TipcasePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeRail();
  return QWidget::eventFilter(watched, event);
}

void TipcasePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void TipcasePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (auto* aura = findChild<QWidget*>(QStringLiteral("aura"), Qt::FindDirectChildrenOnly))
    aura->setGeometry(rect());
  placeRail();
}

namespace {

KeyedSlot* slotIn(QVBoxLayout* column) {
  auto* slot = new KeyedSlot;
  column->addWidget(slot);
  return slot;
}

QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

void TipcasePage::buildContent() {
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 4, 34, 0);
  col->setSpacing(12);
  heroSlot_ = slotIn(col);
  askSlot_ = slotIn(col);
  pendingSlot_ = slotIn(col);
  // The list: its head (or the loading, failed or empty view), then the group headers and cards.
  auto* list = new QWidget;
  auto* ll = new QVBoxLayout(list);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->setSpacing(10);
  listSlot_ = new KeyedSlot;
  ll->addWidget(listSlot_);
  letters_ = new LazyColumn(10);
  letters_->setObjectName(QStringLiteral("letterRows"));
  letters_->setEstimate(QStringLiteral("card"), 150);
  letters_->setEstimate(QStringLiteral("group"), 40);
  letters_->hide();
  ll->addWidget(letters_);
  col->addWidget(list);
  col->addSpacing(30);
  col->addStretch(1);
  scroll_->setWidget(content);
  content_ = content;
}

void TipcasePage::refresh() {
  // Each part is built again only when what it shows changed; the ask card's field, the letter
  // cards under a press and the scroll position stay while the writing ticker counts.
  const design::DPalette pal = design::DQ::read(this);
  const QString paletteKey = pal.page.name() + pal.card.name() + pal.inkSoft.name() + pal.accent.name();
  if (paletteKey != keys_.palette) keys_ = Keys{paletteKey};

  const QString headerKey = flag(state_->askOpen);
  if (headerKey != keys_.header) {
    keys_.header = headerKey;
    QLayoutItem* old;
    while ((old = header_->layout()->takeAt(0))) {
      if (old->widget()) {
        old->widget()->hide();
        old->widget()->deleteLater();
      }
      delete old;
    }
    auto* title = new design::PageTitle(u("笺匣"), u("不问，也有答案。"), true,
                                        state_->askOpen ? u("收起") : u("问一封"), [this] {
                                          state_->askOpen = !state_->askOpen;
                                          refresh();
                                        });
    header_->layout()->addWidget(title);
    pill_ = title->actionPill();
  }

  const QString heroKey =
      QString::number(state_->active.size()) + u("/") + QString::number(state_->completed.size());
  heroSlot_->show(paletteKey + heroKey, [this] { return hero(); });

  const QString askKey = flag(state_->askOpen) + state_->askMode + u("/") + QString::number(state_->qIndex) +
                         u("/") + QString::number(state_->askQs.size());
  // Read before the old card goes: hiding it moves the focus away.
  QWidget* focused = QApplication::focusWidget();
  const bool typing = focused && askSlot_->isAncestorOf(focused);
  const bool askBuilt = askSlot_->show(paletteKey + askKey, [this]() -> QWidget* {
    askButton_ = nullptr;
    nextButton_ = nullptr;
    return state_->askOpen ? askCard() : nullptr;
  });
  if (askBuilt && typing) {
    if (auto* field = askSlot_->findChild<design::PaperField*>()) field->editor()->setFocus();
  }
  if (askButton_) {
    askButton_->setLabel(state_->busy ? u("递出中…") : u("问它"));
    askButton_->setBusy(state_->busy);
    askButton_->setButtonEnabled(!state_->busy);
  }
  if (nextButton_) {
    nextButton_->setBusy(state_->busy);
    nextButton_->setButtonEnabled(!state_->busy);
  }

  const bool spinning = state_->pending && state_->pendingSpinning();
  QString pendingKey;
  if (state_->pending) {
    pendingKey = flag(spinning) + state_->pending->status + u("/") + state_->pendingTitle() + u("/") +
                 state_->pendingSub();
  }
  pendingSlot_->show(paletteKey + pendingKey, [this]() -> QWidget* {
    pendingLine_ = nullptr;
    elapsedText_ = nullptr;
    return state_->pending ? pendingCard() : nullptr;
  });
  if (pendingLine_) pendingLine_->setText(state_->pendingLine());
  if (elapsedText_) {
    // The seconds show from the first tick on, in the label made with the card.
    elapsedText_->setText(QString::number(state_->elapsed) + u("s"));
    elapsedText_->setVisible(state_->elapsed > 0);
  }

  listSlot_->show(paletteKey + listHeadKey(), [this] { return listArea(); });
  fillLetters(paletteKey);

  // The seal-letter rail.
  const QStringList letters = state_->indexLetters();
  const bool railShown = !state_->loading && letters.size() >= 2;
  const QString railKey = flag(railShown) + letters.mid(0, 8).join(QString()) + u("/") + state_->letterFilter;
  if (railKey != keys_.rail) {
    keys_.rail = railKey;
    for (QWidget* w : rail_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      w->hide();
      w->deleteLater();
    }
    delete rail_->layout();
    rail_->setVisible(railShown);
    auto* rl = new QVBoxLayout(rail_);
    rl->setContentsMargins(4, 8, 4, 8);
    rl->setSpacing(4);
    rail_->setFill(design::withAlpha(pal.card, QStringLiteral("B3")));
    for (const QString& letter : letters.mid(0, 8)) {
      const bool on = letter == state_->letterFilter;
      auto* dot = new Pill(
          letter, on ? gold : QColor(Qt::transparent), on ? TabChip::selectedLabel(gold) : pal.inkSoft,
          [this, letter] { state_->setLetter(letter); }, 22);
      dot->setFixedWidth(22);
      dot->setObjectName(QStringLiteral("railLetter"));
      rl->addWidget(dot);
    }
    placeRail();
  }
}

QString TipcasePage::listHeadKey() const {
  // Everything the list's head draws from; the cards are rows of their own.
  QStringList parts{
      flag(state_->loading),
      flag(state_->loadError),
      QString::number(state_->view),
      state_->letterFilter,
      state_->listHeadline(),
      QString::number(state_->active.size()) + u("/") + QString::number(state_->completed.size()),
      flag(state_->shownGroups->isEmpty())};
  if (!state_->letterFilter.isEmpty()) parts << state_->groupNameOfLetter(state_->letterFilter);
  return parts.join(QChar(0x1F));
}

namespace {

// What a letter's card shows, as a number: asked for the cards the column has built only, so
// an unchanged letter keeps its card without a text or a hash made for every letter.
quint64 revisionOf(const TipcasePageBag& b) {
  return quint64(qHashMulti(0x1e77e45, b.requestId, b.title, b.message, b.createdAt, b.sealLetter,
                            b.completed, b.followupActionable));
}

}  // namespace

// The group headers and cards of a list of groups, as the column asks for them: a row is a
// number (a header, or a letter's position in the groups' lists), and what the column asks of a
// row is read from its group or letter then.
class TipcasePage::LetterRows : public LazyColumn::Source {
public:
  LetterRows(TipcasePage* page, std::shared_ptr<const LetterGroups> groups, int groupKind, int cardKind)
      : page_(page), groups_(std::move(groups)), groupKind_(groupKind), cardKind_(cardKind) {
    rows_.reserve(size_t(groups_->groups.size() + groups_->letterCount()));
    rowOfLetter_.assign(size_t(groups_->first.size() + groups_->then.size()), -1);
    for (qsizetype g = 0; g < groups_->groups.size(); ++g) {
      rows_.push_back(-1 - int(g));
      for (const int position : groups_->groups.at(g).members) {
        rowOfLetter_[size_t(position)] = int(rows_.size());
        rows_.push_back(position);
      }
    }
  }
  int count() const override { return int(rows_.size()); }
  // A letter is who its record is (letters of one record are told apart by their order); a
  // header, its group.
  QString id(int index) const override {
    const int row = rows_[size_t(index)];
    if (row >= 0) return groups_->letter(row).recordId;
    const Group& g = group(row);
    return u("#") + g.sealLetter + g.name;
  }
  QString key(int index) const override {
    const int row = rows_[size_t(index)];
    return row >= 0 ? QString() : QString::number(group(row).size());
  }
  quint64 revision(int index) const override {
    const int row = rows_[size_t(index)];
    return row >= 0 ? revisionOf(groups_->letter(row)) : 0;
  }
  int kind(int index) const override { return rows_[size_t(index)] >= 0 ? cardKind_ : groupKind_; }
  void kinds(int* out) const override {
    for (const int row : rows_) *out++ = row >= 0 ? cardKind_ : groupKind_;
  }
  QWidget* build(int index) const override {
    const int row = rows_[size_t(index)];
    return row >= 0 ? page_->bagCard(groups_->letter(row)) : page_->groupHeader(group(row));
  }

  // Another view of the same lists (another view switch or letter filter): a letter's row is
  // found by its place in the lists, a header's by its group's name.
  int indexOfRowOf(const Source& before, int index) const override {
    const auto* other = dynamic_cast<const LetterRows*>(&before);
    if (!other || other->groups_->first.constData() != groups_->first.constData() ||
        other->groups_->then.constData() != groups_->then.constData() ||
        other->rowOfLetter_.size() != rowOfLetter_.size())
      return kUnknown;
    const int row = other->rows_[size_t(index)];
    if (row >= 0) return rowOfLetter_[size_t(row)];
    const QString& name = other->group(row).name;
    int at = 0;
    for (const Group& g : groups_->groups) {
      if (g.name == name) return at;
      at += 1 + int(g.size());
    }
    return -1;
  }

private:
  const Group& group(int row) const { return groups_->groups.at(-1 - row); }

  TipcasePage* page_;
  std::shared_ptr<const LetterGroups> groups_;
  // Each row: a letter's place in the lists, or -1 - the index of the group it heads.
  std::vector<int> rows_;
  // Each letter's row, or -1 when these groups do not show it.
  std::vector<int> rowOfLetter_;
  int groupKind_;
  int cardKind_;
};

void TipcasePage::fillLetters(const QString& paletteKey) {
  const bool listed = !state_->loading && !state_->loadError &&
                      !(state_->active.isEmpty() && state_->completed.isEmpty()) &&
                      !state_->shownGroups->isEmpty();
  // The same groups as last time (the state makes a new object for any change), the same look:
  // the rows stand, and a tick of the page costs nothing per letter.
  if (listed == lettersListed_ && paletteKey == lettersStyle_ && (!listed || listed_ == state_->shownGroups))
    return;
  lettersListed_ = listed;
  lettersStyle_ = paletteKey;
  listed_ = listed ? state_->shownGroups : std::make_shared<const LetterGroups>();
  letters_->setSource(std::make_unique<LetterRows>(this, listed_, letters_->kindOf(QStringLiteral("group")),
                                                 letters_->kindOf(QStringLiteral("card"))),
                    paletteKey);
  letters_->setVisible(listed);
}

void TipcasePage::placeRail() {
  if (!rail_ || !scroll_) return;
  const int n = int(std::min<qsizetype>(8, state_->indexLetters().size()));
  const QSize hint(30, 16 + n * 22 + std::max(0, n - 1) * 4);
  const QRect body = scroll_->geometry();
  const int top = body.top() + 24;
  const int bottom = body.bottom() - 80;
  const int h = std::min(hint.height(), std::max(0, bottom - top));
  rail_->setGeometry(width() - 30 - 4, top + std::max(0, (bottom - top - h) / 2), 30, h);
  rail_->raise();
}

QWidget* TipcasePage::hero() {
  auto* mark = new Tappable([this] {
    state_->askOpen = true;
    refresh();
  });
  mark->setFixedSize(84, 84);
  auto* pouch = new design::BreathingPouch(84, mark);
  pouch->setObjectName(QStringLiteral("heroPouch"));
  const int all = int(state_->active.size() + state_->completed.size());
  auto count = [](int n, const QString& label, const QColor& colour, std::optional<PaletteRole> role) {
    auto* num = role ? plainText(QString::number(n), ts(colour, 14, 700), role, false)
                     : tonedText(QString::number(n), ts(colour, 14, 700), false);
    return hRow({num, plainText(label, ts(QColor(), 10), PaletteRole::InkFaint, false)}, 3);
  };
  auto* counts =
      hRow({count(all, u("在手"), QColor(), PaletteRole::InkStrong),
            plainText(u("·"), ts(QColor(), 10), PaletteRole::InkFaint, false),
            count(int(state_->active.size()), u("进行中"), gold, std::nullopt),
            plainText(u("·"), ts(QColor(), 10), PaletteRole::InkFaint, false),
            count(int(state_->completed.size()), u("已收好"), QColor(), PaletteRole::InkSoft), nullptr},
           6);
  auto* words =
      vColumn({plainText(u("禾沃笺匣"), ts(QColor(), 16.5, 700, false, 2), PaletteRole::InkStrong, false),
               plainText(u("不问，也有答案。"), ts(QColor(), 10), PaletteRole::InkSoft, false), counts},
              4);
  return envelope(hRow({mark, words}, 14), QString(), QString());
}

QWidget* TipcasePage::askCard() {
  if (state_->askMode == QLatin1String("questions")) {
    const int n = int(state_->askQs.size());
    const bool inside = state_->qIndex >= 0 && state_->qIndex < n;
    const AskQ q = inside ? state_->askQs.at(state_->qIndex) : AskQ{};
    QList<QWidget*> items;
    items << plainText(QString::number(state_->qIndex + 1) + u(" / ") + QString::number(n),
                       ts(QColor(), 10, 400, false, 1.2), PaletteRole::InkFaint, false);
    items << plainText(q.question, ts(QColor(), 14), PaletteRole::Ink);
    if (!q.purpose.isEmpty())
      items << plainText(u("· ") + q.purpose, ts(QColor(), 11), PaletteRole::InkFaint);
    design::PaperFieldOptions o;
    o.hint = u("写两句就行，不想答可以跳过");
    o.maxLines = 4;
    o.height = 96;
    auto* field = new design::PaperField(state_->answerField, o);
    field->setObjectName(QStringLiteral("answerField"));
    items << field;
    const design::DPalette pal = design::DQ::read(this);
    auto* skip = new Pill(
        u("跳过"), pal.sunken, pal.inkSoft, [this] { state_->answerNext(true); }, 44);
    skip->setObjectName(QStringLiteral("skip"));
    const bool last = state_->qIndex >= n - 1;
    auto* next = new design::GlowButton(
        last ? u("交给笺匣") : u("下一句"), gold, 44, [this] { state_->answerNext(); }, !state_->busy,
        state_->busy);
    next->setObjectName(QStringLiteral("next"));
    nextButton_ = next;
    auto* buttons = new QWidget;
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(skip, 1);
    bl->addWidget(next, 2);
    items << buttons;
    return envelope(vColumn(items, 10), u("再问你几句"), u("答完这几句，它才写得准"));
  }
  design::PaperFieldOptions o;
  o.hint = u("比如：我要怎么给这本书写一个作者简介？");
  o.maxLines = 4;
  o.height = 92;
  auto* field = new design::PaperField(state_->questionField, o);
  field->setObjectName(QStringLiteral("questionField"));
  auto* send = new design::GlowButton(
      state_->busy ? u("递出中…") : u("问它"), gold, 44, [this] { state_->ask(); }, !state_->busy,
      state_->busy);
  send->setObjectName(QStringLiteral("askButton"));
  askButton_ = send;
  auto* note =
      plainText(u("它会先问你两句，答完立刻写给你 —— 不用等。"), ts(QColor(), 10), PaletteRole::InkFaint);
  return envelope(vColumn({field, send, note}, 10), u("问一封"), u("写下来，它替你想"));
}

QWidget* TipcasePage::pendingCard() {
  QList<QWidget*> items;
  if (state_->pendingSpinning()) {
    auto* spin = new design::LoadingDots(gold, 4);
    items << spin;
  }
  pendingLine_ = plainText(state_->pendingLine(), ts(QColor(), 12), PaletteRole::InkSoft, false);
  items << pendingLine_;
  items << nullptr;
  if (state_->pendingSpinning()) {
    elapsedText_ =
        plainText(QString::number(state_->elapsed) + u("s"), ts(QColor(), 10), PaletteRole::InkFaint, false);
    elapsedText_->setObjectName(QStringLiteral("elapsed"));
    elapsedText_->setVisible(state_->elapsed > 0);
    items << elapsedText_;
  } else {
    const bool asking = state_->pending->status == status::asking;
    auto* link = new Pill(
        asking ? u("继续回答 ›") : u("拆开 ›"), Qt::transparent, design::toneText(design::DQ::read(this), gold),
        [this] { state_->openPending(); }, 28);
    link->setObjectName(QStringLiteral("pendingLink"));
    items << link;
  }
  auto* card = envelope(hRow(items, 8), state_->pendingTitle(), state_->pendingSub(), u("在路上"));
  card->setObjectName(QStringLiteral("pendingCard"));
  return card;
}

QWidget* TipcasePage::listArea() {
  if (state_->loading) return new design::LoadingView(u("笺匣在路上…"), gold);
  if (state_->loadError) {
    auto* empty = new design::EmptyView(u("笺匣没加载出来"), u("检查一下网络，再试一次"),
                                        QStringLiteral("default"), gold);
    auto* retry = new design::GlowButton(
        u("重新加载"), gold, 44, [this] { state_->load(); }, true, false, 180);
    retry->setObjectName(QStringLiteral("reload"));
    auto* w = vColumn({empty}, 10);
    static_cast<QVBoxLayout*>(w->layout())->addWidget(retry, 0, Qt::AlignHCenter);
    return w;
  }
  if (state_->active.isEmpty() && state_->completed.isEmpty())
    return new design::EmptyView(u("今天有什么想不通的小事"), u("问一句就好，笺匣替你收着"),
                                 QStringLiteral("tipcase"), gold);

  QList<QWidget*> items;
  auto* seg = new design::SegSwitch(
      {u("全部"), u("进行中"), u("已收好")}, state_->view, [this](int i) { state_->setView(i); }, 32);
  seg->setObjectName(QStringLiteral("viewSwitch"));
  items << seg;
  if (!state_->letterFilter.isEmpty()) {
    const QString letter = state_->letterFilter;
    auto* chip = new Panel(10, design::withAlpha(gold, QStringLiteral("14")));
    chip->setObjectName(QStringLiteral("filterChip"));
    auto* cl = new QHBoxLayout(chip);
    cl->setContentsMargins(8, 4, 8, 4);
    cl->addWidget(new design::LetterSeal(letter, 22, -6));
    cl->addWidget(plainText(state_->groupNameOfLetter(letter) + u(" · 只看这一摞"), ts(QColor(), 11),
                            PaletteRole::InkStrong, false));
    cl->addStretch(1);
    const design::DPalette pal = design::DQ::read(this);
    cl->addWidget(new Pill(
        u("看全部 ✕"), Qt::transparent, pal.inkSoft, [this, letter] { state_->setLetter(letter); }, 24));
    items << chip;
  }
  auto* headline = new design::Kicker(state_->listHeadline(), design::DQ::read(this).inkSoft);
  headline->setObjectName(QStringLiteral("headline"));
  items << hRow({headline, nullptr,
                 plainText(QString::number(state_->active.size()) + u(" 进行中 · ") +
                               QString::number(state_->completed.size()) + u(" 已收好"),
                           ts(QColor(), 10), PaletteRole::InkFaint, false)});
  if (state_->shownGroups->isEmpty()) {
    items << plainText(u("这个筛选下没有信"), ts(QColor(), 12), PaletteRole::InkSoft, false);
    const design::DPalette pal = design::DQ::read(this);
    auto* link = new Pill(
        u("换个类目，或者看全部"), Qt::transparent, pal.inkFaint, [this] { state_->clearFilters(); }, 24);
    link->setObjectName(QStringLiteral("clearFilters"));
    items << hRow({link, nullptr});
  }
  // The group headers and cards follow in their own column (fillLetters).
  return vColumn(items, 10);
}

QWidget* TipcasePage::groupHeader(const Group& g) {
  auto* header = hRow({new design::LetterSeal(g.sealLetter, 30, -6),
                       vColumn({plainText(g.name, ts(QColor(), 13, 500), PaletteRole::InkStrong, false),
                                plainText(QString::number(g.size()) + u(" 封"), ts(QColor(), 10),
                                          PaletteRole::InkFaint, false)},
                               2),
                       nullptr},
                      8);
  header->setObjectName(QStringLiteral("groupHeader"));
  return header;
}

QWidget* TipcasePage::bagCard(const TipcasePageBag& bag) {
  const design::DPalette pal = design::DQ::read(this);
  const QColor tone = bag.completed ? pal.inkFaint : gold;
  QList<QWidget*> items;
  if (bag.followupActionable) {
    items << new design::Kicker(u("待回填"), gold);
    items << new FollowupDot;
  } else {
    items << new design::Kicker(bag.completed ? u("已收好") : u("进行中"), tone);
  }
  const QString date = stampDate(bag.createdAt);
  if (!date.isEmpty()) items << plainText(u("· ") + date, ts(QColor(), 10), PaletteRole::InkFaint, false);
  items << nullptr;
  auto* open = bag.completed ? plainText(u("打开这封 ›"), ts(QColor(), 12, 500), PaletteRole::InkSoft, false)
                             : tonedText(u("打开这封 ›"), ts(gold, 12, 500), false);
  items << open;
  design::EnvelopeCardOptions o;
  o.title = bag.title.isEmpty() ? u("笺匣") : bag.title;
  o.summary = bag.message.isEmpty() ? u("这封信还没写完") : bag.message;
  o.tone = tone;
  o.holes = true;
  o.sealed = true;
  o.sealPosition = QStringLiteral("corner");
  o.sealLetter = bag.sealLetter;
  auto* card = new design::EnvelopeCard(hRow(items, 6), o);
  auto* tap = new Tappable([this, bag] { state_->open(bag); });
  tap->setObjectName(QStringLiteral("bagCard"));
  auto* l = new QVBoxLayout(tap);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(card);
  for (QWidget* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  return tap;
}

}  // namespace halvo::tipcase
