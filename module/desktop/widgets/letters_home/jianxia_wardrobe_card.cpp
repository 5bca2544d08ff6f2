#include "desktop/widgets/letters_home/jianxia_wardrobe_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "design/dq.h"
#include "design/liquid_hover.h"
#include "design/motion.h"
#include "design/palette.h"
#include "design/paper_text.h"
#include "desktop/desktop_constants.h"

namespace halvo::desktop {

namespace {

QColor alpha(const QColor& c, double a) {
  QColor out = c;
  out.setAlphaF(float(c.alphaF() * a));
  return out;
}

QColor blend(const QColor& a, const QColor& b, double t) { return design::mixColor(a, b, t); }

// The emblem: the dimension's frame around the figure.
class Emblem : public QWidget {
public:
  Emblem(int index, const QColor& color, bool large, QWidget* parent)
      : QWidget(parent), index_(index), color_(color), large_(large) {
    const EmblemSize e = emblemSizeOf(index, large);
    // Room for the turned frame of index 6.
    setFixedSize(QSize(int(std::ceil(e.frame.width())) + 4, int(std::ceil(e.frame.height())) + 4));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = design::DQ::of(this).dark;
    const EmblemSize e = emblemSizeOf(index_, large_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF frame(centre.x() - e.frame.width() / 2, centre.y() - e.frame.height() / 2, e.frame.width(),
                       e.frame.height());
    const QColor& c = color_;
    auto pen = [&](double a, double w) { return QPen(alpha(c, a), w); };
    p.save();
    switch (index_) {
      case 0:
        p.setBrush(alpha(c, dark ? 0.10 : 0.06));
        p.setPen(pen(dark ? 0.55 : 0.45, 1.2));
        p.drawRoundedRect(frame.adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
        break;
      case 1:
        p.setBrush(alpha(c, dark ? 0.30 : 0.18));
        p.setPen(pen(0.55, 1.4));
        p.drawEllipse(frame.adjusted(0.7, 0.7, -0.7, -0.7));
        break;
      case 2: {
        QLinearGradient g(frame.topLeft(), frame.bottomLeft());
        g.setColorAt(0, alpha(c, dark ? 0.34 : 0.22));
        g.setColorAt(1, alpha(c, dark ? 0.14 : 0.08));
        p.setBrush(g);
        p.setPen(pen(0.30, 1));
        p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        break;
      }
      case 3:
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(0.55, 1.2));
        p.drawEllipse(frame.adjusted(0.6, 0.6, -0.6, -0.6));
        break;
      case 4: {
        QLinearGradient g(frame.topLeft(), frame.bottomRight());
        g.setColorAt(0, alpha(c, dark ? 0.36 : 0.24));
        g.setColorAt(1, alpha(c, dark ? 0.14 : 0.08));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(frame, 11, 11);
        break;
      }
      case 6:
        p.translate(centre);
        p.rotate(-0.16 * 180 / M_PI);
        p.translate(-centre);
        p.setBrush(alpha(c, dark ? 0.12 : 0.07));
        p.setPen(pen(0.60, 1.4));
        p.drawRoundedRect(frame.adjusted(0.7, 0.7, -0.7, -0.7), 7, 7);
        break;
      default:
        break;  // 5: no frame
    }
    p.restore();
    p.translate(centre.x() - e.figure / 2, centre.y() - e.figure / 2);
    PouchPainter{index_, c, dark}.paint(p, QSizeF(e.figure, e.figure));
  }

private:
  int index_;
  QColor color_;
  bool large_;
};

// The card's surface: gradient, border, ornament; the content lies on it.
class Shell : public QWidget {
public:
  Shell(int index, const QColor& color, QWidget* parent) : QWidget(parent), index_(index), color_(color) {}

protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = design::DQ::of(this).dark;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), JianxiaWardrobeCard::kRadius, JianxiaWardrobeCard::kRadius);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, JianxiaWardrobeCard::shellTint(color_, dark));
    g.setColorAt(1, alpha(color_, dark ? 0.05 : 0.02));
    p.fillPath(clip, g);
    p.save();
    p.setClipPath(clip);
    OrnamentPainter{index_, color_, dark}.paint(p, QSizeF(size()));
    p.restore();
    p.setPen(QPen(alpha(color_, dark ? 0.30 : 0.22), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, JianxiaWardrobeCard::kRadius - 0.5, JianxiaWardrobeCard::kRadius - 0.5);
  }

private:
  int index_;
  QColor color_;
};

class CheckMark : public QWidget {
public:
  CheckMark(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(12, 12); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(color_, 0.9));
    p.drawEllipse(QRectF(0, 0, 12, 12));
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(3.3, 6.2), QPointF(5.2, 8.1), QPointF(8.8, 4.2)});
  }

