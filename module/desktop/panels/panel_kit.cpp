#include "desktop/panels/panel_kit.h"

#include <QCursor>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

#include "core/platform/clock.h"
#include "core/provider.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_panel.h"
#include "design/glass_tip.h"
#include "design/palette.h"
#include "design/text_look.h"
#include "design/ui_scale.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_capture_service.h"
#include "desktop/services/desktop_context_service.h"
#include "desktop/services/desktop_topic_service.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "services/desktop_screen_service.h"

namespace halvo::desktop {

// ---- PanelServices ----

PanelServices PanelServices::fromTree(const QWidget* widget, Clock* clock) {
  PanelServices s;
  s.controller = Provider::of<DesktopController>(widget);
  s.settings = Provider::of<DesktopSettings>(widget);
  s.appearance = Provider::of<AppearanceService>(widget);
  s.bus = Provider::of<DesktopBus>(widget);
  s.capture = Provider::of<DesktopCaptureService>(widget);
  s.screen = Provider::of<DesktopScreenService>(widget);
  s.context = Provider::of<DesktopContextService>(widget);
  s.topic = Provider::of<DesktopTopicService>(widget);
  s.update = Provider::of<DesktopUpdateService>(widget);
  s.clock = clock;
  return s;
}

Clock* PanelServices::clockOrSystem() const { return clock ? clock : Clock::system(); }

bool PanelServices::dark(const QWidget* view) const {
  if (appearance) return appearance->isDark();
  return view && design::DQ::read(view).dark;
}

QColor PanelServices::accent(const QWidget* view) const {
  if (appearance) return appearance->settings().primary();
  return view ? design::DQ::read(view).accent : design::kit::hexFallback;
}

// ---- PanelLook ----

PanelLook PanelLook::of(bool dark, const QColor& accent) {
  PanelLook l;
  l.dark = dark;
  l.accent = accent;
  QColor muted;
  if (dark) {
    l.fill = QColor(0x1F, 0x25, 0x23);
    l.border = QColor(0x39, 0x42, 0x3E);
    l.text = Qt::white;
    muted = QColor(255, 255, 255, 153);
  } else {
    l.fill = QColor(0xFB, 0xF9, 0xF5);
    l.border = QColor(0xE3, 0xDE, 0xD4);
    l.text = QColor(0x2A, 0x2A, 0x2A);
    muted = QColor(0x8A, 0x85, 0x78);
  }
  // The muted ink is hint and subtitle text: it lies on the panel and on its rows tinted with the
  // theme colour, and reads at 4.5:1 on both (the light grey alone read at 3.5:1 on the panel itself).
  // The rows' tint is stood in for by a neutral shade at least as deep as any theme colour's, so the
  // ink is the same whatever the theme colour.
  QColor shade = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
  shade.setAlphaF(dark ? 0.10f : 0.07f);
  l.muted = design::over(muted, l.fill);
  for (const QColor& ground : {l.fill, design::over(shade, l.fill)}) l.muted = design::readableOn(l.muted, ground);
  return l;
}

// ---- Glyphs ----

namespace {

QPen strokePen(const QColor& colour, double w) {
  QPen pen(colour, w);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

}  // namespace

std::optional<GlyphId> glazeGlyphOf(PanelGlyph glyph) {
  switch (glyph) {
    case PanelGlyph::Close:
      return GlyphId::close;
    case PanelGlyph::Chevron:
      return GlyphId::chevron;
    case PanelGlyph::Pen:
      return GlyphId::pen;
    case PanelGlyph::Window:
      return GlyphId::window;
    case PanelGlyph::Knob:
      return GlyphId::knob;
    case PanelGlyph::Tray:
      return GlyphId::tray;
    case PanelGlyph::Star:
      return GlyphId::star;
    case PanelGlyph::Info:
      return GlyphId::info;
    case PanelGlyph::Clipboard:
      return GlyphId::clipboard;
    case PanelGlyph::Frame:
      return GlyphId::frame;
    case PanelGlyph::Refresh:
      return GlyphId::refresh;
    case PanelGlyph::Hourglass:
      return GlyphId::hourglass;
    case PanelGlyph::Search:
      return GlyphId::search;
    case PanelGlyph::EyeOff:
      return GlyphId::eyeOff;
    default:
      return std::nullopt;
  }
}

void paintPanelGlyph(QPainter& p, PanelGlyph glyph, const QRectF& box, const QColor& colour, double turns) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(box.width(), box.height());
  if (const std::optional<GlyphId> glaze = glazeGlyphOf(glyph)) {
    p.translate(box.center());
    p.rotate(turns * 360.0);
    p.translate(-s / 2, -s / 2);
    GlazePainter{*glaze, colour, true, false, false}.paint(p, s);
    p.restore();
    return;
  }
  p.translate(box.center());
  p.rotate(turns * 360.0);
  p.scale(s / 24.0, s / 24.0);
  // A 24 x 24 canvas centred on the origin.
  const double w = std::max(1.8, 1.4 * 24.0 / s);
  p.setPen(strokePen(colour, w));
  p.setBrush(Qt::NoBrush);
  auto line = [&](double x1, double y1, double x2, double y2) {
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  };
  auto poly = [&](std::initializer_list<QPointF> pts) { p.drawPolyline(QList<QPointF>(pts)); };
  switch (glyph) {
    case PanelGlyph::Close:
      line(-6, -6, 6, 6);
      line(6, -6, -6, 6);
      break;
    case PanelGlyph::Chevron:
      poly({{-3, -7}, {4, 0}, {-3, 7}});
      break;
    case PanelGlyph::Pen:
      poly({{-8, 8}, {-7, 3}, {5, -9}, {9, -5}, {-3, 7}, {-8, 8}});
      line(3, -7, 7, -3);
      break;
    case PanelGlyph::Window:
      p.drawRoundedRect(QRectF(-9, -7, 18, 14), 2.5, 2.5);
      line(-9, -3, 9, -3);
      break;
    case PanelGlyph::Knob:
      p.drawEllipse(QPointF(0, 0), 8, 8);
      line(0, 0, 4, -4);
      break;
    case PanelGlyph::Tray:
      poly({{-9, 1}, {-6, -7}, {6, -7}, {9, 1}});
      p.drawRoundedRect(QRectF(-9, 1, 18, 7), 2, 2);
      line(-3, 1, -2, 4);
      line(3, 1, 2, 4);
      break;
    case PanelGlyph::Star:
    case PanelGlyph::Sparkle: {
      QPainterPath path;
      path.moveTo(0, -9);
      path.quadTo(1, -1, 9, 0);
      path.quadTo(1, 1, 0, 9);
      path.quadTo(-1, 1, -9, 0);
      path.quadTo(-1, -1, 0, -9);
      p.setBrush(colour);
      p.drawPath(path);
      break;
    }
    case PanelGlyph::Info:
    case PanelGlyph::Error:
      p.drawEllipse(QPointF(0, 0), 9, 9);
      if (glyph == PanelGlyph::Info) {
        line(0, -1, 0, 5);
        p.drawPoint(QPointF(0, -4.5));
      } else {
        line(0, -5, 0, 1);
        p.drawPoint(QPointF(0, 4.5));
      }
      break;
    case PanelGlyph::Clipboard:
      p.drawRoundedRect(QRectF(-7, -7, 14, 16), 2, 2);
      p.drawRoundedRect(QRectF(-3.5, -9, 7, 4), 1.5, 1.5);
      line(-3.5, 0, 3.5, 0);
      line(-3.5, 4, 2, 4);
      break;
    case PanelGlyph::Frame:
    case PanelGlyph::Crop:
      poly({{-9, -4}, {-9, -9}, {-4, -9}});
      poly({{4, -9}, {9, -9}, {9, -4}});
      poly({{9, 4}, {9, 9}, {4, 9}});
      poly({{-4, 9}, {-9, 9}, {-9, 4}});
      break;
    case PanelGlyph::Refresh:
    case PanelGlyph::Update: {
      QPainterPath arc;
      arc.arcMoveTo(QRectF(-8, -8, 16, 16), 60);
      arc.arcTo(QRectF(-8, -8, 16, 16), 60, 280);
      p.drawPath(arc);
      poly({{4, -9.5}, {4, -6.9}, {6.8, -6.9}});
      break;
    }
    case PanelGlyph::Hourglass:
      poly({{-6, -9}, {6, -9}, {-6, 9}, {6, 9}, {-6, -9}});
      break;
    case PanelGlyph::Lock:
      p.drawRoundedRect(QRectF(-7, -2, 14, 11), 2, 2);
      p.drawArc(QRectF(-4.5, -9, 9, 12), 0, 180 * 16);
      break;
    case PanelGlyph::Drag:
      p.setBrush(colour);
      p.setPen(Qt::NoPen);
      for (int y : {-6, 0, 6})
        for (int x : {-3, 3}) p.drawEllipse(QPointF(x, y), 1.6, 1.6);
      break;
    case PanelGlyph::Adjust:
      line(-8, -5, 8, -5);
      line(-8, 5, 8, 5);
      p.setBrush(colour);
      p.drawEllipse(QPointF(-3, -5), 2.2, 2.2);
      p.drawEllipse(QPointF(3, 5), 2.2, 2.2);
      break;
    case PanelGlyph::Check:
      poly({{-7, 0}, {-2, 5}, {7, -5}});
      break;
    case PanelGlyph::CheckCircle:
      p.drawEllipse(QPointF(0, 0), 9, 9);
      poly({{-4.5, 0}, {-1, 3.5}, {4.5, -3}});
      break;
    case PanelGlyph::ThumbDown:
      p.drawRect(QRectF(-9, -8, 4, 10));
      poly({{-5, -8}, {6, -8}, {8, 0}, {2, 1}, {3, 8}, {0, 8}, {-5, 2}});
      break;
    case PanelGlyph::Bin:
      line(-8, -6, 8, -6);
      line(-3, -9, 3, -9);
      poly({{-6, -6}, {-5, 9}, {5, 9}, {6, -6}});
      break;
    case PanelGlyph::Image:
    case PanelGlyph::ImageMissing:
      p.drawRoundedRect(QRectF(-9, -8, 18, 16), 2, 2);
      poly({{-9, 5}, {-3, -1}, {2, 4}, {5, 1}, {9, 5}});
      if (glyph == PanelGlyph::ImageMissing) line(-9, -8, 9, 8);
      break;
    case PanelGlyph::Camera:
      p.drawRoundedRect(QRectF(-9, -5, 18, 13), 2, 2);
      poly({{-4, -5}, {-2, -8}, {2, -8}, {4, -5}});
      p.drawEllipse(QPointF(0, 1.5), 3.5, 3.5);
      break;
    case PanelGlyph::Power:
      p.drawArc(QRectF(-8, -7, 16, 16), 120 * 16, 300 * 16);
      line(0, -9, 0, -1);
      break;
    case PanelGlyph::Desktop:
      p.drawRoundedRect(QRectF(-9, -8, 18, 12), 2, 2);
      line(0, 4, 0, 8);
      line(-4, 8, 4, 8);
      break;
    case PanelGlyph::Title:
    case PanelGlyph::Text:
      line(-7, -7, 7, -7);
      line(0, -7, 0, 8);
      break;
    case PanelGlyph::Timer:
      p.drawEllipse(QPointF(0, 1), 8, 8);
      line(0, 1, 0, -3);
      line(-2, -9, 2, -9);
      break;
    case PanelGlyph::Merge:
      poly({{-7, -8}, {-7, -2}, {0, 4}, {0, 9}});
      poly({{7, -8}, {7, -2}, {0, 4}});
      break;
    case PanelGlyph::Focus:
      p.drawEllipse(QPointF(0, 0), 3, 3);
      poly({{-9, -4}, {-9, -9}, {-4, -9}});
      poly({{4, 9}, {9, 9}, {9, 4}});
      break;
    case PanelGlyph::EyeOff:
      p.drawEllipse(QRectF(-9, -5, 18, 10));
      line(-8, 8, 8, -8);
      break;
    case PanelGlyph::Explore:
      p.drawEllipse(QPointF(0, 0), 9, 9);
      poly({{-3, 3}, {-1, -1}, {3, -3}, {1, 1}, {-3, 3}});
      break;
    case PanelGlyph::Search:
      p.drawEllipse(QPointF(-2, -2), 6, 6);
      line(2.5, 2.5, 8, 8);
      break;
    case PanelGlyph::Full:
      p.drawRoundedRect(QRectF(-9, -7, 18, 14), 2, 2);
      poly({{-5, -1}, {-5, -3}, {-3, -3}});
      poly({{5, 1}, {5, 3}, {3, 3}});
      break;
    case PanelGlyph::SelectWindow:
      p.setPen(QPen(colour, w, Qt::DashLine, Qt::RoundCap));
      p.drawRoundedRect(QRectF(-9, -7, 18, 14), 2, 2);
      break;
  }
  p.restore();
}

GlyphMark::GlyphMark(PanelGlyph glyph, double size, QColor colour, QWidget* parent)
    : QWidget(parent), glyph_(glyph), colour_(colour) {
  setFixedSize(qRound(size), qRound(size));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphMark::set(PanelGlyph glyph, QColor colour, double turns) {
  glyph_ = glyph;
  colour_ = colour;
  turns_ = turns;
  update();
}

void GlyphMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPanelGlyph(p, glyph_, rect(), colour_, turns_);
}

GlyphButton::GlyphButton(PanelGlyph glyph, double size, QColor colour, const QString& tip, QWidget* parent)
    : QAbstractButton(parent), tipTimer_(new QTimer(this)), glyph_(glyph), colour_(colour), size_(size) {
  setToolTip(tip);
  tipTimer_->setSingleShot(true);
  tipTimer_->setInterval(kTooltipDelayMs);
  connect(tipTimer_, &QTimer::timeout, this, [this] {
    if (underMouse() && !toolTip().isEmpty()) design::showTip(QCursor::pos(), toolTip(), this);
  });
  setCursor(Qt::PointingHandCursor);
  design::fixToHint(this);
  setFocusPolicy(Qt::NoFocus);
}

void GlyphButton::setGlyph(PanelGlyph glyph, QColor colour, double turns) {
  glyph_ = glyph;
  colour_ = colour;
  turns_ = turns;
  update();
}

QSize GlyphButton::sizeHint() const { return QSize(qRound(size_ + 12), qRound(size_ + 12)); }

bool GlyphButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ToolTip:
      return true;  // the style's own wait is longer; ours shows the tip
    case QEvent::Enter:
      if (!toolTip().isEmpty()) tipTimer_->start();
      break;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
      tipTimer_->stop();
      if (e->type() != QEvent::Hide) design::hideTip();
      break;
    default:
      break;
  }
  return QAbstractButton::event(e);
}

void GlyphButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse() && isEnabled()) {
    QColor hover = colour_;
    hover.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(hover);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
  QColor c = colour_;
  if (!isEnabled()) c.setAlphaF(c.alphaF() * 0.45f);
  const QRectF box((width() - size_) / 2, (height() - size_) / 2, size_, size_);
  paintPanelGlyph(p, glyph_, box, c, turns_);
}

// ---- PanelChip ----

PanelChip::PanelChip(const QString& text, Look look, QWidget* parent) : QAbstractButton(parent), look_(look) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void PanelChip::setLook(Look look) {
  look_ = look;
  updateGeometry();
  update();
}

void PanelChip::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  const double target = selected ? 1.0 : 0.0;
  // A chip not on screen yet (the dialog being built) takes its look at once.
  if (look_.changeMs <= 0 || !isVisible()) {
    if (change_) change_->stop();
    showSelectedness(target);
    return;
  }
  if (!change_) {
    change_ = new QVariantAnimation(this);
    change_->setEasingCurve(QEasingCurve::OutCubic);
    connect(change_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { showSelectedness(v.toDouble()); });
  }
  change_->stop();
  change_->setStartValue(shown_);
  change_->setEndValue(target);
  change_->setDuration(
      std::max(1, static_cast<int>(std::lround(std::abs(target - shown_) * look_.changeMs))));
  change_->start();
}

