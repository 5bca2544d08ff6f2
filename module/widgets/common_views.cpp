#include "widgets/common_views.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/network/api_client.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/box_shadow_cover.h"
#include "design/box_shadow.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/liquid_hover.h"
#include "design/motion.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"
#include "design/surface.h"
#include "design/text_look.h"
#include "widgets/network_image.h"

namespace halvo {

using namespace design;

namespace {

QColor alphaOf(const QColor& c, double a) {
  QColor out = c;
  out.setAlphaF(static_cast<float>(a));
  return out;
}

// The toolkit's standard grey for captions.
const QColor kGrey(0x9E, 0x9E, 0x9E);

class CardBox : public QWidget {
public:
  explicit CardBox(QWidget* parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    // Filled opaque, the card hides its shadow's middle: that is not filled beneath it.
    setOpaqueBox(this, pal.card.alpha() == 255);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppCard::kRadius - 0.5,
                      AppCard::kRadius - 0.5);
  }
};

BoxShadows appCardShadow() { return {{withAlpha(kit::cardShadow, QStringLiteral("14")), {0, 6}, 18, 0}}; }

// The glowing dot of section titles. Its glow is painted by the title it sits in (see
// AppSectionTitle::paintEvent), not by an effect of its own: a card holding a surface has to be
// drawn through a picture of its content, and every card with a section title held this dot.
class GlowDot : public QWidget {
public:
  explicit GlowDot(QWidget* parent) : QWidget(parent) { setFixedSize(kSide, kSide); }

  static BoxShadows glow(const QColor& primary) { return {{alphaOf(primary, 0.45), {0, 0}, 7, -1}}; }
  static constexpr int kSide = 8;
  static constexpr double kRadius = kSide / 2.0;

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor p = ThemeScope::of(this).primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, kSide, kSide);
    g.setColorAt(0, p);
    g.setColorAt(1, whiteOver(p));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(QRectF(0, 0, kSide, kSide));
  }

private:
  // White at alpha 0.35 blended over the primary colour.
  static QColor whiteOver(const QColor& p) { return mixColor(p, QColor(Qt::white), 0.35); }
};

// The theme-tinted badge pill of section titles.
class BadgePill : public QWidget {
public:
  BadgePill(const QString& text, QWidget* parent) : QWidget(parent), text_(text) { design::fixToHint(this); }
  QSize sizeHint() const override {
    const QFontMetricsF fm(ts(Qt::black, 11).font());
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(text_) + 16)),
                 static_cast<int>(std::ceil(fm.height() + 4)));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor p = ThemeScope::of(this).primary;
    const DPalette pal = DQ::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(alphaOf(p, 0.12));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setFont(ts(p, 11).font());
    painter.setPen(AppSectionTitle::badgeInk(pal, p));
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

private:
  QString text_;
};

// The pill face of PrimaryButton: theme gradient, shadows while enabled.
class PrimaryFace : public QWidget {
public:
  PrimaryFace(const QString& text, const QIcon& icon, double height, bool enabled, QWidget* parent)
      : QWidget(parent), text_(text), icon_(icon), height_(height), enabled_(enabled) {
    setFixedHeight(static_cast<int>(height));
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(ts(Qt::white, 15, 600).font());
    const double w = fm.horizontalAdvance(text_) + (icon_.isNull() ? 0 : 24) + 2 * 22;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(height_));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const AppearanceSettings appearance = appearanceOf(this);
    // The glow follows the theme colour; the wrapper that scales the face casts it.
    if (enabled_ && parentWidget()) {
      const QColor theme = appearance.primary();
      surfaceOf(parentWidget())
          ->setShadows({{alphaOf(theme, 0.34), {0, 9}, 20, -4}, {alphaOf(theme, 0.14), {0, 2}, 5, 0}},
                       height_ / 2);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const QList<QColor> colours = appearance.themeGradient();
    QLinearGradient g(box.topLeft(), box.topRight());
    g.setColorAt(0, colours.value(0));
    g.setColorAt(1, colours.value(1));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const double r = height_ / 2;
    p.drawRoundedRect(box, r, r);
    const TextStyle st = ts(Qt::white, 15, 600);
    // White where it reads on both ends of the theme's gradient, else the readable colour nearest
    // it (the default gold reads dark letters): the theme colour stays the fill.
    const QColor ink = readableOnAll(st.colour, {colours.value(0), colours.value(1, colours.value(0))});
    const QFontMetricsF fm(st.font());
    const double textW = fm.horizontalAdvance(text_);
    const double total = textW + (icon_.isNull() ? 0 : 18 + 6);
    double x = (width() - total) / 2;
    if (!icon_.isNull()) {
      const QPixmap pm = icon_.pixmap(QSize(18, 18), devicePixelRatioF());
      // Icons are drawn in the label's colour whatever their own colours.
      QImage white = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter ip(&white);
      ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
      ip.fillRect(white.rect(), ink);
      ip.end();
      p.drawImage(QRectF(x, (height() - 18) / 2.0, 18, 18), white);
      x += 18 + 6;
    }
    p.setFont(st.font());
    p.setPen(ink);
    p.drawText(QPointF(x, (height() - fm.height()) / 2 + fm.ascent()), text_);
  }

private:
  QString text_;
  QIcon icon_;
  double height_;
  bool enabled_;
};

}  // namespace

