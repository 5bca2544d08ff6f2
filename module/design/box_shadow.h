// Soft shadows around rounded boxes, drawn from a pre-blurred nine-slice kept in a cache:
// the blur is computed once per (colour, blur, spread, corner radius, device ratio) and each
// paint only stretches nine pieces of that image.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace halvo::design {

struct BoxShadow {
  QColor colour;
  QPointF offset;
  double blur = 0;    // blur radius as the views give it (sigma = blurRadiusToSigma(blur))
  double spread = 0;  // grows (or, negative, shrinks) the shape before blurring

  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

using BoxShadows = QList<BoxShadow>;

// Paints the shadows of a box of `rect` with corner radius `radius` (clamped to half the
// shorter side), back to front.
void paintBoxShadows(QPainter& p, const QRectF& rect, double radius, const BoxShadows& shadows);
void paintBoxShadow(QPainter& p, const QRectF& rect, double radius, const BoxShadow& shadow);

// How far outside a box its shadows can reach (for widget margins and update regions).
double shadowExtent(const BoxShadows& shadows);

// Starts blurring the nine-slices of these shadows around a box of corner radius `radius` at
// this pixel ratio on a worker thread, unless they are kept or under way already: the first
// paint takes them from there instead of blurring them itself. With the box's size, the radius
// is clamped to it as its paint clamps it (a box smaller than twice its radius). GUI thread only.
void prepareBoxShadows(const BoxShadows& shadows, double radius, double dpr, const QSizeF& box = QSizeF());

// Forgets every piece kept or under way (waiting for those under way): for tests that count
// what a first paint has to make. GUI thread only.
void dropKeptBoxShadows();

// Number of distinct nine-slices blurred so far (tests check that painting again reuses them).
int shadowCacheMisses();
// Of those, the ones a paint had to blur itself (not prepared ahead).
int shadowSlicesMadeWhilePainting();

}  // namespace halvo::design
