#include "features/feature/mall/mall_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "app/app_ui.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "widgets/common_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

namespace {


constexpr int kGap = 12;
constexpr int kOuter = 16;
constexpr double kCellRatio = 0.82;  // width : height

// Two columns of equal cells, each as high as its width / kCellRatio.
class ProductGrid : public QWidget {
public:
  explicit ProductGrid(const QList<QWidget*>& cells) : cells_(cells) {
    for (QWidget* c : cells_) c->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const int rows = int((cells_.size() + 1) / 2);
    return rows == 0 ? 2 * kOuter : 2 * kOuter + rows * cellHeight(width) + (rows - 1) * kGap;
  }
  QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

protected:
  void resizeEvent(QResizeEvent*) override {
    const int w = cellWidth(width());
    const int h = cellHeight(width());
    for (int i = 0; i < cells_.size(); ++i)
      cells_[i]->setGeometry(kOuter + (i % 2) * (w + kGap), kOuter + (i / 2) * (h + kGap), w, h);
  }

private:
  static int cellWidth(int width) { return std::max(40, (width - 2 * kOuter - kGap) / 2); }
  static int cellHeight(int width) { return int(std::lround(cellWidth(width) / kCellRatio)); }
  QList<QWidget*> cells_;
};

// The small text button of a product: the theme colour at 12 % behind its label; half
// transparent and deaf to taps while disabled.
class ExchangeButton : public tipcase::Tappable {
public:
  ExchangeButton(const QColor& colour, bool enabled, std::function<void()> onTap)
      : Tappable(enabled ? std::move(onTap) : std::function<void()>()), colour_(colour), enabled_(enabled) {
    setObjectName(QStringLiteral("exchangeButton"));
    setFixedHeight(30);
    if (enabled) setCursor(Qt::PointingHandCursor);
    setEnabled(enabled);
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(ts(QColor(), 12, 500).font());
    return QSize(int(std::ceil(fm.horizontalAdvance(u("兑换")))) + 24, 30);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(enabled_ ? 1.0 : 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(design::withAlpha(colour_, QStringLiteral("1F")));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setPen(design::toneText(design::DQ::of(this), colour_, 0x1F / 255.0));
    p.setFont(ts(QColor(), 12, 500).font());
    p.drawText(rect(), Qt::AlignCenter, u("兑换"));
  }

private:
  QColor colour_;
  bool enabled_;
};

}  // namespace

MallPage::MallPage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("MallPage"));
  MallPageState::Hooks hooks;
  hooks.page = reflection::hooksOf(this);
  hooks.confirm = [this](QString title, QString text, QString ok, QString cancel) {
    return AppUi::confirm(this, std::move(title), std::move(text), std::move(ok), std::move(cancel));
  };
  state_ = new MallPageState(hooks, this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  // The title bar: back, title, and the balance 16 px from the right edge.
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("titleBar"));
  bar->setFixedHeight(56);
  auto* bl = new QHBoxLayout(bar);
  bl->setContentsMargins(8, 0, 16, 0);
  bl->setSpacing(8);
  auto* back = new design::BackButton(bar);
  auto* title =
      plainText(u("积分商城"), ts(QColor(), AppTheme::kAppBarTitleSize, 700), PaletteRole::InkStrong, false);
  balance_ = plainText(QString(), ts(QColor(), 14, 700), std::nullopt, false);
  balance_->setObjectName(QStringLiteral("balance"));
  bl->addWidget(back);
  bl->addWidget(title);
  bl->addStretch(1);
  bl->addWidget(balance_);
  root->addWidget(bar);
  auto* scroll = tipcase::clearScrollArea();
  scroll->setParent(this);
  body_ = new QWidget;
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(body_);
  root->addWidget(scroll, 1);
  connect(state_, &MallPageState::changed, this, &MallPage::refresh);
}

void MallPage::firstShown() { state_->load(); }

void MallPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

QString MallPage::balanceText() const { return balance_->text(); }

QList<tipcase::Tappable*> MallPage::exchangeButtons() const {
  return body_->findChildren<tipcase::Tappable*>(QStringLiteral("exchangeButton"));
}

QWidget* MallPage::productCell(const QJsonObject& product) {
  const QColor primary = ThemeScope::of(this).primary;
  auto* content = new QWidget;
  auto* l = new QVBoxLayout(content);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* emoji = plainText(MallProduct::emojiOf(product), ts(Qt::black, 44), std::nullopt, false);
  emoji->setAlignment(Qt::AlignCenter);
  // The emoji sits in the middle of whatever height the name and the cost row leave.
  l->addStretch(1);
  l->addWidget(emoji);
  l->addStretch(1);
  auto* name = plainText(MallProduct::nameOf(product), ts(QColor(), 14, 500), PaletteRole::Ink, false);
  name->setObjectName(QStringLiteral("productName"));
  name->setMaxLines(1);
  l->addWidget(name);
  l->addSpacing(6);
  auto* cost = plainText(QString::number(MallProduct::costOf(product)) + u(" 积分"), ts(QColor(), 13, 700),
                         PaletteRole::Accent, false);
  cost->setObjectName(QStringLiteral("productCost"));
  QPointer<MallPageState> state(state_);
  auto* button = new ExchangeButton(primary, !state_->exchanging, [state, product] {
    if (!state) return;
    design::lightHaptic();
    state->exchange(product);
  });
  auto* row = tipcase::hRow({cost, nullptr, button}, 6);
  l->addWidget(row);
  auto* card = new AppCard(content, QMargins(12, 12, 12, 12), QMargins());
  card->setObjectName(QStringLiteral("productCard"));
  return card;
}

void MallPage::refresh() {
  balance_->setStyle(ts(QColor(), 14, 700));
  balance_->setRole(PaletteRole::Accent);
  balance_->setText(u("我的积分：") + QString::number(state_->balance));
  while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (state_->loading) {
    bodyLayout_->addWidget(new AppLoadingView, 1);
  } else if (state_->products.isEmpty()) {
    bodyLayout_->addWidget(new AppEmptyView(u("🎁"), u("暂无可兑换的商品")), 1);
  } else {
    QList<QWidget*> cells;
    for (const QJsonObject& p : state_->products) cells << productCell(p);
    auto* grid = new ProductGrid(cells);
    grid->setObjectName(QStringLiteral("productGrid"));
    bodyLayout_->addWidget(grid);
    bodyLayout_->addStretch(1);
  }
}

}  // namespace halvo::feature
