#include "features/home/home_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "design/aura_background.h"
#include "design/count_badge.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/module_glyph.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "design/seg_switch.h"
#include "design/wax_seals.h"
#include "widgets/reflection_views.h"

namespace halvo::home {

using design::PaletteRole;
using design::ts;
using tipcase::hRow;
using tipcase::plainText;
using tipcase::vColumn;

namespace {

const QColor kGold{0xC9, 0xA0, 0x63};
const QColor kViolet{0x8B, 0x7B, 0xC4};
// The hero card's fill runs from the card into its tone at this alpha (EnvelopeCard, tinted): the
// gold texts at its foot lie on that tint.
constexpr double kHeroTint = 0x0F / 255.0;

// Overlapping wax seals, each 18 px right of the one before, the first drawn on top.
class SealStack : public QWidget {
public:
  explicit SealStack(const QStringList& letters) {
    const int side = design::WaxPiece::outerSide(28);
    for (int i = int(letters.size()) - 1; i >= 0; --i) {
      auto* seal = new design::LetterSeal(letters[i], 28, design::LetterSeal::kPageRotation, this);
      seal->setGeometry(i * 18, 0, side, side);
    }
    setFixedSize(side + std::max<int>(0, int(letters.size()) - 1) * 18, side);
  }
};

// A square check box outline.
class CheckBox : public QWidget {
public:
  CheckBox() { setFixedSize(16, 16); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(design::DQ::of(this).inkFaint, 1.4));
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 4, 4);
  }
};

}  // namespace

HomePage::HomePage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("HomePage"));
  StorageService* storage = nullptr;
  reflection::PageHooks hooks = reflection::hooksOf(this);
  state_ = new HomePageState(
      hooks, storage, [] { return QDate::currentDate(); }, [this] { return design::DQ::read(this).accent; },
      this);
  aura_ = new design::AuraBackground(std::nullopt, true, this);
  aura_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  scroll_ = tipcase::clearScrollArea();
  scroll_->setObjectName(QStringLiteral("body"));
  root->addWidget(scroll_);
  state_->pickPoem();
  connect(state_, &HomePageState::changed, this, &HomePage::refresh);
}

void HomePage::firstShown() {
  // The store is found once the page is in its window.
  if (auto* storage = Provider::of<StorageService>(this)) *state_->quickModules() = HomeQuickModules(storage);
  state_->boot();
}

void HomePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  aura_->setGeometry(rect());
  aura_->lower();
}

Task<> HomePage::signIn() {
  QPointer<HomePage> self(this);
  Navigator* nav = Navigator::of(this);
  if (!nav) co_return;
  co_await nav->pushNamed(QStringLiteral("/pkgAccount/pages/sign/sign"));
  if (self) self->state_->boot();
}

QWidget* HomePage::signInBar() {
  auto* link = new tipcase::Tappable([this] { signIn(); });
  link->setObjectName(QStringLiteral("signIn"));
  link->setCursor(Qt::PointingHandCursor);
  auto* ll = new QHBoxLayout(link);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(plainText(u("去登录"), ts(QColor(), 13, 700), PaletteRole::Accent, false));
  auto* bar = new reflection::RoundedBox(
      hRow({plainText(u("还没登录，这里先给你看看长什么样"), ts(QColor(), 13), PaletteRole::Ink), link}),
      design::withAlpha(design::DQ::read(this).accent, QStringLiteral("1F")), 12, QMargins(14, 10, 14, 10));
  bar->setObjectName(QStringLiteral("signInBar"));
  return bar;
}

QWidget* HomePage::verse() {
  auto* first = plainText(state_->poemFirst, ts(QColor(), 34, 700, false, 4), PaletteRole::Ink, false);
  auto* second = plainText(state_->poemSecond, ts(QColor(), 34, 700, false, 4), PaletteRole::Accent, false);
  first->setObjectName(QStringLiteral("poemFirst"));
  second->setObjectName(QStringLiteral("poemSecond"));
  return vColumn(
      {first, second, plainText(u("写完今天的小事，笺匣自己会来。"), ts(QColor(), 13), PaletteRole::InkSoft)},
      4);
}

