#include "desktop/widgets/letters_home/jianxia_home_page.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/box_shadow.h"
#include "design/dq.h"
#include "design/glass_panel.h"
#include "design/liquid_hover.h"
#include "design/motion.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/text_look.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_context_digest.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/first_run_dialogs.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/letters_home/growth_ring_card.h"
#include "desktop/widgets/letters_home/home_views.h"
#include "desktop/widgets/letters_home/jianxia_home_state.h"
#include "desktop/widgets/letters_home/jianxia_wardrobe_card.h"
#include "desktop/widgets/letters_home/trace_awareness_card.h"
#include "desktop/widgets/letters_home/unfold_transition.h"
#include "desktop/widgets/onboarding/jianxia_onboarding.h"
#include "features/tipcase/tipcase_detail_page.h"
#include "features/tipcase/tipcase_page.h"
#include "services/desktop_screen_service.h"
#include "widgets/common_views.h"
#include "widgets/tipcase_views.h"

namespace halvo::desktop {

namespace {

const QColor kRefreshBlue(0x5B, 0x9B, 0xD5);
const QColor kBottleGold(0xC9, 0xA0, 0x63);
const QColor kRedDot(0xE0, 0x5D, 0x4A);

QColor alpha(QColor c, double a) {
  c.setAlphaF(float(a));
  return c;
}

design::PaperText* text(const QString& t, double size, int weight = 400,
                        design::PaletteRole role = design::PaletteRole::Ink) {
  auto* w = new design::PaperText(t, design::ts(QColor(), size, weight));
  w->setRole(role);
  return w;
}

design::PaperText* elided(design::PaperText* t) {
  t->setMaxLines(1);
  t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return t;
}

QWidget* emptySlot() {
  auto* slot = new QWidget;
  auto* l = new QVBoxLayout(slot);
  l->setContentsMargins(0, 0, 0, 0);
  slot->hide();
  return slot;
}

void setSlot(QWidget* slot, QWidget* child) {
  if (!slot) return;
  Q_ASSERT(slot->parentWidget());
  while (QLayoutItem* item = slot->layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (child) slot->layout()->addWidget(child);
  slot->setVisible(child != nullptr);
}

QWidget* childOf(const QWidget* slot) {
  if (!slot || !slot->layout() || slot->layout()->count() == 0) return nullptr;
  return slot->layout()->itemAt(0)->widget();
}

// A rail: the column scrolls with its own thin scroll bar, shown whenever there is something to
// scroll (`bar` keeps the room for it at the right); a column that fits shows none. The area is
// clear and its bar thin without a style sheet of their own (the theme's draws the bar): each such
// sheet had every card put into the rail polished again under a style of its own.
QScrollArea* rail(QWidget* column, bool bar) {
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->verticalScrollBar()->setObjectName(QLatin1String(AppTheme::kThinScrollBarName));
  area->setWidget(column);
  clearScrollBackground(area);
  column->setContentsMargins(0, 0, bar ? 10 : 4, 4);
  return area;
}

// The hero card's frame: a diagonal tint of the accent over the card colour, an accent border and
// the glass shadow.
class HeroFrame : public QWidget {
public:
  HeroFrame(const QColor& accent, QWidget* parent = nullptr) : QWidget(parent), accent_(accent) {
    setObjectName(QStringLiteral("heroCard"));
  }

protected:
  bool event(QEvent* e) override {
    // The frame paints its glass shadow itself: its pieces are blurred on a worker from the
    // frame's polish on, while the rest of the page is put together, not in its first paint.
    if (e->type() == QEvent::Polish)
      design::prepareBoxShadows(design::GlassPalette::shadow(design::DQ::of(this).dark), kRadius,
                                devicePixelRatioF());
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = 8;
    const QRectF r = QRectF(rect()).adjusted(inset, inset - 2, -inset, -inset - 4);
    design::paintBoxShadows(p, r, kRadius, design::GlassPalette::shadow(pal.dark));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, design::GlassPalette::tinted(pal.card, accent_, pal.dark ? 0.24 : 0.10));
    g.setColorAt(1, design::GlassPalette::tinted(pal.card, accent_, pal.dark ? 0.07 : 0.025));
    p.setBrush(g);
    p.setPen(QPen(alpha(accent_, 0.5), 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  }

private:
  static constexpr double kRadius = 20;
  QColor accent_;
};

// One segment of the mode switch. Its selected look (fill, border, shadow) comes and goes over
// kSegmentMs, from the look the segment had before the switch was built again.
class Segment : public QWidget {
public:
  Segment(bool selected, bool wasSelected, const QColor& accent)
      : accent_(accent), look_(new QVariantAnimation(this)) {
    look_->setObjectName(QStringLiteral("segmentLook"));
    look_->setDuration(JianxiaHomePage::kSegmentMs);
    look_->setEasingCurve(design::motion::easeOut());
    look_->setStartValue(wasSelected ? 1.0 : 0.0);
    look_->setEndValue(selected ? 1.0 : 0.0);
    shown_ = look_->startValue().toDouble();
    connect(look_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      shown_ = v.toDouble();
      update();
    });
    if (selected != wasSelected)
      look_->start();
    else
      shown_ = selected ? 1.0 : 0.0;
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    // Its glow's piece is blurred on a worker once its size is known, ahead of its first paint.
    if (look_->endValue().toDouble() > 0 && !design::DQ::of(this).dark)
      design::prepareBoxShadows({glow()}, kRadius, devicePixelRatioF(), box().size());
  }
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    if (shown_ > 0) {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setOpacity(shown_);
      const QRectF r = box();
      if (!pal.dark) design::paintBoxShadow(p, r, kRadius, glow());
      p.setBrush(alpha(Qt::white, pal.dark ? 0.1 : 0.8));
      p.setPen(QPen(alpha(accent_, 0.7), 1));
      p.drawRoundedRect(r, kRadius, kRadius);
    }
    if (!markItem_) return;
    paintMark(this, mark_, middleOf(markItem_));
    QPainter t(this);
    t.setRenderHint(QPainter::TextAntialiasing);
    paintLine(t, titleItem_->geometry(), title_, titleStyle_, titleStyle_.colour, true);
    paintLine(t, subtitleItem_->geometry(), subtitle_, subtitleStyle_,
              JianxiaHomePage::segmentSubtitleColour(pal), true);
  }

public:
  // The mark, the title and the line under it, drawn by the segment in the places their views
  // took: a page's first frame pays for every view it holds.
  void setContent(ButtonMark mark, const QString& title, const design::TextStyle& titleStyle,
                  const QString& subtitle, const design::TextStyle& subtitleStyle) {
    mark_ = std::move(mark);
    title_ = title;
    titleStyle_ = titleStyle;
    subtitle_ = subtitle;
    subtitleStyle_ = subtitleStyle;
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(10);
    markItem_ = new DrawnCell(QSize(mark_.side, mark_.side));
    h->addItem(markItem_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    titleItem_ = DrawnCell::line(titleStyle_);
    texts->addItem(titleItem_);
    subtitleItem_ = DrawnCell::line(subtitleStyle_);
    texts->addItem(subtitleItem_);
    h->addLayout(texts, 1);
    design::onTextLook(this);
    setAccessibleName(title + QLatin1Char(' ') + subtitle);
  }
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }

private:
  ButtonMark mark_;
  QString title_, subtitle_;
  design::TextStyle titleStyle_, subtitleStyle_;
  QLayoutItem* markItem_ = nullptr;
  QLayoutItem* titleItem_ = nullptr;
  QLayoutItem* subtitleItem_ = nullptr;

  static constexpr double kRadius = 13;
  QRectF box() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }
  design::BoxShadow glow() const { return design::BoxShadow{alpha(accent_, 0.18), {0, 3}, 10, 0}; }