void PanelChip::showSelectedness(double value) {
  if (value == shown_) return;
  shown_ = value;
  update();
  emit selectednessChanged(value);
}

void PanelChip::setGlyph(std::optional<PanelGlyph> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}

QSize PanelChip::sizeHint() const {
  QFont f = font();
  f.setPixelSize(qRound(look_.fontPx));
  f.setBold(true);
  const int textW = QFontMetrics(f).horizontalAdvance(text());
  const int glyphW = glyph_ ? qRound(look_.fontPx) + 4 : 0;
  return QSize(textW + glyphW + 24, qRound(look_.height));
}

void PanelChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.45);
  // Every part of the look moves from the plain one to the selected one with `shown_`.
  const double t = shown_;
  const double bw = 1.0 + (look_.selectedBorderWidth - 1.0) * t;
  const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
  const double radius = std::min(look_.radius, r.height() / 2);
  p.setPen(QPen(design::mixColor(look_.border, look_.selectedBorder, t), bw));
  QColor fill = look_.selectedFill;
  fill.setAlphaF(fill.alphaF() * static_cast<float>(t));
  if (underMouse() && !selected_ && isEnabled())
    fill.setAlphaF(std::max(fill.alphaF(), look_.selectedFill.alphaF() * 0.5f));
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
  QFont f = font();
  f.setPixelSize(qRound(look_.fontPx));
  f.setBold(t >= 0.5 && look_.boldWhenSelected);
  p.setFont(f);
  // The label reads on the chip as drawn: its tint over the panel it lies on, the dark panel when
  // the plain label is a light ink. Looks whose selected label is the raw theme colour read at 1.7:1
  // on the gold tint (the display settings' chips at 2.8:1 in light).
  const bool onDark =
      design::contrastRatio(look_.text, Qt::white) < design::contrastRatio(look_.text, Qt::black);
  const QColor ground = PanelLook::of(onDark, look_.selectedBorder).fill;
  const QColor tc =
      design::readableOn(design::mixColor(look_.text, look_.selectedText, t), design::over(fill, ground));
  const int textW = QFontMetrics(f).horizontalAdvance(text());
  const double glyphW = glyph_ ? look_.fontPx + 4 : 0;
  double x = (width() - textW - glyphW) / 2;
  if (glyph_) {
    paintPanelGlyph(p, *glyph_, QRectF(x, (height() - look_.fontPx) / 2, look_.fontPx, look_.fontPx), tc);
    x += glyphW;
  }
  p.setPen(tc);
  p.drawText(QRectF(x, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- DragBar ----

DragBar::DragBar(std::function<void()> onDragStart, std::function<void()> onDragEnd, QWidget* parent)
    : QWidget(parent), start_(std::move(onDragStart)), end_(std::move(onDragEnd)) {
  setCursor(Qt::SizeAllCursor);
}

void DragBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && start_) start_();
  event->accept();
}

void DragBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && end_) end_();
  event->accept();
}

// ---- PanelButton ----

PanelButton::PanelButton(const QString& text, Kind kind, QColor colour, QWidget* parent)
    : QPushButton(text, parent), kind_(kind), colour_(colour) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

QColor PanelButton::textOnPanel(const QColor& colour, bool dark) {
  return design::readableOn(colour, PanelLook::of(dark, colour).fill);
}

void PanelButton::setColour(QColor colour) {
  colour_ = colour;
  update();
}

void PanelButton::setFontPx(double px) {
  fontPx_ = px;
  updateGeometry();
  update();
}

void PanelButton::setGlyph(std::optional<PanelGlyph> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}

void PanelButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  if (busy) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
      spin_ = (spin_ + 30) % 360;
      update();
    });
    timer->start(60);
    spinTimer_ = timer;
  } else if (spinTimer_) {
    spinTimer_->deleteLater();
  }
  update();
}

QSize PanelButton::sizeHint() const {
  QFont f = font();
  f.setPixelSize(qRound(fontPx_));
  f.setBold(kind_ != Kind::Text);
  const int glyphW = glyph_ ? qRound(fontPx_) + 4 : 0;
  const int pad = kind_ == Kind::Text ? 8 : 16;
  return QSize(QFontMetrics(f).horizontalAdvance(text()) + glyphW + 2 * pad, kind_ == Kind::Text ? 26 : 34);
}

void PanelButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = isEnabled();
  QColor c = colour_;
  if (!on) c.setAlphaF(c.alphaF() * 0.5f);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = std::min(10.0, r.height() / 2);
  QColor textColour = c;
  switch (kind_) {
    case Kind::Filled: {
      QColor fill = c;
      if (isDown()) fill = fill.darker(112);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(r, radius, radius);
      // White, or brought toward black as far as a light colour needs to read on it.
      textColour = design::readableOn(Qt::white, fill);
      if (!on) textColour.setAlphaF(0.5f);
      break;
    }
    case Kind::Outlined:
      p.setPen(QPen(c, 1.2));
      p.setBrush(underMouse() && on ? QColor(c.red(), c.green(), c.blue(), 20) : QColor(Qt::transparent));
      p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
      break;
    case Kind::Text:
      if (underMouse() && on) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 22));
        p.drawRoundedRect(r, 6, 6);
      }
      break;
  }
  if (kind_ != Kind::Filled && on) {
    // The colour as text on the panel's ground, moved toward the ink as far as it must to read
    // there. The ground is the panel's fill in the appearance the tree is drawn in: the window
    // colour of the widget's palette is the application's, not the panel's (the theme colour
    // stayed raw on the dark panel, 2.3:1 with 靛蓝).
    textColour = textOnPanel(c, design::DQ::read(this).dark);
  }
  if (busy_) {
    const double d = 14;
    p.setPen(strokePen(textColour, 2));
    p.drawArc(QRectF(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d), -spin_ * 16, 270 * 16);
    return;
  }
  QFont f = font();
  f.setPixelSize(qRound(fontPx_));
  f.setBold(kind_ != Kind::Text);
  p.setFont(f);
  const int textW = QFontMetrics(f).horizontalAdvance(text());
  const double glyphW = glyph_ ? fontPx_ + 4 : 0;
  double x = (width() - textW - glyphW) / 2;
  if (glyph_) {
    paintPanelGlyph(p, *glyph_, QRectF(x, (height() - fontPx_) / 2, fontPx_, fontPx_), textColour);
    x += glyphW;
  }
  p.setPen(textColour);
  p.drawText(QRectF(x, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- Spinner ----

Spinner::Spinner(double size, QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setFixedSize(qRound(size), qRound(size));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::showEvent(QShowEvent*) {
  if (!timer_) timer_ = startTimer(60);
}

void Spinner::hideEvent(QHideEvent*) {
  if (timer_) killTimer(timer_);
  timer_ = 0;
}

void Spinner::timerEvent(QTimerEvent*) {
  angle_ = (angle_ + 30) % 360;
  update();
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(strokePen(colour_, 2));
  p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}

// ---- PanelCard ----

PanelCard::PanelCard(QWidget* parent) : QWidget(parent) {}

void PanelCard::setLook(const PanelLook& look) {
  look_ = look;
  update();
}

void PanelCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour key all round: the host shows the desktop there.
  p.fillRect(rect(), QColor(1, 2, 3));
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kMargin + 0.5, kMargin + 0.5, -kMargin - 0.5, -kMargin - 0.5);
  p.setPen(QPen(look_.border, 1));
  p.setBrush(look_.fill);
  p.drawRoundedRect(card, kRadius, kRadius);
}

// ---- Labels and fields ----

FillBox::FillBox(QColor colour, QSize size, QWidget* parent) : QWidget(parent), colour_(colour) {
  if (size.width() > 0) setFixedWidth(size.width());
  if (size.height() > 0) setFixedHeight(size.height());
}

void FillBox::setColour(QColor colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void FillBox::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), colour_); }