private:
  QColor color_;
};

class Dot : public QWidget {
public:
  Dot(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(3, 3); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(color_, 0.5));
    p.drawEllipse(QRectF(0, 0, 3, 3));
  }

private:
  QColor color_;
};

}  // namespace

// ---- Figure

QPainterPath PouchPainter::bodyPath(int index, const QSizeF& size) {
  const double a = size.width();
  const double b = size.height();
  auto P = [&](double x, double y) { return QPointF(x * a, y * b); };
  QPainterPath path;
  switch (index) {
    case 0:
      path.moveTo(P(0.36, 0.30));
      path.quadTo(P(0.05, 0.50), P(0.16, 0.80));
      path.quadTo(P(0.26, 0.95), P(0.50, 0.95));
      path.quadTo(P(0.74, 0.95), P(0.84, 0.80));
      path.quadTo(P(0.95, 0.50), P(0.64, 0.30));
      path.quadTo(P(0.50, 0.23), P(0.36, 0.30));
      path.closeSubpath();
      break;
    case 1:
      path.moveTo(P(0.5, 0.92));
      path.cubicTo(P(0, 0.6), P(0.08, 0.14), P(0.33, 0.17));
      path.cubicTo(P(0.44, 0.19), P(0.48, 0.27), P(0.5, 0.33));
      path.cubicTo(P(0.52, 0.27), P(0.56, 0.19), P(0.67, 0.17));
      path.cubicTo(P(0.92, 0.14), P(1, 0.6), P(0.5, 0.92));
      path.closeSubpath();
      break;
    case 2:
      path.addEllipse(QRectF(P(0.05, 0.36), P(0.57, 0.90)));
      path.addEllipse(QRectF(P(0.43, 0.16), P(0.95, 0.70)));
      path.setFillRule(Qt::WindingFill);
      break;
    case 3:
      path.addRoundedRect(QRectF(P(0.13, 0.32), P(0.87, 0.92)), 0.12 * a, 0.12 * a);
      break;
    case 4:
      path.addEllipse(QRectF(P(0.35, 0.08), P(0.65, 0.38)));
      path.addEllipse(QRectF(P(0.11, 0.32), P(0.89, 0.94)));
      path.setFillRule(Qt::WindingFill);
      break;
    case 5:
      path.addRoundedRect(QRectF(P(0.13, 0.26), P(0.87, 0.80)), 0.1 * b, 0.1 * b);
      break;
    default:
      path.moveTo(P(0.5, 0.07));
      path.quadTo(P(0.93, 0.34), P(0.87, 0.64));
      path.quadTo(P(0.75, 0.96), P(0.5, 0.94));
      path.quadTo(P(0.25, 0.96), P(0.13, 0.64));
      path.quadTo(P(0.07, 0.34), P(0.5, 0.07));
      path.closeSubpath();
      break;
  }
  return path;
}