  QColor accent_;
  QVariantAnimation* look_;
  double shown_ = 0;
};

class Strip : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(pal.dark ? Qt::white : Qt::black, pal.dark ? 0.05 : 0.04));
    p.drawRoundedRect(QRectF(rect()), 16, 16);
  }
};

// A generation step's mark: done (a check in the accent), current (a turning ring), or to come.
class StepMark : public QWidget {
public:
  StepMark(int state, const QColor& accent, const QColor& hint, QWidget* parent)
      : QWidget(parent), state_(state), accent_(accent), hint_(hint) {
    setFixedSize(14, 14);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (state_ < 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(accent_);
      p.drawEllipse(QRectF(0, 0, 14, 14));
      p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF{QPointF(3.8, 7.2), QPointF(6.1, 9.4), QPointF(10.3, 4.8)});
    } else {
      p.setPen(QPen(alpha(hint_, 0.45), 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(0.6, 0.6, 12.8, 12.8));
    }
  }

private:
  int state_;
  QColor accent_, hint_;
};

class Rule : public QWidget {
public:
  Rule(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
  QColor colour_;
};

// The small painted icons of the page's cards and bar, drawn in a `side` square at the origin.
enum class IconKind { Info, Hourglass, Chevron, Clock, Book, Phone, Explore };

void paintIcon(QPainter& p, IconKind kind, const QColor& colour, int side, bool dot) {
  using enum IconKind;
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(side / 24.0, side / 24.0);
  p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (kind) {
    case Info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
      p.drawPoint(QPointF(12, 7.8));
      break;
    case Hourglass:
      p.drawPolyline(QPolygonF{QPointF(6, 3.5), QPointF(18, 3.5), QPointF(12, 12), QPointF(18, 20.5),
                               QPointF(6, 20.5), QPointF(12, 12), QPointF(6, 3.5)});
      break;
    case Chevron:
      p.drawPolyline(QPolygonF{QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)});
      break;
    case Clock:
      p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
      p.drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)});
      break;
    case Book:
      p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
      p.drawLine(QPointF(12, 4), QPointF(12, 20));
      break;
    case Phone:
      p.drawRoundedRect(QRectF(7, 2.5, 10, 19), 2.2, 2.2);
      p.drawLine(QPointF(10.5, 18.2), QPointF(13.5, 18.2));
      if (dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRedDot);
        p.drawEllipse(QRectF(24 - 7 * 24.0 / side, 0, 7 * 24.0 / side, 7 * 24.0 / side));
      }
      break;
    case Explore:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.setBrush(colour);
      p.drawPolygon(
          QPolygonF{QPointF(15.5, 8.5), QPointF(13.2, 13.2), QPointF(8.5, 15.5), QPointF(10.8, 10.8)});
      break;
  }
}

// One of them as a view.
class Icon : public QWidget {
public:
  using Kind = IconKind;
  Icon(Kind kind, const QColor& colour, int size, QWidget* parent = nullptr)
      : QWidget(parent), kind_(kind), colour_(colour) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  bool dot = false;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintIcon(p, kind_, colour_, width(), dot);
  }

private:
  Kind kind_;
  QColor colour_;
};

// One of them before a button's label, drawn by the button.
ButtonMark iconMark(IconKind kind, const QColor& colour, int size, bool dot = false) {
  return ButtonMark{size, [kind, colour, size, dot](QPainter& p) { paintIcon(p, kind, colour, size, dot); }};
}