QWidget* HomePage::heroCard() {
  const bool any = !state_->recent.isEmpty();
  QList<QWidget*> items;
  auto* headText =
      plainText(any ? u("今日一封 · 共 ") + QString::number(state_->velinCount) + u(" 封") : u("还没有笺匣"),
                ts(QColor(), 12, 600), PaletteRole::InkSoft, false);
  headText->setObjectName(QStringLiteral("heroHead"));
  items << hRow({new design::KnotMark, headText, nullptr}, 6);
  if (any) {
    const VelinRecent& v = state_->recent.first();
    auto* title = plainText(v.title, ts(QColor(), 18, 700), PaletteRole::Ink);
    title->setMaxLines(2);
    title->setObjectName(QStringLiteral("heroTitle"));
    items << title;
    if (!v.message.isEmpty()) {
      auto* msg = plainText(v.message, ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft);
      msg->setMaxLines(3);
      items << msg;
    }
    auto* row = new tipcase::Tappable([this] { state_->openVelin(); });
    row->setObjectName(QStringLiteral("openLetter"));
    row->setCursor(Qt::PointingHandCursor);
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 4, 0, 0);
    // The card's gold as text, moved just far enough to read on the card's foot.
    auto* stamp = plainText(state_->heroStamp(), ts(kGold, 12, 600), std::nullopt, false);
    stamp->setTone(kGold, kHeroTint);
    stamp->setObjectName(QStringLiteral("stamp"));
    rl->addWidget(stamp);
    rl->addStretch(1);
    auto* open = plainText(u("打开这封 ›"), ts(kGold, 13, 700), std::nullopt, false);
    open->setTone(kGold, kHeroTint);
    open->setObjectName(QStringLiteral("openLetterLink"));
    rl->addWidget(open);
    items << row;
  } else {
    items << plainText(u("今天想不明白的那件小事，写一句就行。"), ts(QColor(), 15, 600), PaletteRole::Ink)
          << plainText(u("写完，笺匣自己会来。"), ts(QColor(), 13), PaletteRole::InkSoft);
  }
  design::EnvelopeCardOptions o;
  o.tone = kGold;
  o.tinted = true;
  o.sealed = true;
  o.sealPosition = QStringLiteral("bottom");  // the pouch stamp hangs from the card's foot
  o.sealSize = 58;
  auto* hero = new design::EnvelopeCard(vColumn(items, 8), o);
  hero->setObjectName(QStringLiteral("hero"));
  return hero;
}

QWidget* HomePage::libraryStrip() {
  auto* strip = new tipcase::Tappable([this] {
    design::lightHaptic();
    state_->go(QStringLiteral("/pages/tipcase/tipcase"));
  });
  strip->setObjectName(QStringLiteral("library"));
  strip->setCursor(Qt::PointingHandCursor);
  auto* l = new QHBoxLayout(strip);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(12);
  l->addWidget(new SealStack(state_->sealLetters));
  auto* count = plainText(
      state_->velinCount < 1 ? u("还没有收录") : QString::number(state_->velinCount) + u(" 封 · 按类目分组"),
      ts(QColor(), 12), PaletteRole::InkSoft, false);
  count->setObjectName(QStringLiteral("libraryCount"));
  l->addWidget(vColumn({plainText(u("笺匣库"), ts(QColor(), 15, 700), PaletteRole::Ink, false), count}, 2),
               1);
  l->addWidget(plainText(u("全部 ›"), ts(QColor(), 13, 600), PaletteRole::InkSoft, false));
  return reflection::toneCard(strip, kGold);
}

QWidget* HomePage::growthStrip() {
  auto* strip = new tipcase::Tappable([this] { state_->go(QStringLiteral("/pages/growth/growth")); });
  strip->setObjectName(QStringLiteral("growth"));
  strip->setCursor(Qt::PointingHandCursor);
  auto* lap = plainText(u("第 ") + QString::number(state_->lap) + u(" 圈"), ts(QColor(), 15, 700),
                        PaletteRole::Ink, false);
  lap->setObjectName(QStringLiteral("lap"));
  auto* pct = plainText(QString::number(state_->growthPercent) + u("%") + u(" · ") +
                            QString::number(state_->totalDiaries) + u(" 篇"),
                        ts(QColor(), 13, 600), PaletteRole::Accent, false);
  pct->setObjectName(QStringLiteral("growthPercent"));
  auto* bar = new design::TubeBar(state_->growthPercent, 8, design::DQ::read(this).accent);
  auto* l = new QVBoxLayout(strip);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  l->addWidget(hRow({lap, nullptr, pct}));
  l->addWidget(bar);
  return reflection::toneCard(strip, design::DQ::read(this).accent);
}

