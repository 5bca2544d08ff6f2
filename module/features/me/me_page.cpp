#include "features/me/me_page.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/glass_panel.h"
#include "design/glow_button.h"
#include "design/paper_text.h"
#include "widgets/account_views.h"
#include "widgets/common_views.h"

namespace halvo::me {

using design::PaletteRole;
using design::ts;
using tipcase::hRow;
using tipcase::plainText;
using tipcase::vColumn;

namespace {

const QColor kTeal(0x45, 0xB5, 0xA3);
const QColor kRed(0xE0, 0x5D, 0x4A);

// A small bar in the group colour before a label.
class Bar : public QWidget {
public:
  explicit Bar(QColor c) : c_(c) { setFixedSize(3, 12); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c_);
    p.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
  }

private:
  QColor c_;
};

// A rounded fill behind a tappable child area (the sign-out pill, the "?" chip, the edit pill).
class FilledTap : public Tappable {
public:
  FilledTap(QColor fill, double radius, std::function<void()> onTap)
      : Tappable(std::move(onTap)), fill_(fill), radius_(radius) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    const double r = radius_ < 0 ? height() / 2.0 : radius_;
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

private:
  QColor fill_;
  double radius_;
};

QWidget* centred(QWidget* content, FilledTap* host, QMargins margins = {}) {
  auto* l = new QHBoxLayout(host);
  l->setContentsMargins(margins);
  l->addWidget(content, 0, Qt::AlignCenter);
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  return host;
}

// The help overlay: a dim layer that closes on a tap, with the card in the middle.
class HelpLayer : public Tappable {
public:
  HelpLayer(QWidget* card, std::function<void()> onClose) : Tappable(std::move(onClose)), card_(card) {
    card_->setParent(this);
    // The page beneath is dimmed on purpose while the help is open (the gallery's contrast
    // measure holds what lies under a modal layer to no bound).
    setProperty("modalLayer", true);
  }

protected:
  void resizeEvent(QResizeEvent*) override {
    const int w = std::min(380, int(width() * 0.86));
    card_->setFixedWidth(w);
    const int h = card_->heightForWidth(w) > 0 ? card_->heightForWidth(w) : card_->sizeHint().height();
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 102));
  }

private:
  QWidget* card_;
};

// The overlay's card: swallows taps so that they do not close the overlay.
class HelpCard : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::read(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.hairline, 1));
    p.setBrush(pal.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 30, 30);
  }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

MePage::MePage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MePage"));
  state_ = new MePageState(accountHooksOf(this), this);
  connect(state_, &MePageState::changed, this, &MePage::refresh);
}

MePage::MePage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MePage"));
  state_ = new MePageState(std::move(hooks), this);
  connect(state_, &MePageState::changed, this, &MePage::refresh);
}

void MePage::firstShown() { state_->fill(); }

QWidget* MePage::identityCard() {
  const design::DPalette pal = design::DQ::read(this);
  auto* avatar = new UserAvatar(state_->avatarUrl(), state_->avatarEmoji(), 62);
  avatar->setObjectName(QStringLiteral("avatar"));
  auto* name = plainText(state_->displayName(), ts(QColor(), 19, 700), PaletteRole::Ink, false);
  name->setMaxLines(1);
  name->setObjectName(QStringLiteral("name"));
  auto* sub = plainText(state_->subLine(), ts(QColor(), 12), PaletteRole::InkSoft, false);
  sub->setMaxLines(1);
  sub->setObjectName(QStringLiteral("subLine"));
  QList<QWidget*> lines{name, sub};
  if (!state_->email.isEmpty()) {
    auto* mail = plainText(state_->email, ts(QColor(), 12), PaletteRole::InkFaint, false);
    mail->setMaxLines(1);
    mail->setObjectName(QStringLiteral("email"));
    lines << mail;
  }
  auto* texts = vColumn(lines, 4);
  texts->setMinimumWidth(0);
  auto* edit = centred(plainText(u("编辑"), ts(QColor(), 12, 600), PaletteRole::Accent, false),
                       new FilledTap(design::withAlpha(pal.accent, QStringLiteral("1F")), -1, {}),
                       QMargins(12, 5, 12, 5));
  edit->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new Tappable([this] { state_->open(QStringLiteral("/pkgMember/pages/m4/m4")); });
  row->setObjectName(QStringLiteral("identityCard"));
  row->setCursor(Qt::PointingHandCursor);
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(14);
  l->addWidget(avatar, 0, Qt::AlignVCenter);
  l->addWidget(texts, 1, Qt::AlignVCenter);
  l->addWidget(edit, 0, Qt::AlignVCenter);
  return new design::GlassCard(row, 22, 16);
}