// The grid of letter cards: two columns from an inner width of 620, 10 pixels apart.
class BagsGrid : public QWidget {
public:
  explicit BagsGrid(QList<JianxiaWardrobeCard*> cards, QWidget* parent = nullptr)
      : QWidget(parent), cards_(std::move(cards)) {
    for (auto* c : cards_) c->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return place(w, false); }
  QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
  QSize minimumSizeHint() const override { return QSize(200, 0); }

protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
  static int heightOf(QWidget* w, int width) {
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
  }
  int place(int w, bool apply) const {
    const int columns = bagColumns(w);
    const double cardWidth = bagCardWidth(w, columns);
    int y = 0;
    for (int i = 0; i < cards_.size(); i += columns) {
      int rowHeight = 0;
      for (int c = 0; c < columns && i + c < cards_.size(); ++c)
        rowHeight = std::max(rowHeight, heightOf(cards_[i + c], int(cardWidth)));
      if (apply) {
        for (int c = 0; c < columns && i + c < cards_.size(); ++c)
          cards_[i + c]->setGeometry(int(c * (cardWidth + 10)), y, int(cardWidth), rowHeight);
      }
      y += rowHeight + 10;
    }
    return std::max(0, y - 10);
  }
  QList<JianxiaWardrobeCard*> cards_;
};

}  // namespace

// ---- The letter list card

MyBagsCard::MyBagsCard(QList<JianxiaHomeBag> bags, std::function<void(QString)> onOpen,
                       std::function<void()> onAll, QWidget* parent)
    : QWidget(parent), bags_(std::move(bags)) {
  setObjectName(QStringLiteral("MyBagsCard"));
  const design::DPalette pal = design::DQ::read(this);
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  auto* all = new HomeButton(HomeButton::Kind::Text, u("全部"), pal.inkSoft, std::move(onAll));
  all->followRole(design::PaletteRole::InkSoft);
  all->setObjectName(QStringLiteral("allLetters"));
  auto* title =
      new AppSectionTitle(u("我的笺匣"), all, bags_.isEmpty() ? QString() : QString::number(bags_.size()));
  title->setObjectName(QStringLiteral("guideMyBagsKey"));
  setGuideTarget(guideMyBagsKey, title);
  col->addWidget(title);
  if (bags_.isEmpty()) {
    auto* empty = text(u("还没有笺匣 —— 在上面写下第一个问题试试"), 13, 400, design::PaletteRole::InkSoft);
    empty->setObjectName(QStringLiteral("emptyLine"));
    col->addWidget(empty);
  } else {
    QList<JianxiaWardrobeCard*> cards;
    for (const JianxiaHomeBag& bag : bags_) {
      const QString id = bag.id;
      cards << new JianxiaWardrobeCard(
          bag.toWardrobe(),
          [onOpen, id] {
            if (onOpen) onOpen(id);
          },
          2);
    }
    grid_ = new BagsGrid(cards);
    col->addWidget(grid_);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AppCard(content, QMargins(16, 16, 16, 16)));
}

// ---- The phone action

MiniappAction::MiniappAction(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MiniappAction"));
  new QHBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
}

bool MiniappAction::event(QEvent* event) {
  const bool polish = event->type() == QEvent::Polish;
  if ((polish || event->type() == QEvent::ParentChange) && !attached_) {
    if (auto* settings = Provider::of<DesktopSettings>(this)) {
      attached_ = true;
      connect(settings, &DesktopSettings::changed, this, &MiniappAction::rebuild);
      rebuild();
    } else if (polish) {
      // Out of the settings' reach the button shows the unbound state; made before the polish,
      // it would be made again by the move into the page that brings the settings in reach.
      rebuild();
    }
  }
  return QWidget::event(event);
}

void MiniappAction::rebuild() {
  auto* settings = Provider::of<DesktopSettings>(this);
  bound_ = settings && settings->miniappBound();
  const design::DPalette pal = design::DQ::read(this);
  const QColor colour = bound_ ? pal.accent : pal.inkSoft;
  QPointer<MiniappAction> self(this);
  auto* button = new HomeButton(
      HomeButton::Kind::Text, bound_ ? u("已同步手机") : u("绑定手机提醒"), colour,
      [self] {
        if (self) showMiniappBindDialog(self);
      },
      iconMark(IconKind::Phone, colour, 17, !bound_));
  button->setToolTip(bound_ ? u("笺匣提醒已同步到手机") : u("让笺匣提醒到手机上（只需三步）"));
  while (QLayoutItem* item = layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  layout()->addWidget(button);
}

// ---- The page

JianxiaHomePage::JianxiaHomePage(std::function<void(const QString&)> onOpenModule, Clock* clock,
                                 QWidget* parent)
    : QWidget(parent), onOpenModule_(std::move(onOpenModule)) {
  setObjectName(QStringLiteral("JianxiaHomePage"));
  JianxiaHomeState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.success = [](const QString& t) { AppUi::success(t); };
  hooks.openLetter = [this](QString id) { return openLetter(id); };
  hooks.answerQuestions = [this](QString requestId) -> Task<> {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    auto* page = new tipcase::TipcasePage();
    page->answerFirst(requestId);
    co_await navigator->push(page);
  };
  hooks.draftText = [this] {
    auto* context = qobject_cast<ContextSamplingService*>(Provider::of<DesktopContextService>(this));
    return context ? context->draftText() : QString();
  };
  hooks.editDigest = [this](QString draft) { return showDigestDialog(this, draft); };
  hooks.submitDiary = [this](QString content, QString tags, QString title) -> Task<QString> {
    QPointer<DesktopScreenService> screen = Provider::of<DesktopScreenService>(this);
    if (!screen) co_return QString();
    co_return co_await screen->submitDirect(content, tags, title);
  };
  hooks.afterDigestSaved = [this]() -> Task<> {
    QPointer<DesktopBus> bus = Provider::of<DesktopBus>(this);
    QPointer<DesktopContextDigest> digest = Provider::of<DesktopContextDigest>(this);
    if (bus) bus->bumpDiary();
    if (digest) co_await digest->flush(true);
  };
  hooks.lettersChanged = [this] {
    // Its own page shows the change already; the letters module and others read theirs again.
    if (auto* bus = Provider::of<DesktopBus>(this)) bus->recordsWritten(RecordKind::Letters, this);
  };
  hooks.storage = [this] { return Provider::of<StorageService>(this); };
  hooks.userIsHere = [this] { return userIsHere(); };
  state_ = new JianxiaHomeState(hooks, clock, this);
  connect(state_, &JianxiaHomeState::changed, this, &JianxiaHomePage::onStateChanged);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(22, 14, 14, 0);
  root->setSpacing(6);
  // The page bar is built once the page is in its window, in that window's colours (built here
  // it was thrown away at once by the first arrangement), and goes above the body then: no
  // stand-in holds its place meanwhile (one was made and polished only to be dropped).
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("homeBody"));
  body_->installEventFilter(this);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  bodyLayout_->setSpacing(0);
  root->addWidget(body_, 1);
}