QString fullImageUrl(const QString& path, const QUrl& apiBase) {
  const QString p = path.trimmed();
  if (p.isEmpty()) return QString();
  if (p.startsWith(QLatin1String("http://")) || p.startsWith(QLatin1String("https://"))) return p;
  if (p.startsWith(QLatin1String("//"))) return QStringLiteral("https:") + p;
  if (p.startsWith(QLatin1String("assets/")) || p.startsWith(QLatin1String("/images/"))) return p;
  if (p.startsWith(QLatin1Char('/'))) {
    // The API host's own address: scheme, host and port, without the API's path.
    const QString origin =
        apiBase
            .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash)
            .toString();
    return origin + p;
  }
  return p;
}

QString fullImageUrl(const QString& path) { return fullImageUrl(path, ApiClient::defaultBaseUrl()); }

AppCard::AppCard(QWidget* child, std::optional<QMargins> padding, std::optional<QMargins> margin,
                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), box_(new CardBox(nullptr)) {
  auto* inner = new QVBoxLayout(box_);
  inner->setContentsMargins(padding.value_or(QMargins()));
  if (child) inner->addWidget(child);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(margin.value_or(QMargins()));
  if (onTap) {
    LiquidHoverOptions o;
    o.radius = 16;
    o.lift = 2.5;
    o.hoverScale = 1.006;
    o.pressScale = 0.975;
    o.glow = true;
    o.onTap = std::move(onTap);
    hover_ = new LiquidHover(box_, o, this);
    // The wrapper casts the card's shadow so it rises with the card.
    hover_->setShadows(appCardShadow(), kRadius);
    outer->addWidget(hover_);
  } else {
    box_->setParent(this);
    surfaceOf(box_)->setShadows(appCardShadow(), kRadius);
    outer->addWidget(box_);
  }
}

QColor AppSectionTitle::badgeInk(const DPalette& palette, const QColor& theme) {
  // The theme colour as text on its own tint, moved toward the ink as far as it must to read
  // there; a tappable card's hover glow lies over badge and card alike.
  const QColor tint = alphaOf(theme, 0.12);
  const QColor glow = GlowPainter::strongest(palette.dark, theme);
  QList<QColor> grounds;
  for (const QColor& ground : textGrounds(palette)) {
    const QColor tinted = over(tint, ground);
    grounds << tinted << over(glow, tinted);
  }
  return readableOnAll(theme, grounds);
}