void PouchPainter::paint(QPainter& p, const QSizeF& size) const {
  const double a = size.width();
  const double b = size.height();
  if (a <= 0 || b <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor shade = blend(color, Qt::black, dark ? 0.12 : 0.3);
  const QColor light = blend(color, Qt::white, dark ? 0.3 : 0.42);
  const QPainterPath body = bodyPath(index, size);
  QLinearGradient g(QPointF(0, 0), QPointF(a, b));
  g.setColorAt(0, light);
  g.setColorAt(0.55, color);
  g.setColorAt(1, shade);
  p.fillPath(body, g);
  p.setPen(QPen(alpha(shade, 0.9), std::max(1.0, 0.045 * a), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);
  p.save();
  p.setClipPath(body);
  p.setPen(Qt::NoPen);
  p.setBrush(alpha(Qt::white, dark ? 0.20 : 0.34));
  p.drawEllipse(QRectF(QPointF(0.16 * a, 0.2 * b), QPointF(0.48 * a, 0.4 * b)));
  p.restore();
  const QPen line(alpha(shade, 0.85), std::max(1.0, 0.05 * a), Qt::SolidLine, Qt::RoundCap);
  const QBrush dot(alpha(shade, 0.9));
  auto P = [&](double x, double y) { return QPointF(x * a, y * b); };
  auto tie = [&](double knotY) {
    p.setPen(line);
    p.drawLine(P(0.5, 0.28), P(0.33, 0.09));
    p.drawLine(P(0.5, 0.28), P(0.67, 0.09));
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(P(0.5, knotY), 0.075 * a, 0.075 * a);
  };
  switch (index) {
    case 0:
    case 1:
    case 6:
      tie(0.28);
      break;
    case 4:
      tie(0.23);
      break;
    case 2:
      p.setPen(Qt::NoPen);
      p.setBrush(dot);
      p.drawEllipse(P(0.26, 0.62), 0.055 * a, 0.055 * a);
      p.drawEllipse(P(0.74, 0.44), 0.055 * a, 0.055 * a);
      break;
    case 3:
      p.setPen(line);
      p.drawLine(P(0.13, 0.5), P(0.87, 0.5));
      p.setPen(Qt::NoPen);
      p.setBrush(dot);
      p.drawEllipse(P(0.5, 0.5), 0.075 * a, 0.075 * a);
      break;
    case 5:
      p.setPen(line);
      p.drawLine(P(0.26, 0.30), P(0.26, 0.76));
      p.drawLine(P(0.74, 0.30), P(0.74, 0.76));
      break;
    default:
      break;
  }
  p.restore();
}

// ---- Ornament

void OrnamentPainter::paint(QPainter& p, const QSizeF& size) const {
  const double W = size.width();
  const double H = size.height();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor& c = color;
  switch (index) {
    case 0: {
      QLinearGradient g(QPointF(0, 0), QPointF(0, H));
      g.setColorAt(0, alpha(c, 0.85));
      g.setColorAt(1, alpha(c, 0.25));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawRoundedRect(QRectF(0, 0, 3, H), 2, 2);
      break;
    }
    case 1:
      p.setPen(QPen(alpha(c, 0.14), 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(W - 18, H - 14), 22, 22);
      break;
    case 3: {
      p.setPen(QPen(alpha(c, 0.30), 1.2));
      for (double y = 10; y < H - 10; y += 8) p.drawLine(QPointF(58, y), QPointF(58, y + 4));
      p.setPen(QPen(alpha(c, 0.35), 1.2));
      p.setBrush(Qt::NoBrush);
      // Half-turn arcs from angle 0 through the bottom, on 12 x 12 squares around each point.
      p.drawArc(QRectF(52, -6, 12, 12), 0, -180 * 16);
      p.drawArc(QRectF(52, H - 6, 12, 12), 0, -180 * 16);
      break;
    }
    case 4: {
      QPainterPath tri;
      tri.moveTo(W - 22, 0);
      tri.lineTo(W, 0);
      tri.lineTo(W, 22);
      tri.closeSubpath();
      p.fillPath(tri, alpha(c, dark ? 0.26 : 0.18));
      p.setPen(QPen(alpha(c, 0.5), 1));
      p.drawLine(QPointF(W - 22, 0), QPointF(W, 22));
      break;
    }
    case 5: {
      QLinearGradient g(QPointF(0, 0), QPointF(W, 0));
      g.setColorAt(0, alpha(c, 0.95));
      g.setColorAt(1, alpha(c, 0.35));
      p.fillRect(QRectF(0, 0, W, 4), g);
      break;
    }
    case 6: {
      const QPointF centre(W - 30, H - 26);
      p.translate(centre);
      p.rotate(-0.16 * 180 / M_PI);
      p.setPen(QPen(alpha(c, 0.16), 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(-20, -20, 40, 40), 6, 6);
      break;
    }
    default:
      break;  // 2: none
  }
  p.restore();
}

// ---- Entrance

void EntranceEffect::setProgress(double t) {
  t_ = t;
  updateBoundingRect();
  update();
}

QRectF EntranceEffect::boundingRectFor(const QRectF& rect) const {
  return rect.adjusted(0, 0, 0, std::ceil(rect.height() * slide_) + 1);
}

void EntranceEffect::draw(QPainter* painter) {
  // Before the entrance's first step the card is not seen at all, so nothing of it is rendered:
  // the first frame of a home with letters rendered every card into a picture drawn at no
  // opacity, its texts shaped and their glyphs drawn for nothing.
  if (t_ <= 0) return;
  QPoint offset;
  const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
  painter->save();
  painter->setOpacity(painter->opacity() * t_);
  painter->translate(0, (1 - t_) * slide_ * sourceBoundingRect(Qt::LogicalCoordinates).height());
  painter->drawPixmap(offset, pixmap);
  painter->restore();
}

// ---- Card

JianxiaWardrobeCard::JianxiaWardrobeCard(WardrobeItem item, std::function<void()> onOpen, int maxLines,
                                         QWidget* parent)
    : QWidget(parent), item_(std::move(item)), onOpen_(std::move(onOpen)), maxLines_(maxLines) {
  const JianxiaWardrobe& w = wardrobeOf(item_.dimension, item_.id);
  index_ = w.index;
  color_ = w.color;
  label_ = w.label;
  setObjectName(QStringLiteral("JianxiaWardrobeCard"));
  setAttribute(Qt::WA_TranslucentBackground);
  build();
  effect_ = new EntranceEffect(kSlide, this);
  setGraphicsEffect(effect_);
  entrance_.setDuration(kEntranceMs);
  entrance_.setStartValue(0.0);
  entrance_.setEndValue(1.0);
  connect(&entrance_, &QVariantAnimation::valueChanged, this, [this] {
    if (effect_) effect_->setProgress(fade());
  });
  connect(&entrance_, &QVariantAnimation::finished, this, [this] {
    // Shown in place: the effect's offscreen pass is not kept for hover and repaints.
    setGraphicsEffect(nullptr);
    effect_ = nullptr;
  });
}

double JianxiaWardrobeCard::fade() const {
  static const QEasingCurve curve = design::motion::cubic(0.215, 0.61, 0.355, 1);
  if (!effect_) return 1;
  return curve.valueForProgress(entrance_.currentValue().toDouble());
}

QColor JianxiaWardrobeCard::shellTint(const QColor& colour, bool dark) { return alpha(colour, dark ? 0.16 : 0.11); }

bool JianxiaWardrobeCard::titleHasCheck() const {
  return findChild<QWidget*>(QStringLiteral("check")) != nullptr;
}

bool JianxiaWardrobeCard::event(QEvent* event) {
  // The first build that reaches the screen starts the entrance.
  if (event->type() == QEvent::Show && !started_) {
    started_ = true;
    entrance_.start();
  }
  return QWidget::event(event);
}

void JianxiaWardrobeCard::build() {
  const design::DPalette pal = design::DQ::read(this);
  // The texts read on the card's own tint, not only on the page or card under it (the message's
  // soft ink read 4.3:1 there, the dimension's name in its colour 3.9:1).
  const auto onShell = [c = color_](const design::DPalette& p) { return shellTint(c, p.dark); };
  auto* shell = new Shell(index_, color_, nullptr);
  auto* row = new QHBoxLayout(shell);
  row->setContentsMargins(12, index_ == 5 ? 13 : 11, 12, 11);
  row->setSpacing(10);
  emblem_ = new Emblem(index_, color_, large(), shell);
  row->addWidget(emblem_, 0, Qt::AlignTop);

  content_ = new QWidget(shell);
  auto* col = new QVBoxLayout(content_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  auto* title =
      new design::PaperText(item_.title, design::ts(pal.ink, 13, 700, false, index_ == 0 ? 0.4 : 0, 1.2));
  title->setRole(design::PaletteRole::Ink);
  title->setWash(onShell);
  title->setMaxLines(1);
  title->setObjectName(QStringLiteral("title"));
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleRow->addWidget(title, 1);
  if (item_.completed) {
    auto* check = new CheckMark(color_, content_);
    check->setObjectName(QStringLiteral("check"));
    titleRow->addWidget(check, 0, Qt::AlignVCenter);
  }
  col->addLayout(titleRow);
  col->addSpacing(5);
  auto* message = new design::PaperText(item_.message, design::ts(pal.inkSoft, 11.5, 400, false, 0, 1.6));
  message->setRole(design::PaletteRole::InkSoft);
  message->setWash(onShell);
  message->setWrap(true);
  message->setMaxLines(maxLines_);
  message->setObjectName(QStringLiteral("message"));
  col->addWidget(message);
  col->addSpacing(6);
  auto* footer = new QHBoxLayout;
  footer->setSpacing(0);
  auto* label = new design::PaperText(label_, design::ts(color_, 10, 600, false, 0.6));
  label->setTone(color_);
  label->setWash(onShell);
  label->setObjectName(QStringLiteral("label"));
  footer->addWidget(label);
  if (!item_.time.isEmpty()) {
    footer->addSpacing(6);
    footer->addWidget(new Dot(color_, content_), 0, Qt::AlignVCenter);
    footer->addSpacing(6);
    auto* time = new design::PaperText(item_.time, design::ts(pal.inkSoft, 10));
    time->setRole(design::PaletteRole::InkSoft);
    time->setWash(onShell);
    time->setMaxLines(1);
    time->setObjectName(QStringLiteral("time"));
    time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    footer->addWidget(time, 1);
  } else {
    footer->addStretch(1);
  }
  col->addLayout(footer);
  row->addWidget(content_, 1);

  design::LiquidHoverOptions o;
  o.radius = kRadius;
  o.lift = 1.6;
  o.hoverScale = 1.004;
  o.pressScale = 0.975;
  o.glow = true;
  o.glowColour = color_;
  o.onTap = [this] {
    if (onOpen_) onOpen_();
  };
  hover_ = new design::LiquidHover(shell, o, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(hover_);
}

}  // namespace halvo::desktop