JianxiaHomePage::~JianxiaHomePage() = default;

void JianxiaHomePage::restoreDraft() {
  auto* bus = Provider::of<DesktopBus>(this);
  const QString user = tipcase::moruIdOf(this);
  if (!bus || user.isEmpty() || bus->homeDraft().user != user) return;
  state_->mode = bus->homeDraft().mode;
}

void JianxiaHomePage::keepDraft() {
  auto* bus = Provider::of<DesktopBus>(this);
  const QString user = tipcase::moruIdOf(this);
  if (!bus || user.isEmpty()) return;
  bus->keepHomeDraft({user, state_->mode});
}

QColor JianxiaHomePage::segmentLightestGround(const design::DPalette& pal) {
  QColor light(Qt::white);
  light.setAlphaF(pal.dark ? 0.22f : 0.8f);
  return design::over(light, pal.card);
}

QColor JianxiaHomePage::backdropGlow(const design::DPalette& pal) {
  return alpha(pal.accent, pal.dark ? 0.27 : 0.18);
}

namespace {
// The grounds a segment's text lies on: the selected segment's wash over the strip's card or the
// page (in the dark the card is frosted glass over the ambient light, lighter than the palette's
// card, so the lightest ground it may show is counted too), and the strip's own shade under an
// unselected segment, over the page and over the backdrop's theme-coloured glow where it is
// strongest.
QList<QColor> segmentGrounds(const design::DPalette& pal) {
  QColor wash(Qt::white);
  wash.setAlphaF(pal.dark ? 0.1f : 0.8f);
  const QColor strip = alpha(pal.dark ? Qt::white : Qt::black, pal.dark ? 0.05 : 0.04);
  const QColor page = opaquePage(pal);
  const QColor glow = design::over(JianxiaHomePage::backdropGlow(pal), page);
  return {design::over(wash, pal.card), design::over(wash, page), JianxiaHomePage::segmentLightestGround(pal),
          design::over(alpha(Qt::white, pal.dark ? 0.22 : 0.8), glow), design::over(strip, pal.card),
          design::over(strip, page), design::over(strip, glow)};
}
}  // namespace

QColor JianxiaHomePage::segmentTitleColour(const design::DPalette& pal, const QColor& accent) {
  QColor text = accent;
  for (const QColor& ground : segmentGrounds(pal)) text = design::readableOn(text, ground);
  return text;
}

QColor JianxiaHomePage::segmentSubtitleColour(const design::DPalette& pal) {
  QColor text = pal.inkSoft;
  for (const QColor& ground : segmentGrounds(pal)) text = design::readableOn(text, ground);
  return text;
}

QColor JianxiaHomePage::accent() const {
  if (auto* appearance = Provider::of<AppearanceService>(this))
    return AppearanceSettings::hex(appearance->settings().themeColor);
  return design::DQ::read(this).accent;
}

void JianxiaHomePage::reloadModule() { state_->load(); }

bool JianxiaHomePage::userIsHere() const {
  if (!isVisible()) return false;
  // Nothing opened over the page in its module (a page, an overlay route)...
  const Navigator* navigator = Navigator::of(this);
  const QWidget* top = navigator ? navigator->currentPage() : nullptr;
  if (top && top != this && !top->isAncestorOf(this)) return false;
  // ...nor a dialog or menu over the window, and the keyboard not taken somewhere else (the quick
  // switcher, a dialog inside the window, another module's page).
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  const QWidget* focus = QApplication::focusWidget();
  return !focus || focus == this || isAncestorOf(focus) || focus->isAncestorOf(this);
}

void JianxiaHomePage::moduleReturned() {
  // The rings may have grown while the user was elsewhere (a diary written, a letter read).
  if (started_) loadGrowthSoon();
}

QWidget* JianxiaHomePage::optionalCard(const char* name) const {
  const QString n = QString::fromLatin1(name);
  if (n == QLatin1String("note")) return childOf(note_);
  if (n == QLatin1String("result")) return childOf(result_);
  if (n == QLatin1String("pending")) return childOf(pending_);
  return nullptr;
}

void JianxiaHomePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  if (auto* appearance = Provider::of<AppearanceService>(this))
    connect(appearance, &AppearanceService::changed, this, [this] { applyLayout(true); });
  restoreDraft();
  connect(state_, &JianxiaHomeState::changed, this, &JianxiaHomePage::keepDraft);
  // The first frame shows what this user was last shown; the load after it brings it up to date.
  state_->restoreLastShown();
  applyLayout(true);
  // The first load goes after the first frame. On a window on screen that is after this page's
  // first paint: a zero timer from here ran ahead of the frame, and the load's first change
  // (the progress line shown, the page arranged again) was worked into it. A page shown in a
  // window not on screen yet (nor ever painted, in a test) loads from the event loop, or at the
  // latest half a second later.
  firstLoadWaits_ = true;
  const QWindow* handle = window()->windowHandle();
  QPointer<JianxiaHomePage> self(this);
  QTimer::singleShot(handle && handle->isExposed() ? kFirstLoadLatestMs : 0, this, [self] {
    if (self) self->startFirstLoad();
  });
}