QWidget* MePage::sectionLabel(const QString& label, const QColor& colour) {
  auto* text = plainText(label, ts(QColor(), 12, 700, false, 1), PaletteRole::InkSoft, false);
  auto* row = hRow({new Bar(colour), text, nullptr}, 8);
  row->setContentsMargins(4, 0, 0, 0);
  return row;
}

QWidget* MePage::quickTile(const QuickTile& tile) {
  auto* box = new GlyphBox(tile.glyph, tile.colour, 46, 21, 15, true);
  auto* title = plainText(tile.title, ts(QColor(), 12, 500), PaletteRole::Ink, false);
  title->setAlignment(Qt::AlignHCenter);
  const QString route = tile.route;
  auto* t = new Tappable([this, route] { state_->open(route); });
  t->setObjectName(QStringLiteral("quickTile"));
  t->setCursor(Qt::PointingHandCursor);
  auto* l = new QVBoxLayout(t);
  l->setContentsMargins(0, 4, 0, 4);
  l->setSpacing(6);
  l->addWidget(box, 0, Qt::AlignHCenter);
  l->addWidget(title, 0, Qt::AlignHCenter);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  return t;
}

QWidget* MePage::navRow(const MineRow& row) {
  const QColor colour = row.colour.isValid() ? row.colour : design::DQ::read(this).accent;
  const QString route = row.route;
  return new NavRow(row.glyph, colour, row.title, row.subtitle, row.trailing,
                    [this, route] { state_->open(route); });
}

QWidget* MePage::ballRow() {
  const design::DPalette pal = design::DQ::read(this);
  auto* help = centred(plainText(u("?"), ts(pal.inkSoft, 12, 700), std::nullopt, false),
                       new FilledTap(pal.sunken, 11, [this] { state_->setHelpOpen(true); }));
  help->setObjectName(QStringLiteral("ballHelp"));
  help->setFixedSize(22, 22);
  auto* toggle = new ToggleSwitch(
      state_->ballEnabled, [this](bool v) { state_->toggleBall(v); }, 0.82);
  toggle->setObjectName(QStringLiteral("ballSwitch"));
  auto* extra = hRow({help, toggle}, 10);
  auto* row = new NavRow(QStringLiteral("screen"), pal.accent, u("闪控球 · 双击截屏"), u("截图自动认成手记"),
                         {}, {}, extra, 62, false);
  row->setObjectName(QStringLiteral("ballRow"));
  row->setCursor(Qt::ArrowCursor);
  return row;
}

QWidget* MePage::group(const MineGroup& g, bool withBall) {
  QList<QWidget*> rows;
  if (withBall) rows << ballRow();
  for (const MineRow& r : g.rows) rows << (rows.isEmpty() ? navRow(r) : ruled(navRow(r), 44));
  auto* card = new design::GlassCard(vColumn(rows, 0), 20, 0);
  card->setObjectName(QStringLiteral("group"));
  const QColor colour = g.colour.isValid() ? g.colour : design::DQ::read(this).accent;
  return vColumn({sectionLabel(g.label, colour), card}, 10);
}

QWidget* MePage::featureCard() {
  auto* row = new NavRow(QStringLiteral("feature"), kTeal, u("全部功能"), u("手记、记账、成长、回顾与工具"),
                         {}, [this] { state_->open(QStringLiteral("/pages/all-features/all-features")); });
  row->setObjectName(QStringLiteral("allFeatures"));
  return new design::GlassCard(row, 20, 0);
}

QWidget* MePage::signOutButton() {
  const QColor wash = design::withAlpha(kRed, QStringLiteral("14"));
  auto* label = plainText(u("退出登录"), ts(kRed, 15, 600), std::nullopt, false);
  label->setTone(kRed, wash.alphaF());
  auto* b = centred(label, new FilledTap(wash, -1, [this] { state_->confirmLogout(); }));
  b->setObjectName(QStringLiteral("signOut"));
  b->setFixedHeight(48);
  return b;
}

