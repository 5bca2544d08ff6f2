#include "design/glass_tip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

#include "design/app_theme.h"
#include "design/box_shadow.h"
#include "design/ui_scale.h"

namespace halvo::design {

namespace {

constexpr int kPadH = 10;
constexpr int kPadV = 6;
constexpr double kTextPx = 12;
constexpr int kMaxTextWidth = 360;
constexpr int kCursorGap = 18;  // below the pointer's hot spot, clear of the arrow
constexpr int kAnchorGap = 8;   // between a tip and the thing it stands beside
constexpr int kShownMs = 10000;

class TipWaitStyle : public QProxyStyle {
public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return tooltipWaitOf(widget);
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

class GlassTip : public QWidget {
public:
  GlassTip(QWidget* window, QWidget* owner, const QString& text)
      : QWidget(window), owner_(owner), text_(text) {
    setObjectName(QStringLiteral("glassTip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    theme_ = ThemeScope::of(owner);
    margin_ = static_cast<int>(shadowExtent(theme_.tooltipShadow));
    setProperty("boxMargin", margin_);  // the shadow's room around the drawn box
    const QSize box = boxSize();
    resize(box + QSize(2 * margin_, 2 * margin_));
    life_.setSingleShot(true);
    connect(&life_, &QTimer::timeout, this, &QWidget::close);
    life_.start(kShownMs);
    // The tip speaks for its widget: it goes at once when the widget does (a page replaced, a
    // mode switch deleting the shell), not when its time is up.
    if (owner) connect(owner, &QObject::destroyed, this, [this] { goAway(); });
  }
  // Hidden at once, deleted later (this may run inside one of its own handlers).
  void goAway();
  QWidget* owner() const { return owner_; }
  QString text() const { return text_; }
  int margin() const { return margin_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(margin_, margin_, -margin_, -margin_);
    paintBoxShadows(p, box, AppTheme::kTooltipRadius, theme_.tooltipShadow);
    p.setPen(QPen(theme_.tooltipBorder, 1));
    p.setBrush(theme_.tooltipBackground);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), AppTheme::kTooltipRadius - 0.5,
                      AppTheme::kTooltipRadius - 0.5);
    p.setFont(font());
    p.setPen(theme_.tooltipText);
    p.drawText(box.adjusted(kPadH, kPadV, -kPadH, -kPadV),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text_);
  }

private:
  QSize boxSize() {
    QFont f = owner_ ? owner_->font() : QFont();
    f.setPixelSize(static_cast<int>(std::lround(kTextPx * ui::fontScale())));
    f.setBold(false);
    setFont(f);
    const QRect text = QFontMetrics(f).boundingRect(QRect(0, 0, kMaxTextWidth, 10000),
                                                    Qt::AlignLeft | Qt::TextWordWrap, text_);
    return QSize(text.width() + 2 * kPadH + 1, text.height() + 2 * kPadV);
  }

  QPointer<QWidget> owner_;
  QString text_;
  AppTheme theme_;
  int margin_ = 0;
  QTimer life_;
};

QPointer<GlassTip> g_tip;

void GlassTip::goAway() {
  if (g_tip == this) g_tip = nullptr;
  hide();
  deleteLater();
}

// Shows the tip when the toolkit asks a widget for its tooltip, and takes it away on the
// pointer's leaving, a press, a key or the wheel.
class TipFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ToolTip: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->toolTip().isEmpty()) return false;
        if (g_tip && g_tip->owner() == w && g_tip->isVisible()) return true;  // shown by its own wait
        showTip(static_cast<QHelpEvent*>(e)->globalPos(), w->toolTip(), w);
        return true;
      }
      case QEvent::Leave:
      case QEvent::Hide:
        if (g_tip && watched == g_tip->owner()) hideTip();
        return false;
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        // Its window changed mode (another size, minimised): the tip was placed for the old one.
        if (g_tip && watched == g_tip->parentWidget()) hideTip();
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::Wheel:
        if (g_tip) hideTip();
        return false;
      default:
        return false;
    }
  }
};

}  // namespace

int tooltipWaitOf(const QWidget* widget) {
  if (widget) {
    bool ok = false;
    const int ms = widget->property("tooltipWaitMs").toInt(&ok);
    if (ok && ms > 0) return ms;
  }
  return AppTheme::kTooltipWaitMs;
}

void installTooltips() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  // The base is a fresh copy of the style in use, so the application keeps its look.
  QStyle* base = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(new TipWaitStyle(base));
  qApp->installEventFilter(new TipFilter(qApp));
}

QString tipText(const QString& text) {
  QString t = text;
  // plainToolTip's shape: one paragraph, line breaks as <br />, the characters escaped.
  if (t.startsWith(QLatin1String("<p>")) && t.endsWith(QLatin1String("</p>"))) {
    t = t.mid(3, t.size() - 7);
    t.replace(QLatin1String("<br />"), QLatin1String("\n"));
    t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
  }
  return t;
}

namespace {

// Makes the tip and places its box with `place` (window coordinates); a window too small for
// it (the ball, a narrow panel) gets the toolkit's own tooltip at `fallbackPos` instead.
void presentTip(const QPoint& fallbackPos, const QString& text, QWidget* owner,
                const std::function<QPoint(QSize box, QSize window)>& place) {
  hideTip();
  if (!owner || text.isEmpty()) return;
  QWidget* window = owner->window();
  auto* tip = new GlassTip(window, owner, tipText(text));
  const int m = tip->margin();
  const QSize box = tip->size() - QSize(2 * m, 2 * m);
  if (box.width() > window->width() - 8 || box.height() > window->height() - 8) {
    delete tip;
    QToolTip::showText(fallbackPos, text, owner);
    return;
  }
  // Kept inside the window; the shadow may reach past its edge.
  const QPoint at = place(box, window->size());
  const int x = std::clamp(at.x(), 4, window->width() - box.width() - 4);
  const int y = std::clamp(at.y(), 4, window->height() - box.height() - 4);
  tip->move(x - m, y - m);
  tip->show();
  tip->raise();
  g_tip = tip;
}

}  // namespace

void showTip(const QPoint& globalPos, const QString& text, QWidget* owner) {
  presentTip(globalPos, text, owner, [&](QSize box, QSize window) {
    // Below the pointer, or above it where the window ends.
    const QPoint at = owner->window()->mapFromGlobal(globalPos) + QPoint(0, kCursorGap);
    int y = at.y();
    if (y + box.height() > window.height() - 4) y = at.y() - kCursorGap * 2 - box.height();
    return QPoint(at.x() - box.width() / 2, y);
  });
}

void showTipBeside(const QRect& anchor, const QString& text, QWidget* owner) {
  presentTip(anchor.center(), text, owner, [&](QSize box, QSize window) {
    const QRect a(owner->window()->mapFromGlobal(anchor.topLeft()), anchor.size());
    const int x = a.center().x() - box.width() / 2;
    const int above = a.top() - kAnchorGap - box.height();
    if (above >= 4 || a.bottom() + kAnchorGap + box.height() > window.height() - 4) return QPoint(x, above);
    return QPoint(x, a.bottom() + 1 + kAnchorGap);
  });
}

void hideTip() {
  if (GlassTip* tip = g_tip.data()) {
    g_tip = nullptr;
    tip->hide();
    tip->deleteLater();
  }
  if (QToolTip::isVisible()) QToolTip::hideText();
}

QWidget* shownTip() { return g_tip.data(); }

}  // namespace halvo::design
