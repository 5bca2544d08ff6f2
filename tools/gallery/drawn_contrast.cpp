#include "drawn_contrast.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegion>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

#include "design/backdrop_blur.h"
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

// `layer` painted over `under`: the two branches below their nearest common ancestor, the later
// child is painted over (neither holds the other).
bool above(const QWidget* layer, const QWidget* under) {
  if (layer == under || layer->isAncestorOf(under) || under->isAncestorOf(layer)) return false;
  for (const QWidget* a = under; a; a = a->parentWidget()) {
    const QWidget* parent = a->parentWidget();
    if (!parent || !parent->isAncestorOf(layer)) continue;
    const QWidget* branch = layer;
    while (branch->parentWidget() != parent) branch = branch->parentWidget();
    const QObjectList& kids = parent->children();
    return kids.indexOf(const_cast<QWidget*>(branch)) > kids.indexOf(const_cast<QWidget*>(a));
  }
  return false;
}

// A modal layer (a glass dialog, a bottom sheet) over `w`: shown, stacked above it and not
// holding it.
bool behindModal(const QWidget* w, const QWidget* window) {
  QList<QWidget*> layers;
  for (auto* d : window->findChildren<design::GlassDialog*>()) layers << d;
  for (auto* s : window->findChildren<BottomSheet*>()) layers << s;
  // A page's own modal layer (a barrier that dims the page and closes on a tap) says so.
  for (auto* w : window->findChildren<QWidget*>())
    if (w->property(kModalLayer).toBool()) layers << w;
  return std::any_of(layers.begin(), layers.end(), [&](const QWidget* layer) {
    return layer->isVisibleTo(window) && above(layer, w);
  });
}

// The frosted surfaces of `window` (a tab bar, a glass panel): each paints a blurred picture of
// what lies beneath it, so a text under one shows only as part of that picture.
QList<const QWidget*> frostedSurfaces(QWidget* window) {
  QList<const QWidget*> out;
  for (auto* blur : window->findChildren<design::BackdropBlur*>())
    if (auto* owner = qobject_cast<const QWidget*>(blur->parent()); owner && owner->isVisibleTo(window))
      out << owner;
  return out;
}

// A passing transition's effect (kTransition), enabled, on `w` or above it.
bool inTransition(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (const QGraphicsEffect* e = w->graphicsEffect(); e && e->isEnabled() && e->property(kTransition).toBool())
      return true;
  return false;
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
  // Every wax piece (a letter's seal, the round seal, the pouch's stamp) presses its letter into
  // the wax in gold over a dark shadow with a highlight: part of the seal's picture.
  for (; w; w = w->parentWidget())
    if (w->inherits("halvo::design::WaxPiece")) return QStringLiteral("letter embossed on a wax seal");
  return {};
}

// Qt's text fields, whose texts Qt draws: a line edit's text (its placeholder while it is empty),
// a text edit's runs of one format (its placeholder while it is empty). For the picture without
// the texts they are made transparent (`hide`), so the layout, the scroll place and the caret stay
// where they are; `show` puts them back.
struct QtFields {
  QList<QtText> texts;
  QList<std::function<void()>> hide, show;
};

// A run of `doc` on screen: the boxes of its lines in `edit`'s viewport, through the edit's cursor
// rectangles (a text edit and a plain text edit lay their blocks out differently).
template <typename Edit>
QRect runBox(Edit* edit, const QTextBlock& block, int from, int to) {
  QRect box;
  const QTextLayout* layout = block.layout();
  if (!layout) return box;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    const int start = std::max(from, line.textStart());
    const int end = std::min(to, line.textStart() + line.textLength());
    if (start >= end) continue;
    QTextCursor at(const_cast<QTextDocument*>(block.document()));
    at.setPosition(block.position() + start);
    const QRect caret = edit->cursorRect(at);
    const int width = int(std::ceil(line.cursorToX(end) - line.cursorToX(start)));
    box |= QRect(caret.left(), caret.top(), std::max(1, width), int(std::ceil(line.height())));
  }
  return box;
}

