#include "drawn_contrast.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QWidget>

#include "design/palette.h"
#include "design/paper_text.h"
#include "desktop/widgets/letters_home/home_views.h"

namespace halvo::gallery {

namespace {

// Large text by the guidelines' measure (18 pt, or 14 pt bold), in pixels.
bool isLarge(const QFont& font, double pixels) {
  return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::DemiBold);
}

double pixelsOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return font.pointSizeF() * 96.0 / 72.0;
}

// Shown on the picture as drawn: visible, enabled and not faded by an effect of its own or of a
// view around it.
bool shownWhole(const QWidget* w, const QWidget* window) {
  if (!w->isVisibleTo(window) || !w->isEnabled()) return false;
  for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
    if (const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(p->graphicsEffect());
        fade && fade->isEnabled() && fade->opacity() < 0.99)
      return false;
  }
  return true;
}

// `inner` (in `w`) in the window's coordinates.
QRect inWindow(const QWidget* w, const QWidget* window, const QRect& inner) {
  return QRect(w->mapTo(window, inner.topLeft()), inner.size());
}

// The box one line of `text` takes in `area` with `alignment`, in `font`.
QRect lineBox(const QFont& font, const QString& text, const QRect& area, Qt::Alignment alignment) {
  const QFontMetrics fm(font);
  const QSize size(std::min(area.width(), fm.horizontalAdvance(text)), std::min(area.height(), fm.height()));
  int x = area.left();
  if (alignment & Qt::AlignHCenter) x = area.left() + (area.width() - size.width()) / 2;
  if (alignment & Qt::AlignRight) x = area.right() + 1 - size.width();
  int y = area.top() + (area.height() - size.height()) / 2;
  if (alignment & Qt::AlignTop) y = area.top();
  if (alignment & Qt::AlignBottom) y = area.bottom() + 1 - size.height();
  return QRect(QPoint(x, y), size);
}

}  // namespace

TextReading readBox(const QImage& picture, const QRect& box) {
  TextReading r;
  r.box = box.intersected(picture.rect());
  if (r.box.isEmpty()) return r;
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  // The ground: the commonest colour (to 5 bits a channel), as the mean of its pixels.
  QHash<quint32, int> counts;
  for (int y = r.box.top(); y <= r.box.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.box.left(); x <= r.box.right(); ++x) ++counts[line[x] & 0xF8F8F8];
  }
  quint32 common = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      common = it.key();
    }
  }
  qint64 red = 0, green = 0, blue = 0, n = 0;
  for (int y = r.box.top(); y <= r.box.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.box.left(); x <= r.box.right(); ++x) {
      if ((line[x] & 0xF8F8F8) != common) continue;
      red += qRed(line[x]);
      green += qGreen(line[x]);
      blue += qBlue(line[x]);
      ++n;
    }
  }
  r.ground = QColor(int(red / n), int(green / n), int(blue / n));
  // The text: the pixel that stands out most from the ground.
  r.ink = r.ground;
  r.ratio = 1;
  for (int y = r.box.top(); y <= r.box.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.box.left(); x <= r.box.right(); ++x) {
      const QColor c = QColor::fromRgb(line[x]);
      const double ratio = design::contrastRatio(c, r.ground);
      if (ratio > r.ratio) {
        r.ratio = ratio;
        r.ink = c;
      }
    }
  }
  return r;
}

QList<TextReading> readTexts(QWidget* window, const QImage& picture) {
  QList<TextReading> readings;
  const auto add = [&](const QString& text, const QRect& box, const QFont& font) {
    if (text.trimmed().isEmpty() || box.width() < 2 || box.height() < 2) return;
    TextReading r = readBox(picture, box);
    r.text = text;
    r.needed = isLarge(font, pixelsOf(font)) ? 3.0 : 4.5;
    readings << r;
  };
  for (auto* t : window->findChildren<design::PaperText*>()) {
    if (!shownWhole(t, window)) continue;
    add(t->text(), inWindow(t, window, t->rect()), t->style().font());
  }
  for (auto* b : window->findChildren<desktop::HomeButton*>()) {
    if (!shownWhole(b, window) || b->label().isEmpty()) continue;
    add(b->label(), inWindow(b, window, b->labelRect()), b->labelStyle().font());
  }
  for (auto* l : window->findChildren<QLabel*>()) {
    if (!shownWhole(l, window) || l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
    const QRect area = l->contentsRect();
    const QRect box = l->wordWrap() ? area : lineBox(l->font(), l->text(), area, l->alignment());
    add(l->text(), inWindow(l, window, box), l->font());
  }
  for (auto* b : window->findChildren<QAbstractButton*>()) {
    if (!shownWhole(b, window) || b->text().isEmpty()) continue;
    const QRect box = lineBox(b->font(), b->text(), b->rect(), Qt::AlignCenter);
    add(b->text(), inWindow(b, window, box), b->font());
  }
  return readings;
}

}  // namespace halvo::gallery
