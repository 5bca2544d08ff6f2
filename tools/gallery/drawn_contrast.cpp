#include "drawn_contrast.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "design/glass_dialog.h"
#include "design/palette.h"
#include "text_probe.h"
#include "widgets/bottom_sheet.h"

namespace halvo::gallery {

namespace {

// Large text by the guidelines' measure (18 pt, or 14 pt bold), in pixels.
bool isLarge(const QFont& font) {
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
  return pixels >= 24 || (pixels >= 18.66 && font.weight() >= QFont::Bold);
}

// A text of no letter or digit: an icon or emoji drawn as a character.
bool isPictograph(const QString& text) {
  return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

int distance(QRgb a, QRgb b) {
  return std::max(
      {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QRgb overRgb(const QColor& top, QRgb ground) { return design::over(top, QColor::fromRgb(ground)).rgb(); }

// The one-line box of `text` in `area` with `alignment`, in `font` (Qt's labels and buttons).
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

// A modal layer (a glass dialog, a bottom sheet) over `w`: shown, stacked above it and not
// holding it.
bool behindModal(const QWidget* w, const QWidget* window) {
  const auto above = [](const QWidget* layer, const QWidget* under) {
    // The two branches below their nearest common ancestor: the later child is painted over.
    for (const QWidget* a = under; a; a = a->parentWidget()) {
      const QWidget* parent = a->parentWidget();
      if (!parent || !parent->isAncestorOf(layer)) continue;
      const QWidget* branch = layer;
      while (branch->parentWidget() != parent) branch = branch->parentWidget();
      const QObjectList& kids = parent->children();
      return kids.indexOf(const_cast<QWidget*>(branch)) > kids.indexOf(const_cast<QWidget*>(a));
    }
    return false;
  };
  QList<QWidget*> layers;
  for (auto* d : window->findChildren<design::GlassDialog*>()) layers << d;
  for (auto* s : window->findChildren<BottomSheet*>()) layers << s;
  return std::any_of(layers.begin(), layers.end(), [&](const QWidget* layer) {
    return layer->isVisibleTo(window) && layer != w && !layer->isAncestorOf(w) && above(layer, w);
  });
}

// Qt's own text views (drawn inside Qt, out of the probe's sight) and their text colour roles.
struct QtText {
  QWidget* widget;
  QString text;
  QRect box;  // in the window
  QFont font;
  QColor pen;
};

// Views whose text is part of a picture, with the reason (the guidelines hold text that is part of
// a picture with other significant content, or of a logotype, to no bound).
QString pictureText(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    const QByteArray name = w->metaObject()->className();
    if (name == "halvo::design::LetterSeal" || name == "halvo::design::WaxSeal" ||
        name == "halvo::design::WaxDisk")
      return QStringLiteral("letter embossed on a wax seal");
  }
  return {};
}

}  // namespace

TextReading readBox(const QImage& drawn, const QImage& behind, const QRect& box, const QColor& pen) {
  TextReading r;
  r.box = box.intersected(drawn.rect());
  struct Pixel {
    QRgb ink, ground;
    int delta;
  };
  QList<Pixel> glyph;
  int most = 0;
  for (int y = r.box.top(); y <= r.box.bottom(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(behind.constScanLine(y));
    for (int x = r.box.left(); x <= r.box.right(); ++x) {
      const int d = distance(a[x], b[x]);
      if (d < 2) continue;
      glyph.append({a[x], b[x], d});
      most = std::max(most, d);
    }
  }
  if (glyph.isEmpty()) return r;  // nothing of it shows
  // The pen is what was drawn where some pixels show it laid whole over what lies behind them
  // (within a quarter of the way from the ground: a thin stroke of a small glyph may cover no
  // pixel fully). Its colour is then read over the ground of every pixel of the text, and the
  // worst tenth counts: the ground may change along a text (glass, a gradient, a picture), and
  // the text must read on all of it.
  QList<std::pair<double, Pixel>> ratios;
  if (pen.isValid() && pen.alpha() > 0) {
    r.inPen = std::any_of(glyph.begin(), glyph.end(), [&pen](const Pixel& p) {
      const QRgb expected = overRgb(pen, p.ground);
      return distance(p.ink, expected) <= std::max(12, distance(expected, p.ground) / 4);
    });
  }
  if (r.inPen) {
    for (const Pixel& p : glyph) {
      const QRgb ink = overRgb(pen, p.ground);
      ratios.append(
          {design::contrastRatio(QColor::fromRgb(ink), QColor::fromRgb(p.ground)), {ink, p.ground, 0}});
    }
  } else {
    // Not in its pen's colour (a gradient, a layer over it): the pixels that moved most, as drawn.
    for (const Pixel& p : glyph)
      if (p.delta * 5 >= most * 4)
        ratios.append({design::contrastRatio(QColor::fromRgb(p.ink), QColor::fromRgb(p.ground)), p});
  }
  std::sort(ratios.begin(), ratios.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto& [ratio, pixel] = ratios[ratios.size() / 10];
  r.ratio = ratio;
  r.ink = QColor::fromRgb(pixel.ink);
  r.ground = QColor::fromRgb(pixel.ground);
  return r;
}

QList<TextReading> readTexts(QWidget* window, int* elsewhere, QImage* picture) {
  QList<DrawnText> drawn;
  const QImage withText = TextProbe::render(window, true, &drawn, elsewhere);
  QSet<const QWidget*> drawers;
  for (const DrawnText& t : drawn) drawers << t.widget.data();

  // Qt's labels and buttons whose text the probe did not see drawn.
  QList<QtText> qtTexts;
  const auto shown = [window](const QWidget* w) { return w->isVisibleTo(window); };
  const auto at = [window](const QWidget* w, const QRect& inner) {
    return QRect(w->mapTo(window, inner.topLeft()), inner.size());
  };
  // Only Qt's own classes: a view of ours derived from them paints its text itself, and the probe
  // sees it (or it lies in a picture).
  const auto qtOwn = [](const QWidget* w) { return w->metaObject()->className()[0] == 'Q'; };
  for (auto* l : window->findChildren<QLabel*>()) {
    if (!qtOwn(l) || !shown(l) || drawers.contains(l) || l->text().isEmpty() ||
        l->textFormat() == Qt::RichText)
      continue;
    const QRect area = l->contentsRect();
    qtTexts.append({l, l->text(),
                    at(l, l->wordWrap() ? area : lineBox(l->font(), l->text(), area, l->alignment())),
                    l->font(), l->palette().color(l->foregroundRole())});
  }
  for (auto* b : window->findChildren<QAbstractButton*>()) {
    if (!qtOwn(b) || !shown(b) || drawers.contains(b) || b->text().isEmpty()) continue;
    qtTexts.append({b, b->text(), at(b, lineBox(b->font(), b->text(), b->rect(), Qt::AlignCenter)), b->font(),
                    b->palette().color(QPalette::ButtonText)});
  }
  // Their texts taken out for the picture without the texts (the size and layout they have stay:
  // no event is handled in between), and put back.
  const auto setText = [](QWidget* w, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  };
  for (const QtText& t : qtTexts) setText(t.widget, QString());
  const QImage behind = TextProbe::render(window, false);
  for (const QtText& t : qtTexts) setText(t.widget, t.text);

  QList<TextReading> readings;
  QSet<QString> seen;  // a text painted twice in the same place (a repaint within the render)
  const auto add = [&](const QString& text, const QRect& box, const QFont& font, const QColor& pen,
                       const QWidget* widget) {
    if (text.trimmed().isEmpty() || box.width() < 1 || box.height() < 1) return;
    const QString key = QStringLiteral("%1|%2,%3,%4,%5")
                            .arg(text)
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height());
    if (seen.contains(key)) return;
    seen << key;
    TextReading r = readBox(withText, behind, box.adjusted(-1, -1, 1, 1), pen);
    if (r.ratio == 0) return;  // nothing of it shows
    r.text = text;
    r.view = widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("?");
    const bool pictograph = isPictograph(text);
    r.needed = pictograph || isLarge(font) ? 3.0 : 4.5;
    if (const QString picture = pictureText(widget); !picture.isEmpty())
      r.exempt = picture;
    else if (widget && !widget->isEnabled())
      r.exempt = QStringLiteral("disabled control");
    else if (widget && behindModal(widget, window))
      r.exempt = QStringLiteral("behind a modal layer");
    else if (pictograph && pen.isValid() && !r.inPen)
      r.exempt = QStringLiteral("pictograph in its own colours");
    readings << r;
  };
  for (const DrawnText& t : drawn) add(t.text, t.box.toAlignedRect(), t.font, t.pen, t.widget.data());
  for (const QtText& t : qtTexts) add(t.text, t.box, t.font, t.pen, t.widget);
  if (picture) *picture = withText;
  return readings;
}

}  // namespace halvo::gallery
