#include "features/feature/index/all_modules_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/module_glyph.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "widgets/common_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::QuickModule;
using design::ts;
using tipcase::plainText;

namespace {

// A rounded box filled with a palette colour, with an optional border.
class Box : public tipcase::Tappable {
public:
  Box(PaletteRole fill, bool border, double radius, std::function<void()> onTap = {})
      : Tappable(std::move(onTap)), fill_(fill), border_(border), radius_(radius) {}

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border_ ? QPen(pal.border, 1) : Qt::NoPen);
    p.setBrush(pal.role(fill_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

private:
  PaletteRole fill_;
  bool border_;
  double radius_;
};

// The module's glyph on a small square of its colour at about 12 %.
class GlyphTile : public QWidget {
public:
  explicit GlyphTile(const QuickModule& m) : colour_(m.colour) {
    setFixedSize(30, 30);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(7, 7, 7, 7);
    l->addWidget(new design::ModuleGlyph(AllModulesPageState::glyphKind(m.id), m.colour, 16));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour_;
    fill.setAlpha(0x1F);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
  }

private:
  QColor colour_;
};

// The pill near the bottom edge after a star tap.
class Banner : public QWidget {
public:
  Banner() {
    setObjectName(QStringLiteral("starBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setText(const QString& text) {
    text_ = text;
    update();
  }
  QString text() const { return text_; }
  QSize sizeHint() const override {
    QFont f = font();
    f.setPixelSize(13);
    return QSize(QFontMetrics(f).horizontalAdvance(text_) + 36, 38);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.ink);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(pal.page);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

private:
  QString text_;
};

}  // namespace

AllModulesPage::AllModulesPage(Clock* clock, QWidget* parent) : LetterPage(parent), clock_(clock) {
  setObjectName(QStringLiteral("AllModulesPage"));
}

void AllModulesPage::firstShown() {
  if (state_) state_->loadStarred();
}

void AllModulesPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void AllModulesPage::resizeEvent(QResizeEvent* event) {
  LetterPage::resizeEvent(event);
  placeBanner();
}

void AllModulesPage::placeBanner() {
  if (!banner_) return;
  const QSize s = banner_->sizeHint();
  const int w = std::min(s.width(), width() - 40);
  banner_->setGeometry((width() - w) / 2, height() - s.height() - 36, w, s.height());
  banner_->raise();
}

void AllModulesPage::open(const QuickModule& module) {
  design::lightHaptic();
  if (Navigator* nav = Navigator::of(this)) nav->pushNamed(module.route);
}

QWidget* AllModulesPage::cell(const QuickModule& module) {
  auto* box = new Box(PaletteRole::Sunken, false, 12, [this, module] { open(module); });
  box->setObjectName(QStringLiteral("moduleCell"));
  box->setProperty("moduleId", module.id);
  box->setCursor(Qt::PointingHandCursor);
  box->setFixedHeight(50);
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(10, 0, 4, 0);
  l->setSpacing(8);
  l->addWidget(new GlyphTile(module));
  auto* title = plainText(module.title, ts(QColor(), 13, 500), PaletteRole::Ink, false);
  title->setMaxLines(1);
  l->addWidget(title, 1);
  const bool starred = state_->isStarred(module.id);
  auto* star = new tipcase::Tappable([this, module] { state_->toggleStar(module); });
  star->setObjectName(QStringLiteral("star"));
  star->setFixedSize(36, 44);
  auto* sl = new QVBoxLayout(star);
  sl->setContentsMargins(0, 0, 0, 0);
  // The page is built again when its palette changes.
  auto* mark = starred ? plainText(u("★"), ts(starInk(design::DQ::read(this)), 17), std::nullopt, false)
                       : plainText(u("☆"), ts(QColor(), 17), PaletteRole::InkFaint, false);
  mark->setAlignment(Qt::AlignCenter);
  sl->addWidget(mark);
  l->addWidget(star);
  return box;
}

// The filled star is an icon in the kit's gold: moved just far enough to read as one (3:1) on the
// grounds it lies on (a cell's sunken fill, the page).
QColor AllModulesPage::starInk(const design::DPalette& palette) {
  return design::toneText(palette, design::kit::gold, 0, 3);
}

QWidget* AllModulesPage::grid(const QList<QuickModule>& modules) {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("moduleGrid"));
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(10);
  g->setVerticalSpacing(10);
  for (int i = 0; i < modules.size(); ++i) g->addWidget(cell(modules[i]), i / 2, i % 2);
  g->setColumnStretch(0, 1);
  g->setColumnStretch(1, 1);
  return w;
}

void AllModulesPage::refresh() {
  if (!built_) {
    built_ = true;
    state_ = new AllModulesPageState(Provider::of<StorageService>(this), clock_, this);
    state_->haptic = [] { design::lightHaptic(); };
    connect(state_, &AllModulesPageState::changed, this, &AllModulesPage::refresh);
    // The title row keeps its own side margins; the rest of the page uses the same 20 px.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 12, 0, 0);
    outer->setSpacing(12);
    outer->addWidget(
        new design::PageTitle(u("全部功能"), u("核心就四件事：笺匣 · 手记 · 待办 · 我。这里放其余的。")));
    auto* root = new QVBoxLayout;
    root->setContentsMargins(20, 0, 20, 0);
    root->setSpacing(12);
    outer->addLayout(root, 1);
    design::PaperFieldOptions so;
    so.hint = u("搜索功能（手记 / 记账 / 笺匣 …）");
    auto* field = new design::PaperField(state_->search, so);
    field->setObjectName(QStringLiteral("moduleSearch"));
    root->addWidget(field);
    scroll_ = tipcase::clearScrollArea();
    root->addWidget(scroll_, 1);
    banner_ = new Banner;
    banner_->setParent(this);
  }
  // The grid is drawn again only when what it shows changed (the search, the stars, the
  // palette): the banner's timer hides the banner alone, so a press on a module that spans the
  // banner going away still opens it.
  const design::DPalette pal = design::DQ::of(this);
  const QString gridKey = QString::number(int(pal.dark)) + pal.accent.name() + QChar(0x1D) + state_->query() +
                          QChar(0x1D) + state_->starred.join(QChar(0x1E));
  if (gridKey != gridKey_) {
    gridKey_ = gridKey;
    refreshGrid();
  }
  static_cast<Banner*>(banner_)->setText(state_->bannerText);
  banner_->setVisible(state_->bannerShown);
  placeBanner();
}

void AllModulesPage::refreshGrid() {
  const int scrollValue = scroll_->verticalScrollBar()->value();
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 4, 8, 40);
  col->setSpacing(14);
  if (state_->query().isEmpty()) {
    for (const QString& group : AllModulesPageState::groups()) {
      const QList<QuickModule> modules = state_->groupVisible(group);
      if (modules.isEmpty()) continue;
      auto* card = new Box(PaletteRole::Card, true, 18);
      card->setObjectName(QStringLiteral("groupCard"));
      auto* cl = new QVBoxLayout(card);
      cl->setContentsMargins(14, 14, 14, 14);
      cl->setSpacing(10);
      cl->addWidget(new design::SectionTitle(group));
      cl->addWidget(grid(modules));
      col->addWidget(card);
    }
  } else {
    design::EnvelopeCardOptions o;
    o.tone = design::DQ::read(this).accent;
    o.sealPosition = QStringLiteral("none");
    auto* card = new design::EnvelopeCard(grid(state_->searchResults()), o);
    card->setObjectName(QStringLiteral("searchCard"));
    col->addWidget(card);
  }
  col->addStretch(1);
  if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
  scroll_->setWidget(content);
  content_ = content;
  scroll_->verticalScrollBar()->setValue(scrollValue);
}

WidgetsPage::WidgetsPage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("WidgetsPage"));
}

void WidgetsPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void WidgetsPage::refresh() {
  if (layout()) return;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 12, 0, 20);
  outer->setSpacing(12);
  outer->addWidget(new design::PageTitle(u("桌面小组件")));
  auto* root = new QVBoxLayout;
  root->setContentsMargins(20, 0, 20, 0);
  root->setSpacing(12);
  outer->addLayout(root, 1);
  root->addWidget(plainText(u("把常用能力放到桌面，点一下直达"), ts(QColor(), 12), PaletteRole::InkFaint));
  const struct {
    const char* emoji;
    const char* title;
    const char* line;
    const char* route;
  } cards[] = {
      {"🧾", "记一笔", "直接进入记账首页", "/pkgFeature/pages/ledger/ledger-home"},
      {"🔗", "链接分析", "粘贴链接，提炼要点", "/pkgFeature/pages/context/context-parse"},
  };
  for (const auto& c : cards) {
    const QString route = QString::fromLatin1(c.route);
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(plainText(u(c.emoji), ts(QColor(), 24), std::nullopt, false));
    l->addWidget(tipcase::vColumn({plainText(u(c.title), ts(QColor(), 15, 600), PaletteRole::Ink, false),
                                   plainText(u(c.line), ts(QColor(), 12), PaletteRole::InkFaint, false)},
                                  4),
                 1);
    l->addWidget(plainText(u("›"), ts(QColor(), 20), PaletteRole::InkFaint, false));
    auto* card = new AppCard(row, QMargins(16, 14, 16, 14), QMargins(0, 0, 0, 0), [this, route] {
      design::lightHaptic();
      if (Navigator* nav = Navigator::of(this)) nav->pushNamed(route);
    });
    card->setObjectName(QStringLiteral("shortcutCard"));
    root->addWidget(card);
  }
  root->addStretch(1);
}

}  // namespace halvo::feature
