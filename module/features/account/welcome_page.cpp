#include "features/account/welcome_page.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "design/app_theme.h"
#include "design/box_shadow.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/motion.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "features/account/account_rules.h"

namespace halvo::account {

using design::PaletteRole;
using design::PaperText;
using design::ts;

// ---- WelcomeBrandMark

WelcomeBrandMark::WelcomeBrandMark(QWidget* parent) : QWidget(parent) {
  setFixedSize(kBox + 2 * kSide, kBox + kTop + kBottom);
  icon_ = design::moduleAsset(design::BrandMark::assetPath);
}

void WelcomeBrandMark::setBreath(double v) {
  breath_ = std::clamp(v, 0.0, 1.0);
  update();
}

void WelcomeBrandMark::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (breathing_) return;
  // Made at the first show and ended with the mark.
  breathing_ = new design::LoopController(kBreathMs, this, design::LoopController::Pace::Decor);
  connect(breathing_, &design::LoopController::tick, this, &WelcomeBrandMark::setBreath);
  breathing_->start();
}

void WelcomeBrandMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(kSide + kBox / 2.0, kTop + kBox / 2.0);

  p.save();
  p.setOpacity(glowOpacity(breath_));
  p.translate(centre);
  p.scale(glowScale(breath_), glowScale(breath_));
  QRadialGradient glow(QPointF(0, 0), kBox / 2.0);
  glow.setColorAt(0, design::withAlpha(design::kit::gold, QStringLiteral("3D")));
  glow.setColorAt(1, design::withAlpha(design::kit::gold, QStringLiteral("00")));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(0, 0), kBox / 2.0, kBox / 2.0);
  p.restore();

  const QRectF frame(centre.x() - kIcon / 2.0, centre.y() - kIcon / 2.0, kIcon, kIcon);
  const double radius = 24;
  design::paintBoxShadow(p, frame, radius,
                         {design::withAlpha(design::kit::cardShadow, QStringLiteral("1C")), {0, 8}, 24, 0});
  QPainterPath clip;
  clip.addRoundedRect(frame, radius, radius);
  if (!icon_.isNull()) {
    // Fills the frame, cropped to its shape rather than stretched.
    const QSizeF size = QSizeF(icon_.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                        size.width(), size.height());
    p.save();
    p.setClipPath(clip);
    p.drawImage(target, icon_);
    p.restore();
  }
  p.setPen(QPen(design::withAlpha(design::kit::gold, QStringLiteral("59")), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- WelcomePage

WelcomePage::WelcomePage(QWidget* parent) : AccountPage(parent) {
  setObjectName(QStringLiteral("WelcomePage"));
}

design::PaperScaffold* WelcomePage::build() {
  const design::DPalette pal = design::DQ::of(this);
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  brandMark_ = new WelcomeBrandMark(inner);
  col->addWidget(brandMark_, 0, Qt::AlignHCenter);
  col->addSpacing(16 - WelcomeBrandMark::kBottom);
  // The theme colour as text (brought toward the ink where it does not read), at 80 %.
  auto* name = new PaperText(QStringLiteral("禾沃空间"), ts(QColor(), 19, 700, false, 3), inner);
  name->setRole(PaletteRole::Accent, QStringLiteral("CC")).setAlignment(Qt::AlignCenter);
  col->addWidget(name);
  col->addSpacing(8);
  auto* slogan = new PaperText(QStringLiteral("不问，也有答案。"), ts(QColor(), 26, 700), inner);
  slogan->setRole(PaletteRole::InkStrong).setAlignment(Qt::AlignCenter);
  col->addWidget(slogan);
  col->addSpacing(16);
  auto* rule = new QWidget(inner);
  rule->setFixedSize(36, 1);
  rule->setAutoFillBackground(true);
  QPalette rulePalette = rule->palette();
  rulePalette.setColor(QPalette::Window, design::withAlpha(design::kit::gold, QStringLiteral("66")));
  rule->setPalette(rulePalette);
  col->addWidget(rule, 0, Qt::AlignHCenter);
  col->addSpacing(12);
  auto* caption = new PaperText(QStringLiteral("记录今天的小事，笺匣替你收着。"), ts(QColor(), 14), inner);
  caption->setRole(PaletteRole::InkSoft).setWrap(true).setAlignment(Qt::AlignCenter);
  col->addWidget(caption);
  col->addSpacing(22);
  startButton_ = new design::GlowButton(
      QStringLiteral("开始"), pal.accent, 48,
      [this] {
        if (Navigator* n = Navigator::of(this)) n->pushNamed(QString::fromLatin1(kRegisterRoute));
      },
      true, false, std::nullopt, inner);
  startButton_->setObjectName(QStringLiteral("startButton"));
  col->addWidget(startButton_);
  col->addSpacing(12);
  loginButton_ = new SunkenButton(QStringLiteral("已有账号"), 46, -1, PaletteRole::Accent, [this] {
    if (Navigator* n = Navigator::of(this)) n->pushNamed(QString::fromLatin1(kSignInRoute));
  });
  loginButton_->setParent(inner);
  loginButton_->setObjectName(QStringLiteral("loginButton"));
  col->addWidget(loginButton_);
  col->addSpacing(6);
  browseLink_ = new TextLink(QStringLiteral("先逛逛，登录后再说"), 12, PaletteRole::InkSoft, false, [this] {
    if (Navigator* n = Navigator::of(this)) n->pushNamedAndRemoveAll(QStringLiteral("/"));
  });
  browseLink_->setObjectName(QStringLiteral("browseLink"));
  col->addWidget(centredRow({browseLink_}));

  design::EnvelopeCardOptions o;
  o.tone = pal.accent;
  o.holes = true;
  o.sealPosition = QStringLiteral("none");
  o.topMargin = 0;
  o.padding = 22;
  o.radius = 18;
  auto* card = new design::EnvelopeCard(inner, o);

  // The card and its line, centred in the height when there is room, scrolling when there is not.
  auto* centred = new QWidget;
  auto* page = new QVBoxLayout(centred);
  page->setContentsMargins(20, 20, 20, 0);
  page->setSpacing(0);
  page->addStretch(1);
  page->addWidget(card);
  page->addSpacing(14);
  auto* footer = new PaperText(QStringLiteral("禾沃空间 · 记录与建议工具"), ts(QColor(), 12), centred);
  footer->setRole(PaletteRole::InkFaint).setAlignment(Qt::AlignCenter);
  page->addWidget(footer);
  page->addSpacing(22);
  page->addStretch(1);
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(centred);
  clearScrollBackground(area);

  design::PaperScaffoldOptions so;
  so.showBack = false;
  so.auraColour = pal.accent;
  so.auraAnimated = true;
  so.scroll = false;
  auto* scaffold = new design::PaperScaffold(area, so);
  // No header row: the card is the page.
  scaffold->header()->hide();
  return scaffold;
}

}  // namespace halvo::account
