// Gaussian blur of an image, approximated by three box blurs per axis (the standard
// approximation, within a few per cent of a true Gaussian). Used for pre-blurred shadows
// and for the backdrop of glass panels.
#pragma once

#include <QImage>

namespace halvo::design {

// Blurs `image` (converted to ARGB32 premultiplied) with standard deviation `sigma` in pixels
// of the image. Pixels outside count as transparent.
QImage blurImage(const QImage& image, double sigma);

// Skia and Flutter describe a shadow's softness as a "blur radius"; this is its sigma.
inline double blurRadiusToSigma(double radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

}  // namespace halvo::design