template <typename Edit>
void addDocument(QtFields& out, Edit* edit, QWidget* window) {
  QTextDocument* doc = edit->document();
  const QPoint origin = edit->viewport()->mapTo(window, QPoint(0, 0));
  const QColor text = edit->palette().color(QPalette::Text);
  if (doc->isEmpty()) {
    const QString hint = edit->placeholderText();
    if (hint.isEmpty()) return;
    const QRect area = edit->viewport()->rect();
    out.texts.append({edit, hint, QRect(origin, area.size()), edit->font(),
                      edit->palette().color(QPalette::PlaceholderText)});
    out.hide << [edit] { edit->setPlaceholderText(QString()); };
    out.show << [edit, hint] { edit->setPlaceholderText(hint); };
    return;
  }
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (!block.isVisible()) continue;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment run = it.fragment();
      if (!run.isValid() || run.text().trimmed().isEmpty()) continue;
      const QTextCharFormat format = run.charFormat();
      const int from = run.position() - block.position();
      const QRect box = runBox(edit, block, from, from + run.length());
      if (box.isEmpty()) continue;
      const QBrush ink = format.foreground();
      out.texts.append({edit, run.text(), box.translated(origin), format.font().resolve(doc->defaultFont()),
                        ink.style() == Qt::NoBrush ? text : ink.color()});
    }
  }
  // Every run made transparent in one step, taken back by undoing it (each run's own colour
  // returns); the document's signals held, so no view hears of a change.
  out.hide << [doc] {
    const bool undo = doc->isUndoRedoEnabled();
    const bool quiet = doc->blockSignals(true);
    doc->setUndoRedoEnabled(true);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextCharFormat clear;
    clear.setForeground(Qt::transparent);
    all.mergeCharFormat(clear);
    doc->setProperty("galleryUndo", undo);
    doc->blockSignals(quiet);
  };
  out.show << [doc] {
    const bool quiet = doc->blockSignals(true);
    doc->undo();
    if (doc->property("galleryUndo").toBool())
      doc->clearUndoRedoStacks(QTextDocument::RedoStack);
    else
      doc->setUndoRedoEnabled(false);
    doc->setProperty("galleryUndo", QVariant());
    doc->blockSignals(quiet);
  };
}

QtFields qtFields(QWidget* window, const QSet<const QWidget*>& drawers) {
  QtFields out;
  const auto shown = [&](const QWidget* w) { return w->isVisibleTo(window) && !drawers.contains(w); };
  for (auto* e : window->findChildren<QLineEdit*>()) {
    if (!shown(e)) continue;
    const QRect box(e->mapTo(window, QPoint(0, 0)), e->size());
    const QString text = e->displayText();
    if (!text.isEmpty()) {
      out.texts.append({e, text, box, e->font(), e->palette().color(QPalette::Text)});
      // The text in a transparent pen (its caret, drawn in the same pen, goes too: it stands
      // where the text is).
      const QPalette kept = e->palette();
      out.hide << [e, kept] {
        QPalette clear = kept;
        clear.setColor(QPalette::Text, Qt::transparent);
        e->setPalette(clear);
      };
      out.show << [e, kept] { e->setPalette(kept); };
    } else if (const QString hint = e->placeholderText(); !hint.isEmpty()) {
      out.texts.append({e, hint, box, e->font(), e->palette().color(QPalette::PlaceholderText)});
      out.hide << [e] { e->setPlaceholderText(QString()); };
      out.show << [e, hint] { e->setPlaceholderText(hint); };
    }
  }
  for (auto* e : window->findChildren<QTextEdit*>())
    if (shown(e)) addDocument(out, e, window);
  for (auto* e : window->findChildren<QPlainTextEdit*>())
    if (shown(e)) addDocument(out, e, window);
  return out;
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
  const QtFields fields = qtFields(window, drawers);
  for (const QtText& t : qtTexts) setText(t.widget, QString());
  for (const auto& hide : fields.hide) hide();
  const QImage behind = TextProbe::render(window, false);
  for (const QtText& t : qtTexts) setText(t.widget, t.text);
  for (const auto& show : fields.show) show();

  const QList<const QWidget*> frosted = frostedSurfaces(window);
  QList<TextReading> readings;
  QSet<QString> seen;  // a text painted twice in the same place (a repaint within the render)
  const auto add = [&](const QString& text, const QRect& drawnBox, const QFont& font, const QColor& pen,
                       const QWidget* widget) {
    // What shows of it: a widget's painting is clipped to it and to every widget above it (a row
    // scrolled out of its list's view lies under the list's footer, whose glyphs are not its own).
    // The same holds for a frosted surface stacked above it (a tab bar over a page scrolled
    // beneath it): what lies under the surface shows only blurred in its picture, and the
    // surface's own glyphs there are not the text's.
    QRect box = drawnBox;
    if (widget && (widget == window || window->isAncestorOf(widget))) {
      for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
        box &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
      QRegion shows(box);
      for (const QWidget* surface : frosted)
        if (above(surface, widget)) shows -= QRect(surface->mapTo(window, QPoint(0, 0)), surface->size());
      box = shows.boundingRect();
    }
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
    else if (inTransition(widget))
      r.exempt = QStringLiteral("mid-transition");
    else if (widget && behindModal(widget, window))
      r.exempt = QStringLiteral("behind a modal layer");
    else if (pictograph && pen.isValid() && !r.inPen)
      r.exempt = QStringLiteral("pictograph in its own colours");
    readings << r;
  };
  for (const DrawnText& t : drawn) add(t.text, t.box.toAlignedRect(), t.font, t.pen, t.widget.data());
  for (const QtText& t : qtTexts) add(t.text, t.box, t.font, t.pen, t.widget);
  for (const QtText& t : fields.texts) add(t.text, t.box, t.font, t.pen, t.widget);
  if (picture) *picture = withText;
  return readings;
}

}  // namespace halvo::gallery