QWidget* HomePage::askCard() {
  const design::DPalette pal = design::DQ::read(this);
  QList<QWidget*> items;
  auto* hint = plainText(state_->recent.isEmpty() ? u("想到什么就写什么") : u("它记得你在想什么"),
                         ts(QColor(), 12), PaletteRole::InkFaint, false);
  items << hRow({plainText(u("问一封"), ts(QColor(), 16, 700), PaletteRole::Ink, false), nullptr, hint});
  auto* seg = new design::SegSwitch({u("问一封"), u("等它来")}, state_->askMode, [this](int i) {
    design::lightHaptic();
    state_->askMode = i;
    refresh();
  });
  seg->setObjectName(QStringLiteral("askMode"));
  items << hRow({seg, nullptr});
  if (state_->askMode == 0) {
    design::PaperFieldOptions fo;
    fo.hint = u("比如：我要怎么给这本书写一个作者简介？");
    auto* field = new design::PaperField(state_->askController, fo);
    field->setObjectName(QStringLiteral("question"));
    auto* ask = new design::GlowButton(u("问它"), pal.accent, 46, [this] { state_->onAsk(); });
    ask->setObjectName(QStringLiteral("ask"));
    items << field << ask
          << plainText(u("它会先问你两句，答完立刻写给你 —— 不用等。"), ts(QColor(), 12),
                       PaletteRole::InkFaint);
  } else {
    const bool waiting = !state_->pendingHint.isEmpty();
    auto* line = waiting ? plainText(state_->pendingHint, ts(QColor(), 13, 600), PaletteRole::Accent)
                         : plainText(u("它看着你今天在忙什么，时机到了会主动给你一封。"), ts(QColor(), 13),
                                     PaletteRole::InkSoft);
    line->setObjectName(QStringLiteral("pendingLine"));
    auto* go = new design::GlowButton(waiting ? u("去笺匣库看") : u("现在给我一封"), pal.accent, 46,
                                      [this] { state_->go(QStringLiteral("/pages/tipcase/tipcase")); });
    go->setObjectName(QStringLiteral("letterNow"));
    items << line << go;
  }
  return reflection::toneCard(vColumn(items, 12), pal.accent);
}

QWidget* HomePage::todoCard() {
  QList<QWidget*> items;
  auto open = [this] { state_->go(QStringLiteral("/pages/todo/todo")); };
  if (state_->todos.isEmpty()) {
    items << plainText(u("今天没有待办，去做自己。"), ts(QColor(), 13), PaletteRole::InkSoft);
  } else {
    for (const TodoPeek& t : state_->todos) {
      auto* row = new tipcase::Tappable(open);
      row->setObjectName(QStringLiteral("todoRow"));
      row->setCursor(Qt::PointingHandCursor);
      auto* rl = new QHBoxLayout(row);
      rl->setContentsMargins(0, 2, 0, 2);
      rl->setSpacing(10);
      auto* title = plainText(t.title, ts(QColor(), 14), PaletteRole::Ink, false);
      title->setMaxLines(1);
      rl->addWidget(new CheckBox);
      rl->addWidget(title, 1);
      items << row;
    }
    auto* more = new tipcase::Tappable(open);
    more->setObjectName(QStringLiteral("toTodo"));
    auto* ml = new QHBoxLayout(more);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addStretch(1);
    auto* link = tipcase::tonedText(u("去待办 ›"), ts(kViolet, 13, 600), false);
    link->setObjectName(QStringLiteral("toTodoLink"));
    ml->addWidget(link);
    items << more;
  }
  auto* c = reflection::toneCard(vColumn(items, 8), kViolet, u("待办"),
                                 state_->todoCount < 1
                                     ? u("今天清空了，挺好")
                                     : u("还有 ") + QString::number(state_->todoCount) + u(" 件没做完"),
                                 true);
  c->setObjectName(QStringLiteral("todoCard"));
  return c;
}

void HomePage::refresh() {
  static_cast<design::AuraBackground*>(aura_)->update();
  const int scrollValue = scroll_->verticalScrollBar()->value();
  QWidget* focused = QApplication::focusWidget();
  const bool typing = focused && content_ && content_->isAncestorOf(focused);
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(20, 16, 20, 0);
  col->setSpacing(14);
  quickCard_ = nullptr;
  if (state_->loading) {
    col->addStretch(1);
    col->addWidget(new design::LoadingView(u("加载中…")));
    col->addStretch(1);
  } else {
    auto* kicker = new design::Kicker(u("禾沃笺匣"), design::DQ::read(this).inkSoft);
    col->addWidget(kicker);
    if (state_->loggedOut) col->addWidget(signInBar());
    col->addWidget(verse());
    col->addWidget(heroCard());
    col->addWidget(libraryStrip());
    col->addWidget(growthStrip());
    col->addWidget(askCard());
    col->addWidget(todoCard());
    quickCard_ = new HomeQuickCard(
        state_->quickModules(), [this](const design::QuickModule& m) { state_->go(m.route); }, this);
    quickCard_->setObjectName(QStringLiteral("quick"));
    col->addWidget(quickCard_);
    col->addSpacing(kBottomRoom);
    col->addStretch(1);
  }
  if (QWidget* previous = scroll_->takeWidget()) {
    previous->hide();
    previous->deleteLater();
  }
  scroll_->setWidget(content);
  content_ = content;
  scroll_->verticalScrollBar()->setValue(scrollValue);
  if (typing)
    if (auto* field = content->findChild<design::PaperField*>()) field->editor()->setFocus();
}

}  // namespace halvo::home