QLabel* panelLabel(const QString& text, QColor colour, double px, bool bold, int maxLines, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(maxLines != 1);
  restyleLabel(label, colour, px, bold);
  auto limit = [label, maxLines] {
    if (maxLines > 0) label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * maxLines + 2);
  };
  limit();
  // The size follows the text scale on screen, and so does the line limit.
  design::onTextLook(label, [label, limit] {
    QFont f = label->font();
    f.setPixelSize(qRound(labelPx(label) * design::ui::fontScale()));
    label->setFont(f);
    limit();
  });
  return label;
}

double labelPx(const QLabel* label) {
  const QVariant px = label->property("halvoTextPx");
  return px.isValid() ? px.toDouble() : label->font().pixelSize() / design::ui::fontScale();
}

void restyleLabel(QLabel* label, QColor colour, double px, bool bold) {
  QFont f = label->font();
  label->setProperty("halvoTextPx", px);
  f.setPixelSize(qRound(px * design::ui::fontScale()));
  f.setBold(bold);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

QScrollArea* clearScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clearScrollBackground(scroll);
  return scroll;
}

void clearPanelLayout(QLayout* layout) {
  while (QLayoutItem* it = layout->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* inner = it->layout()) {
      clearPanelLayout(inner);
    }
    delete it;
  }
}