void JianxiaHomePage::startFirstLoad() {
  if (!firstLoadWaits_) return;
  firstLoadWaits_ = false;
  state_->load();
  loadGrowthSoon();
}

void JianxiaHomePage::loadGrowthSoon() {
  if (growthLoadScheduled_) return;
  growthLoadScheduled_ = true;
  QPointer<JianxiaHomePage> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->growthLoadScheduled_ = false;
    if (self->growthCard_) self->growthCard_->load();
  });
}

void JianxiaHomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout(false);
}

bool JianxiaHomePage::event(QEvent* event) {
  if (event->type() == QEvent::Paint && firstLoadWaits_) {
    // Run from the event loop once this frame has been sent.
    QPointer<JianxiaHomePage> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->startFirstLoad();
    });
  }
  if (event->type() == design::DQ::changeEventType() || event->type() == QEvent::PaletteChange) {
    if (laidOut_) applyLayout(true);
  }
  return QWidget::event(event);
}

bool JianxiaHomePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == body_ && event->type() == QEvent::Resize) applyLayout(false);
  return QWidget::eventFilter(watched, event);
}

void JianxiaHomePage::applyLayout(bool force) {
  if (!started_) return;
  const bool barNew = !bar_;
  if (barNew) replaceBar();
  // The body is what is measured: the window body below the page bar.
  QSize size = body_->size();
  if (size.isEmpty()) size = this->size() - QSize(36, bar_->sizeHint().height() + 20);
  const bool wide = useWideHomeLayout(QSizeF(size));
  const QColor accentNow = accent();
  const bool dark = design::DQ::read(this).dark;
  if (!force && laidOut_ && wide == wide_ && accentNow == builtAccent_ && dark == builtDark_) return;
  const bool coloursChanged = !laidOut_ || accentNow != builtAccent_ || dark != builtDark_;
  wide_ = wide;
  builtAccent_ = accentNow;
  builtDark_ = dark;
  laidOut_ = true;
  // Crossing the width threshold only moves the cards into the other arrangement: they keep
  // their state, the text being typed and the focus.
  if (force || coloursChanged) {
    rebuildAll(barNew);
  } else {
    arrange();
  }
}

void JianxiaHomePage::rebuildAll(bool keepBar) {
  ++cardBuilds_;
  // The old body goes later: the click that changed the layout may still be running in it.
  while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // The page bar follows the colours too (unless it was just built for this arrangement).
  if (!keepBar) replaceBar();
  progress_ = emptySlot();
  hero_ = emptySlot();
  note_ = emptySlot();
  result_ = emptySlot();
  pending_ = emptySlot();
  bagsCard_ = emptySlot();
  traceCard_ = emptySlot();
  // The new ring card shows what the old one had; the page decides when it reads again.
  const QPointer<GrowthRingCard> oldGrowth = growthCard_;
  growthCard_ = new GrowthRingCard(accent());
  growthCard_->setLoadsItself(false);
  if (oldGrowth) growthCard_->takeProgressFrom(*oldGrowth);
  heroKey_.clear();
  optionalKey_ = QStringLiteral("-");
  shownBags_.clear();

  arrange();
  // The first ring card shows the rings this user was last shown until the page reads them.
  if (!oldGrowth) growthCard_->restoreLastShown();
  // Slots are filled once they are in the page: a slot shown before would be a window of its own.
  setSlot(progress_, new ProgressLine(accent()));
  rebuildTrace();
  onStateChanged();
}

void JianxiaHomePage::replaceBar() {
  ++barBuilds_;
  QWidget* old = bar_;
  bar_ = pageBar();
  if (!old) {
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar_);
    return;
  }
  delete layout()->replaceWidget(old, bar_);
  old->hide();
  old->deleteLater();
}

void JianxiaHomePage::arrange() {
  ++arrangements_;
  // The window's focus, whether or not the window is in front now.
  QWidget* focused = window()->focusWidget();
  if (focused && !isAncestorOf(focused)) focused = nullptr;
  // The holders of the arrangement before; the cards move out of them first.
  QList<QWidget*> old;
  for (int i = 0; i < bodyLayout_->count(); ++i) {
    if (QWidget* w = bodyLayout_->itemAt(i)->widget()) old << w;
  }
  for (QWidget* card :
       {static_cast<QWidget*>(progress_), static_cast<QWidget*>(hero_), static_cast<QWidget*>(note_),
        static_cast<QWidget*>(result_), static_cast<QWidget*>(pending_), static_cast<QWidget*>(bagsCard_),
        static_cast<QWidget*>(traceCard_), static_cast<QWidget*>(growthCard_)}) {
    QWidget* holder = card ? card->parentWidget() : nullptr;
    if (holder && holder->layout()) holder->layout()->removeWidget(card);
  }
  auto column = [](QWidget* holder) {
    auto* l = new QVBoxLayout(holder);
    l->setSpacing(14);
    return l;
  };
  if (wide_) {
    auto* top = new QWidget;
    auto* t = new QVBoxLayout(top);
    t->setContentsMargins(0, 0, 10, 0);
    t->setSpacing(6);
    t->addWidget(progress_);
    t->addWidget(hero_);
    bodyLayout_->addWidget(top);
    auto* rails = new QWidget;
    auto* h = new QHBoxLayout(rails);
    h->setContentsMargins(0, 6, 0, 0);
    h->setSpacing(14);
    auto* left = new QWidget;
    leftColumn_ = column(left);
    auto* right = new QWidget;
    rightColumn_ = column(right);
    h->addWidget(rail(left, true), 6);
    h->addWidget(rail(right, false), 5);
    bodyLayout_->addWidget(rails, 1);
    for (QWidget* w : {static_cast<QWidget*>(note_), static_cast<QWidget*>(result_),
                       static_cast<QWidget*>(pending_), static_cast<QWidget*>(bagsCard_)})
      leftColumn_->addWidget(w);
    leftColumn_->addStretch(1);
    rightColumn_->addWidget(traceCard_);
    rightColumn_->addWidget(growthCard_);
    rightColumn_->addStretch(1);
  } else {
    auto* holder = new QWidget;
    leftColumn_ = rightColumn_ = column(holder);
    holder->setContentsMargins(0, 0, 8, 40);
    for (QWidget* w :
         {static_cast<QWidget*>(progress_), static_cast<QWidget*>(hero_), static_cast<QWidget*>(note_),
          static_cast<QWidget*>(result_), static_cast<QWidget*>(pending_), static_cast<QWidget*>(bagsCard_),
          static_cast<QWidget*>(traceCard_)})
      leftColumn_->addWidget(w);
    leftColumn_->addWidget(growthCard_);
    leftColumn_->addStretch(1);
    QScrollArea* area = rail(holder, false);
    holder->setContentsMargins(0, 0, 8, 40);
    bodyLayout_->addWidget(area, 1);
  }
  // The emptied holders go later: the event that changed the width may still run in them.
  for (QWidget* w : old) {
    bodyLayout_->removeWidget(w);
    w->hide();
    w->deleteLater();
  }
  if (focused) focused->setFocus(Qt::OtherFocusReason);
}

