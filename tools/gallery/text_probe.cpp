#include "text_probe.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>

namespace halvo::gallery {

namespace {

struct Probe {
  const QPaintDevice* target = nullptr;
  const QWidget* window = nullptr;
  bool withText = true;
  QList<DrawnText>* noted = nullptr;
  int elsewhere = 0;
};
Probe* gProbe = nullptr;  // the open probe (the UI thread's alone)

// Notes a text `p` is about to draw in `local` (the painter's coordinates); true when it is to be
// left out.
bool see(QPainter* p, const QString& text, const QRectF& local) {
  if (!gProbe || text.isEmpty()) return false;
  const QPaintEngine* engine = p->paintEngine();
  // A widget's painter opened under render() names the widget as its device.
  QWidget* widget = nullptr;
  if (QPaintDevice* d = p->device(); d && d->devType() == QInternal::Widget)
    widget = static_cast<QWidget*>(d);
  QRectF box;
  if (engine && engine->paintDevice() == gProbe->target) {
    box = p->deviceTransform().mapRect(local);
  } else if (widget && (widget == gProbe->window || gProbe->window->isAncestorOf(widget))) {
    // Into a picture of the widget's own (a surface's picture of its content, a frosted backdrop
    // of what lies below): where the widget stands in the window, as it shows at rest.
    box = p->worldTransform().mapRect(local).translated(widget->mapTo(gProbe->window, QPoint(0, 0)));
  } else {
    ++gProbe->elsewhere;
    return false;
  }
  if (gProbe->noted) {
    DrawnText t;
    t.text = text;
    t.box = box;
    t.font = p->font();
    t.pen = p->pen().color();
    t.pen.setAlphaF(t.pen.alphaF() * p->opacity());
    t.widget = widget;
    gProbe->noted->append(t);
  }
  return !gProbe->withText;
}

// Runs `draw` with a pen that lays nothing down, so whatever the call reports back (the bounding
// rect) is as when drawn.
template <typename Draw>
void unseen(QPainter* p, Draw draw) {
  p->save();
  p->setPen(QColor(0, 0, 0, 0));
  draw();
  p->restore();
}

QRectF lineAt(const QFont& font, const QPointF& baseline, const QString& text) {
  const QFontMetricsF fm(font);
  return QRectF(baseline.x(), baseline.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height());
}

QRectF boxIn(const QFont& font, const QRectF& rect, int flags, const QString& text) {
  const QRectF box = QFontMetricsF(font).boundingRect(rect, flags, text);
  return flags & Qt::TextDontClip ? box : box.intersected(rect);
}

}  // namespace

QImage TextProbe::render(QWidget* window, bool withText, QList<DrawnText>* noted, int* elsewhere) {
  QImage picture(window->size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  Probe probe;
  probe.target = &picture;
  probe.window = window;
  // Pictures kept of a widget's content (a surface's, Qt's own of an effect's source) are taken
  // again during this render, so the texts in them are seen too.
  window->update();
  for (QWidget* w : window->findChildren<QWidget*>()) w->update();
  probe.withText = withText;
  probe.noted = noted;
  Probe* previous = gProbe;
  gProbe = &probe;
  window->render(&picture);
  gProbe = previous;
  if (elsewhere) *elsewhere = probe.elsewhere;
  return picture;
}

}  // namespace halvo::gallery

// The wrapped calls (mangled names of QPainter's members; `this` comes first).
using halvo::gallery::boxIn;
using halvo::gallery::lineAt;
using halvo::gallery::see;
using halvo::gallery::unseen;

extern "C" {
void __real__ZN8QPainter8drawTextERK7QPointFRK7QString(QPainter*, const QPointF&, const QString&);
void __real__ZN8QPainter8drawTextERK7QPointFRK7QStringii(QPainter*, const QPointF&, const QString&, int, int);
void __real__ZN8QPainter8drawTextERK6QRectFiRK7QStringPS0_(QPainter*, const QRectF&, int, const QString&,
                                                           QRectF*);
void __real__ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_(QPainter*, const QRect&, int, const QString&,
                                                          QRect*);
void __real__ZN8QPainter8drawTextERK6QRectFRK7QStringRK11QTextOption(QPainter*, const QRectF&, const QString&,
                                                                     const QTextOption&);
void __real__ZN8QPainter14drawStaticTextERK7QPointFRK11QStaticText(QPainter*, const QPointF&,
                                                                   const QStaticText&);

void __wrap__ZN8QPainter8drawTextERK7QPointFRK7QString(QPainter* p, const QPointF& at, const QString& s) {
  const auto draw = [&] { __real__ZN8QPainter8drawTextERK7QPointFRK7QString(p, at, s); };
  see(p, s, lineAt(p->font(), at, s)) ? unseen(p, draw) : draw();
}

void __wrap__ZN8QPainter8drawTextERK7QPointFRK7QStringii(QPainter* p, const QPointF& at, const QString& s,
                                                         int tf, int padding) {
  const auto draw = [&] { __real__ZN8QPainter8drawTextERK7QPointFRK7QStringii(p, at, s, tf, padding); };
  see(p, s, lineAt(p->font(), at, s)) ? unseen(p, draw) : draw();
}

void __wrap__ZN8QPainter8drawTextERK6QRectFiRK7QStringPS0_(QPainter* p, const QRectF& r, int flags,
                                                           const QString& s, QRectF* br) {
  const auto draw = [&] { __real__ZN8QPainter8drawTextERK6QRectFiRK7QStringPS0_(p, r, flags, s, br); };
  see(p, s, boxIn(p->font(), r, flags, s)) ? unseen(p, draw) : draw();
}

void __wrap__ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_(QPainter* p, const QRect& r, int flags,
                                                          const QString& s, QRect* br) {
  const auto draw = [&] { __real__ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_(p, r, flags, s, br); };
  see(p, s, boxIn(p->font(), QRectF(r), flags, s)) ? unseen(p, draw) : draw();
}

void __wrap__ZN8QPainter8drawTextERK6QRectFRK7QStringRK11QTextOption(QPainter* p, const QRectF& r,
                                                                     const QString& s, const QTextOption& o) {
  const auto draw = [&] { __real__ZN8QPainter8drawTextERK6QRectFRK7QStringRK11QTextOption(p, r, s, o); };
  const int flags = int(o.alignment()) | (o.wrapMode() == QTextOption::NoWrap ? 0 : int(Qt::TextWordWrap));
  see(p, s, boxIn(p->font(), r, flags, s)) ? unseen(p, draw) : draw();
}

void __wrap__ZN8QPainter14drawStaticTextERK7QPointFRK11QStaticText(QPainter* p, const QPointF& at,
                                                                   const QStaticText& st) {
  const auto draw = [&] { __real__ZN8QPainter14drawStaticTextERK7QPointFRK11QStaticText(p, at, st); };
  see(p, st.text(), QRectF(at, st.size())) ? unseen(p, draw) : draw();
}
}