QWidget* strongGlass(QWidget* body) {
  design::GlassPanelOptions options;
  options.radius = 24;
  options.blur = 32;
  options.strong = true;
  return new design::GlassPanel(body, options);
}

void styleField(QWidget* field, const PanelLook& look, double radius, double fontPx, const QString& extra) {
  const QColor a = look.accent;
  auto rgba = [](QColor c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
  };
  field->setStyleSheet(
      QStringLiteral(
          "QLineEdit, QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: %3px;"
          " padding: 6px 8px; font-size: %4px; selection-background-color: %5; }"
          "QLineEdit:focus, QPlainTextEdit:focus { border: 1.4px solid %6; }")
          .arg(rgba(a, look.dark ? 0.08 : 0.04), rgba(a, 0.14))
          .arg(radius)
          .arg(qRound(fontPx * design::ui::fontScale()))
          .arg(rgba(a, 0.35), rgba(a, 1.0)) +
      extra);
  // After the style sheet: applying one puts back the palette the field had when it was first
  // styled (a look changed since would be lost).
  QPalette p = field->palette();
  p.setColor(QPalette::Text, look.text);
  p.setColor(QPalette::PlaceholderText, look.muted);
  field->setPalette(p);
}

QString clipboardHint(bool silentSettle, bool brief) {
  if (silentSettle)
    return brief
               ? QString::fromUtf8("复制的文字会自动上传，并进当天手记")
               : QString::fromUtf8("复制的文字会自动上传，并进当天手记。想先看一眼再存，就关掉「静默沉淀」");
  return brief ? QString::fromUtf8("复制内容进入待确认列表")
               : QString::fromUtf8(
                     "复制内容后悬浮球亮红点，点一下即可存成手记。内容只在本地处理，不上传，除非你主动点「存"
                     "下」");
}

QString agoText(const QDateTime& from, const QDateTime& now) {
  const qint64 secs = std::max<qint64>(0, from.secsTo(now));
  if (secs < 60) return QString::fromUtf8("刚刚");
  const qint64 minutes = secs / 60;
  if (minutes < 60) return QString::number(minutes) + QString::fromUtf8(" 分钟前");
  const qint64 hours = minutes / 60;
  if (hours > 23) return QString::number(hours / 24) + QString::fromUtf8(" 天前");
  return QString::number(hours) + QString::fromUtf8(" 小时前");
}

}  // namespace halvo::desktop