void JianxiaHomePage::onStateChanged() {
  if (!laidOut_) return;
  if (progress_) progress_->setVisible(state_->loading);
  rebuildHero();
  rebuildOptional();
  if (state_->bags != shownBags_ || !childOf(bagsCard_)) rebuildBags();
  if (state_->digesting != shownDigesting_) rebuildTrace();
}

void JianxiaHomePage::rebuildHero() {
  const JianxiaHomeState& s = *state_;
  const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(s.mode)
                          .arg(s.asking)
                          .arg(s.triggering)
                          .arg(s.genStep)
                          .arg(s.requestRunning() ? s.waitingLine() : QString());
  if (key == heroKey_ && childOf(hero_)) return;
  heroKey_ = key;
  // Keep the focus in the question field across a rebuild.
  QWidget* focused = QApplication::focusWidget();
  const bool typing = focused && childOf(hero_) && childOf(hero_)->isAncestorOf(focused);
  auto* frame = new HeroFrame(accent());
  auto* col = new QVBoxLayout(frame);
  col->setContentsMargins(26, 22, 26, 24);
  col->setSpacing(14);
  col->addWidget(modeSwitch());
  col->addWidget(s.requestRunning() ? genStepsView() : s.mode == 0 ? askBody() : triggerBody());
  setSlot(hero_, frame);
  if (typing) {
    if (auto* field = frame->findChild<design::PaperField*>()) field->editor()->setFocus();
  }
}

QWidget* JianxiaHomePage::pageBar() {
  const design::DPalette pal = design::DQ::read(this);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("pageBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* title = elided(text(u("好好做自己，笺匣自然来"), 19, 700));
  title->setObjectName(QStringLiteral("pageTitle"));
  row->addWidget(title, 1);
  row->addWidget(new MiniappAction);
  QPointer<JianxiaHomePage> self(this);
  auto* howTo = new HomeButton(
      HomeButton::Kind::Text, u("怎么用"), pal.inkSoft,
      [self] {
        if (self) showJianxiaOnboarding(self, false);
      },
      iconMark(IconKind::Explore, pal.inkSoft, 16));
  howTo->setObjectName(QStringLiteral("howTo"));
  row->addWidget(howTo);
  QPointer<JianxiaHomeState> state = state_;
  auto* refresh = new HomeButton(
      HomeButton::Kind::Text, QString(), pal.inkSoft,
      [state] {
        if (state) state->load();
      },
      glazeButtonMark(GlyphId::refresh, kRefreshBlue, 19, false, pal.dark));
  refresh->setObjectName(QStringLiteral("refresh"));
  refresh->setToolTip(u("刷新笺匣"));
  row->addWidget(refresh);
  return bar;
}

QWidget* JianxiaHomePage::modeSwitch() {
  const design::DPalette pal = design::DQ::read(this);
  const QColor accent = this->accent();
  auto* strip = new Strip;
  strip->setObjectName(QStringLiteral("modeSwitch"));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(4);
  struct Seg {
    GlyphId glyph;
    QColor colour;
    const char* title;
    const char* subtitle;
  };
  // The trigger's mark in the accent, brought as far toward the ink as a mark needs (3:1) to show
  // on the segment's grounds (a dark theme colour on the dark palette).
  QColor mark = accent;
  for (const QColor& ground : segmentGrounds(pal))
    mark = design::readableOn(mark, ground, 3);
  const Seg segs[] = {{GlyphId::bottle, kBottleGold, "求笺匣", "写下问题，等一封回信"},
                      {GlyphId::bolt, mark, "主动触发", "不开口，也会收到"}};
  // The segments come back selected as they were last shown, then move to the current mode.
  const int was = shownMode_ < 0 ? state_->mode : shownMode_;
  shownMode_ = state_->mode;
  for (int i = 0; i < 2; ++i) {
    const bool selected = state_->mode == i;
    QPointer<JianxiaHomeState> state = state_;
    auto* seg = new Segment(selected, was == i, accent);
    seg->setObjectName(i == 0 ? QStringLiteral("segmentAsk") : QStringLiteral("segmentTrigger"));
    seg->setContent(glazeButtonMark(segs[i].glyph, segs[i].colour, 17, selected, pal.dark), u(segs[i].title),
                    design::ts(selected ? segmentTitleColour(pal, accent) : pal.ink, 13.5, 700),
                    u(segs[i].subtitle), design::ts(QColor(), 11, 400));
    // The hover-and-press view: no lift or growth, 0.975 while pressed, the accent glow while
    // selected.
    design::LiquidHoverOptions o;
    o.radius = 13;
    o.lift = 0;
    o.hoverScale = 1;
    o.pressScale = JianxiaHomePage::kSegmentPressScale;
    o.glow = selected;
    o.glowColour = accent;
    o.onTap = [state, i] {
      if (state) state->setMode(i);
    };
    auto* hover = new design::LiquidHover(seg, o);
    hover->setObjectName(i == 0 ? QStringLiteral("segmentAskHover") : QStringLiteral("segmentTriggerHover"));
    row->addWidget(hover, 1);
    // While the question field is not shown (the trigger mode), the first coach mark ("写一件事，
    // 求笺匣") points at the way to it: the ask segment. The field takes the key when it is built.
    if (i == 0 && state_->mode != 0) setGuideTarget(guideHomeInputKey, hover);
  }
  return strip;
}

QWidget* JianxiaHomePage::askBody() {
  const QColor accent = this->accent();
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("askBody"));
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  design::PaperFieldOptions o;
  o.hint = u("比如：我要怎么给这本书写一个作者简介？");
  o.maxLines = 5;
  o.height = 64;
  o.keyboardType = design::InputType::Multiline;
  auto* field = new design::PaperField(state_->question, o);
  field->setObjectName(QStringLiteral("guideHomeInputKey"));
  setGuideTarget(guideHomeInputKey, field);
  col->addWidget(field);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPointer<JianxiaHomeState> state = state_;
  auto* ask = new HomeButton(
      HomeButton::Kind::Filled, u("妙计来"), accent,
      [state] {
        if (state) state->ask();
      },
      glazeButtonMark(GlyphId::star, Qt::white, 16, true, design::DQ::read(this).dark));
  ask->setObjectName(QStringLiteral("askButton"));
  ask->setMinimum(QSize(126, 40), 12);
  row->addWidget(ask);
  col->addLayout(row);
  return body;
}