QWidget* MePage::ballHelpOverlay() {
  const design::DPalette pal = design::DQ::read(this);
  auto* card = new HelpCard;
  card->setObjectName(QStringLiteral("ballHelpCard"));
  auto* l = new QVBoxLayout(card);
  l->setContentsMargins(22, 22, 22, 22);
  l->setSpacing(12);
  auto* close = centred(plainText(u("✕"), ts(pal.inkSoft, 14), std::nullopt, false),
                        new FilledTap(pal.sunken, 12, [this] { state_->setHelpOpen(false); }));
  close->setObjectName(QStringLiteral("helpClose"));
  close->setFixedSize(24, 24);
  l->addWidget(
      hRow({plainText(u("闪控球怎么用"), ts(QColor(), 17, 700), PaletteRole::Ink, false), nullptr, close}));
  for (const char* line :
       {"1  打开开关，切到别的 App", "2  双击胶囊 = 截屏识别，收进待确认", "3  单击胶囊 = 打开待确认的截图"})
    l->addWidget(plainText(u(line), ts(QColor(), 14, 400, false, 0, 1.5), PaletteRole::Ink));
  l->addWidget(plainText(u("截图之后"), ts(QColor(), 11, 600, false, 1), PaletteRole::InkFaint, false));
  QList<QWidget*> chips;
  for (const auto& [key, label] : MePageState::modes()) {
    const QString k = key;
    auto* chip = new ChoiceChip(
        label, state_->mode == key, [this, k] { state_->setMode(k); }, std::nullopt, 13);
    chip->setObjectName(QStringLiteral("mode_") + key);
    chips << chip;
  }
  chips << nullptr;
  l->addWidget(hRow(chips, 8));
  auto* hint = plainText(state_->modeHint(), ts(QColor(), 12), PaletteRole::InkSoft);
  hint->setObjectName(QStringLiteral("modeHint"));
  l->addWidget(hint);
  auto* ok = new design::GlowButton(u("知道了"), pal.accent, 44, [this] { state_->setHelpOpen(false); });
  ok->setObjectName(QStringLiteral("helpOk"));
  l->addSpacing(6);
  l->addWidget(ok);
  auto* layer = new HelpLayer(card, [this] { state_->setHelpOpen(false); });
  layer->setObjectName(QStringLiteral("ballHelpOverlay"));
  return layer;
}

void MePage::refresh() {
  QList<QWidget*> items;
  items << identityCard();
  items << sectionLabel(u("常用"), kTeal);
  QList<QWidget*> tiles;
  for (const QuickTile& t : MePageState::quickTiles()) tiles << quickTile(t);
  auto* tileRow = new QWidget;
  auto* tl = new QHBoxLayout(tileRow);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(8);
  for (QWidget* t : tiles) tl->addWidget(t, 1);
  items << tileRow;
  bool first = true;
  for (const MineGroup& g : MePageState::groups()) {
    if (first) {
      auto* gap = new QWidget;
      gap->setFixedHeight(8);
      items << gap;
    }
    items << group(g, first);
    first = false;
  }
  auto* gap = new QWidget;
  gap->setFixedHeight(8);
  items << gap << featureCard();
  auto* gap2 = new QWidget;
  gap2->setFixedHeight(8);
  items << gap2 << signOutButton();
  auto* footer = plainText(state_->footer(), ts(QColor(), 10, 400, false, 0.4), PaletteRole::InkFaint, false);
  footer->setObjectName(QStringLiteral("footer"));
  footer->setAlignment(Qt::AlignHCenter);
  items << footer;
  auto* end = new QWidget;
  end->setFixedHeight(110);
  items << end;

  design::PaperScaffoldOptions o;
  o.title = u("我的");
  o.subtitle = u("记录、工具和设置，收在一处。");
  o.showBack = false;
  o.auraColour = kTeal;
  o.auraAnimated = true;
  o.padding = QMargins(20, 8, 20, 0);
  if (state_->helpOpen) {
    o.floating = ballHelpOverlay();
    o.placeFloating = [](const QSize& page, QWidget*) { return QRect(QPoint(0, 0), page); };
  }
  setScaffold(vColumn(items, 14), o);
}

}  // namespace halvo::me