AppSectionTitle::AppSectionTitle(const QString& text, QWidget* trailing, const QString& badge,
                                 QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  dot_ = new GlowDot(this);
  row->addWidget(dot_, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  auto* label = new PaperText(text, ts(QColor(), 15, 700), this);
  label->setRole(PaletteRole::Ink);
  row->addWidget(label, 0, Qt::AlignVCenter);
  if (!badge.isEmpty()) {
    row->addSpacing(8);
    row->addWidget(new BadgePill(badge, this), 0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

bool AppSectionTitle::event(QEvent* event) {
  // The glow's pieces are blurred on a worker from the title's polish on, while its page is
  // put together, not in the title's first paint.
  if (event->type() == QEvent::Polish)
    prepareBoxShadows(GlowDot::glow(ThemeScope::of(this).primary), GlowDot::kRadius, devicePixelRatioF(),
                      QSizeF(GlowDot::kSide, GlowDot::kSide));
  return QWidget::event(event);
}

void AppSectionTitle::paintEvent(QPaintEvent*) {
  // The dot's glow, under the dot and the title's text as its own effect drew it (the dot comes
  // first of the title's children), cut at the title's edges as that effect's was.
  if (!dot_ || !dot_->isVisible()) return;
  QPainter p(this);
  paintBoxShadows(p, QRectF(dot_->geometry()), GlowDot::kRadius, GlowDot::glow(ThemeScope::of(this).primary));
}

PrimaryButton::PrimaryButton(const QString& text, std::function<void()> onPressed, const QIcon& icon,
                             bool fullWidth, double height, QWidget* parent)
    : QWidget(parent), onPressed_(std::move(onPressed)) {
  const bool enabled = static_cast<bool>(onPressed_);
  face_ = new PrimaryFace(text, icon, height, enabled, nullptr);
  press_ = new PressableScale(face_, kPressedScale, onPressed_, enabled, this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press_);
  if (!fullWidth) layout->addStretch(1);
  setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Disabled: no shadow and the whole button at half opacity; a disabled widget too, so that the
  // window system, assistive tools and the contrast check know it for one.
  surfaceOf(press_)->setOpacity(enabled ? 1.0 : kDisabledOpacity);
  setEnabled(enabled);
  // The wrapper is the face's own size: its glow is painted from an ancestor with room.
  surfaceOf(press_)->reachPastParent();
}

namespace {
// The toolkit's circular progress indicator: an arc of the theme colour turning for ever.
class Spinner : public QWidget {
public:
  static constexpr double kStroke = 3;
  explicit Spinner(QWidget* parent) : QWidget(parent), turn_(new LoopController(kTurnMs, this)) {
    setFixedSize(36, 36);
    connect(turn_, &LoopController::tick, this, qOverload<>(&QWidget::update));
    turn_->start();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeScope::of(this).primary, kStroke, Qt::SolidLine, Qt::RoundCap));
    // The loop runs 0 -> 1 -> 0; time since start drives a steady clockwise turn instead.
    const double angle = std::fmod(clock_.elapsed() * 360.0 / kTurnMs, 360.0);
    const QRectF r = QRectF(rect()).adjusted(kStroke, kStroke, -kStroke, -kStroke);
    // drawArc counts sixteenths of a degree counter-clockwise from three o'clock; a
    // clockwise turn is a falling start angle.
    p.drawArc(r, static_cast<int>(-angle * 16), 270 * 16);
  }

private:
  static constexpr int kTurnMs = 900;
  LoopController* turn_;
  QElapsedTimer clock_ = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
};
}  // namespace

AppLoadingView::AppLoadingView(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  column->addWidget(new Spinner(this), 0, Qt::AlignHCenter);
  column->addSpacing(12);
  auto* text = new PaperText(QStringLiteral("加载中..."), ts(kGrey, 13), this);
  text->setTone(kGrey);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

namespace {
// The frosted emoji disc of the empty view; follows the theme's brightness, not the palette.
class EmojiDisc : public QWidget {
public:
  EmojiDisc(const QString& emoji, QWidget* parent) : QWidget(parent), emoji_(emoji) {
    setFixedSize(88, 88);
    const bool dark = ThemeScope::of(this).dark;
    surfaceOf(this)->setShadows({{alphaOf(Qt::black, dark ? 0.3 : 0.07), {0, 8}, 18, -6}}, 44);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = ThemeScope::of(this).dark;
    surfaceOf(this)->setShadows({{alphaOf(Qt::black, dark ? 0.3 : 0.07), {0, 8}, 18, -6}}, 44);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(alphaOf(Qt::white, dark ? 0.05 : 0.55));
    p.setPen(QPen(alphaOf(Qt::white, dark ? 0.08 : 0.9), 1));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setFont(ts(Qt::black, 38).font());
    p.drawText(rect(), Qt::AlignCenter, emoji_);
  }

private:
  QString emoji_;
};
}  // namespace

AppEmptyView::AppEmptyView(const QString& emoji, const QString& message, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  column->addWidget(new EmojiDisc(emoji, this), 0, Qt::AlignHCenter);
  column->addSpacing(14);
  auto* text = new PaperText(message, ts(kGrey, 14), this);
  text->setTone(kGrey);
  text->setAlignment(Qt::AlignCenter).setWrap(true);
  column->addWidget(text);
  column->addStretch(1);
}

UserAvatar::UserAvatar(const QString& url, const QString& emoji, double size, QWidget* parent)
    : QWidget(parent), url_(url), emoji_(emoji), size_(size) {
  const int side = static_cast<int>(std::ceil(size + 2 * kRing));
  setFixedSize(side, side);
  const bool dark = ThemeScope::of(this).dark;
  surfaceOf(this)->setShadows({{alphaOf(Qt::black, dark ? 0.36 : 0.1), {0, 3}, 10, -2}}, side / 2.0);
  if (url.isEmpty()) {
    source_ = Source::Emoji;
  } else if (url.startsWith(QLatin1String("/images/")) || url.startsWith(QLatin1String("assets/"))) {
    source_ = Source::Asset;
    assetPath_ = url.startsWith(QLatin1Char('/')) ? QStringLiteral("assets/") + url.mid(1) : url;
    setImage(design::moduleAsset(assetPath_));
  } else {
    source_ = Source::Network;
    // Decoded no larger than the circle needs on a screen of up to three device pixels a point.
    NetworkImageLoader::instance().load(
        QUrl(fullImageUrl(url)), this, [this](const QImage& img) { setImage(img); },
        QSize(3 * side, 3 * side));
  }
}

QString UserAvatar::shownEmoji() const {
  if (state_ == State::Failed) return emoji_.isEmpty() ? QStringLiteral("🧽") : emoji_;
  return emoji_;
}

void UserAvatar::setImage(const QImage& image) {
  image_ = image;
  state_ = image.isNull() ? State::Failed : State::Image;
  update();
}

void UserAvatar::paintEvent(QPaintEvent*) {
  const AppTheme& theme = ThemeScope::of(this);
  const bool dark = theme.dark;
  surfaceOf(this)->setShadows({{alphaOf(Qt::black, dark ? 0.36 : 0.1), {0, 3}, 10, -2}}, width() / 2.0);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF ring = rect();
  QLinearGradient g(ring.topLeft(), ring.bottomRight());
  g.setColorAt(0, alphaOf(Qt::white, dark ? 0.34 : 0.95));
  g.setColorAt(1, alphaOf(Qt::white, dark ? 0.06 : 0.35));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(ring);
  const QRectF pic(kRing, kRing, size_, size_);
  QPainterPath clip;
  clip.addEllipse(pic);
  p.setClipPath(clip);
  if (source_ == Source::Emoji || state_ == State::Failed) {
    if (source_ == Source::Emoji) p.fillRect(pic, alphaOf(theme.primary, 0.15));
    const double fs = source_ == Source::Emoji ? 0.5 * size_ : 22;
    p.setFont(ts(Qt::black, fs).font());
    p.setPen(theme.scheme.color(QPalette::Text));
    p.drawText(pic, Qt::AlignCenter, shownEmoji());
  } else if (state_ == State::Image) {
    // Cover: fill the square, cropping the longer side.
    const QSizeF s = QSizeF(image_.size()).scaled(pic.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRectF(pic.center() - QPointF(s.width() / 2, s.height() / 2), s), image_);
  } else {
    p.fillRect(pic, alphaOf(theme.primary, 0.14));
  }
}

ComingSoonPage::ComingSoonPage(const QString& title, const QString& emoji, const QString& message,
                               QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The toolkit app bar: the title at the start, 19 px bold.
  auto* bar = new PaperText(title, ts(QColor(), 19, 700, false, 0.2), this);
  bar->setRole(PaletteRole::InkStrong);
  bar->setContentsMargins(16, 0, 16, 0);
  auto* barHost = new QWidget(this);
  auto* bl = new QHBoxLayout(barHost);
  bl->setContentsMargins(16, 14, 16, 14);
  // The app bar's back control, for a page pushed on a navigator.
  auto* back = new BackButton(barHost);
  back->setObjectName(QStringLiteral("comingSoonBack"));
  connect(back, &BackButton::tapped, this, [this] { popNearestRoute(this); });
  back_ = back;
  bl->addWidget(back, 0, Qt::AlignVCenter);
  bl->addWidget(bar);
  column->addWidget(barHost);
  auto* centre = new QWidget(this);
  auto* cl = new QVBoxLayout(centre);
  cl->setContentsMargins(32, 32, 32, 32);
  cl->addStretch(1);
  auto* e = new PaperText(emoji, ts(Qt::black, 52), centre);
  e->setAlignment(Qt::AlignCenter);
  cl->addWidget(e);
  cl->addSpacing(16);
  auto* t = new PaperText(title, ts(QColor(), 17, 700), centre);
  t->setRole(PaletteRole::Ink).setAlignment(Qt::AlignCenter);
  cl->addWidget(t);
  cl->addSpacing(10);
  auto* m = new PaperText(message, ts(kGrey, 13, 400, false, 0, 1.7), centre);
  m->setTone(kGrey);
  m->setAlignment(Qt::AlignCenter).setWrap(true);
  cl->addWidget(m);
  cl->addStretch(1);
  column->addWidget(centre, 1);
}

void ComingSoonPage::showEvent(QShowEvent* event) {
  showBackWhenPoppable(back_);
  QWidget::showEvent(event);
}

}  // namespace halvo