QWidget* JianxiaHomePage::triggerBody() {
  const QColor accent = this->accent();
  const design::DPalette pal = design::DQ::read(this);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("triggerBody"));
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  QPointer<JianxiaHomeState> state = state_;
  auto* first = new QHBoxLayout;
  auto* line = text(u("它看着你今天在忙什么，时机到了会主动给你一封。"), 13, 400);
  line->setWrap(true);
  first->addWidget(line, 1);
  auto* toAsk = new HomeButton(
      HomeButton::Kind::Text, u("想主动问？"), pal.inkSoft,
      [state] {
        if (state) state->setMode(0);
      },
      iconMark(IconKind::Book, pal.inkSoft, 14));
  toAsk->setObjectName(QStringLiteral("toAsk"));
  first->addWidget(toAsk, 0, Qt::AlignVCenter);
  col->addLayout(first);
  col->addWidget(new SenseLine);
  auto* last = new QHBoxLayout;
  auto* nudge = text(u("也可以直接催一下 —— 现在就给一封"), 12.5, 400, design::PaletteRole::InkSoft);
  nudge->setWrap(true);
  last->addWidget(nudge, 1);
  auto* now = new HomeButton(
      HomeButton::Kind::Filled, u("现在给我一封"), accent,
      [state] {
        if (state) state->trigger();
      },
      glazeButtonMark(GlyphId::bolt, Qt::white, 16, true, pal.dark));
  now->setObjectName(QStringLiteral("triggerButton"));
  now->setMinimum(QSize(140, 42), 12);
  last->addWidget(now, 0, Qt::AlignVCenter);
  col->addLayout(last);
  return body;
}

QWidget* JianxiaHomePage::genStepsView() {
  const QColor accent = this->accent();
  const design::DPalette pal = design::DQ::read(this);
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("genSteps"));
  auto* col = new QVBoxLayout(view);
  col->setContentsMargins(0, 4, 0, 4);
  col->setSpacing(10);
  auto* dots = new QHBoxLayout;
  dots->setSpacing(8);
  const QStringList& labels = JianxiaHomeState::genStepLabels();
  for (int i = 0; i < 3; ++i) {
    if (i > 0)
      dots->addWidget(new Rule(state_->genStep >= i ? alpha(accent, 0.45) : alpha(pal.inkSoft, 0.18), view),
                      1, Qt::AlignVCenter);
    auto* dot = new QVBoxLayout;
    dot->setSpacing(4);
    const bool done = i < state_->genStep;
    const bool current = i == state_->genStep;
    QWidget* mark = current ? static_cast<QWidget*>(new SpinRing(accent, 14, 1.8, view))
                            : new StepMark(done ? -1 : 1, accent, pal.inkSoft, view);
    dot->addWidget(mark, 0, Qt::AlignHCenter);
    // Reached steps in the theme colour, those to come in a faded ink, each as text: moved just far
    // enough to read on the page and under the backdrop's glow (the raw gold read 2.2:1 on the
    // light page, the faded ink 1.6:1).
    const QColor ink = done || current ? accent : alpha(pal.inkSoft, 0.45);
    auto* label = new design::PaperText(labels[i], design::ts(ink, 10.5, current ? 700 : 400));
    label->setTone(ink).setWash(backdropGlow);
    dot->addWidget(label, 0, Qt::AlignHCenter);
    dots->addLayout(dot);
  }
  col->addLayout(dots);
  auto* step = new design::PaperText(labels[std::clamp(state_->genStep, 0, 2)], design::ts(accent, 14, 700));
  step->setTone(accent).setWash(backdropGlow);
  step->setObjectName(QStringLiteral("stepLabel"));
  col->addWidget(step);
  auto* waiting = text(state_->waitingLine(), 12.5, 400, design::PaletteRole::InkSoft);
  waiting->setObjectName(QStringLiteral("waitingLine"));
  waiting->setWrap(true);
  col->addWidget(waiting);
  return view;
}

void JianxiaHomePage::rebuildOptional() {
  const JianxiaHomeState& s = *state_;
  const QString late = s.late ? (s.late->questions ? u("q") : u("l")) + s.late->id : QString();
  const QString key = QStringList{s.note,     s.resultTitle,          s.resultMessage, s.resultDimension,
                                  s.resultId, s.resultAuspiciousTime, s.pendingId,     s.pendingQuestion,
                                  late}
                          .join(QChar(0x1F));
  if (key == optionalKey_) return;
  optionalKey_ = key;
  setSlot(note_, s.note.isEmpty() ? nullptr : noteCard());
  setSlot(result_, s.resultMessage.isEmpty() ? nullptr : resultCard());
  setSlot(pending_, s.pendingId.isEmpty() ? nullptr : pendingCard());
}

QWidget* JianxiaHomePage::noteCard() {
  const design::DPalette pal = design::DQ::read(this);
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(new Icon(IconKind::Info, pal.inkSoft, 18), 0, Qt::AlignTop);
  auto* note = new design::PaperText(state_->note, design::ts(QColor(), 13, 400, false, 0, 1.6));
  note->setRole(design::PaletteRole::InkSoft);
  note->setWrap(true);
  note->setObjectName(QStringLiteral("noteText"));
  row->addWidget(note, 1);
  if (!state_->late) {
    auto* card = new AppCard(content, QMargins(16, 16, 16, 16));
    card->setObjectName(QStringLiteral("noteCard"));
    return card;
  }
  // A reply that came while the user was elsewhere waits here for a click.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(new Icon(IconKind::Chevron, pal.inkSoft, 16), 0, Qt::AlignVCenter);
  QPointer<JianxiaHomeState> state = state_;
  auto* card = new AppCard(content, QMargins(16, 16, 16, 16), std::nullopt, [state] {
    if (state) state->openLate();
  });
  card->setObjectName(QStringLiteral("lateReplyCard"));
  return card;
}

QWidget* JianxiaHomePage::resultCard() {
  const QColor accent = this->accent();
  const design::DPalette pal = design::DQ::read(this);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("resultCard"));
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  QPointer<JianxiaHomeState> state = state_;
  const QString id = state_->resultId;
  col->addWidget(new JianxiaWardrobeCard(
      state_->resultItem(),
      [state, id] {
        if (state) state->openDetail(id);
      },
      10));
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  if (!state_->resultAuspiciousTime.isEmpty()) {
    auto* pill = new HomeButton(HomeButton::Kind::Outlined, auspiciousPillText(state_->resultAuspiciousTime),
                                accent, {}, iconMark(IconKind::Clock, accent, 13));
    pill->setObjectName(QStringLiteral("auspiciousPill"));
    pill->setCursor(Qt::ArrowCursor);
    pill->setMinimum(QSize(0, 28), 14);
    row->addWidget(pill);
  }
  if (!id.isEmpty()) {
    auto* read = new HomeButton(
        HomeButton::Kind::Text, u("拆开细读"), accent,
        [state, id] {
          if (state) state->openDetail(id);
        },
        iconMark(IconKind::Book, accent, 14));
    read->setObjectName(QStringLiteral("readResult"));
    row->addWidget(read);
  }
  row->addStretch(1);
  auto* fold = new HomeButton(HomeButton::Kind::Text, u("收起来"), pal.inkSoft, [state] {
    if (state) state->foldResult();
  });
  fold->setObjectName(QStringLiteral("foldResult"));
  row->addWidget(fold);
  col->addLayout(row);
  return box;
}

QWidget* JianxiaHomePage::pendingCard() {
  const QColor accent = this->accent();
  auto* content = new QWidget;
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new Icon(IconKind::Hourglass, accent, 20), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(text(u("有一封笺匣写好了，等你拆开"), 13.5, 600));
  if (!state_->pendingQuestion.isEmpty())
    texts->addWidget(elided(text(state_->pendingQuestion, 12, 400, design::PaletteRole::InkSoft)));
  row->addLayout(texts, 1);
  row->addWidget(new Icon(IconKind::Chevron, design::DQ::read(this).inkSoft, 16), 0, Qt::AlignVCenter);
  QPointer<JianxiaHomeState> state = state_;
  const QString id = state_->pendingId;
  auto* card = new AppCard(content, QMargins(16, 16, 16, 16), std::nullopt, [state, id] {
    if (state) state->openDetail(id);
  });
  card->setObjectName(QStringLiteral("pendingCard"));
  return card;
}

void JianxiaHomePage::rebuildBags() {
  shownBags_ = state_->bags;
  QPointer<JianxiaHomeState> state = state_;
  QPointer<JianxiaHomePage> self(this);
  setSlot(bagsCard_, new MyBagsCard(
                         state_->bags,
                         [state](QString id) {
                           if (state) state->openDetail(id);
                         },
                         [self] {
                           if (self && self->onOpenModule_) self->onOpenModule_(QStringLiteral("tipcase"));
                         }));
}

void JianxiaHomePage::rebuildTrace() {
  shownDigesting_ = state_->digesting;
  QPointer<JianxiaHomeState> state = state_;
  std::function<void()> onDigest;
  if (!state_->digesting)
    onDigest = [state] {
      if (state) state->digest();
    };
  setSlot(traceCard_, new TraceAwarenessCard(accent(), onDigest, state_->digesting));
}

Task<> JianxiaHomePage::openLetter(QString id) {
  QPointer<JianxiaHomePage> self(this);
  QColor primary = design::DQ::read(this).accent;
  if (auto* appearance = Provider::of<AppearanceService>(this)) primary = appearance->settings().primary();
  co_await showUnfold(this, primary);
  if (!self) co_return;
  Navigator* navigator = Navigator::of(self);
  if (!navigator) co_return;
  co_await navigator->push(new tipcase::TipcaseDetailPage(id, QString(), QString()));
}

}  // namespace halvo::desktop
