#include "design/image_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvo::design {

namespace {

// Box sizes whose three passes together approximate a Gaussian of sigma s.
void boxesForGauss(double sigma, int boxes[3]) {
  const double wIdeal = std::sqrt((12 * sigma * sigma / 3) + 1);
  int wl = static_cast<int>(std::floor(wIdeal));
  if (wl % 2 == 0) wl--;
  const int wu = wl + 2;
  const double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 4 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
  const int m = static_cast<int>(std::lround(mIdeal));
  for (int i = 0; i < 3; ++i) boxes[i] = i < m ? wl : wu;
}

// One box pass of radius r over `count` pixels of 4 channels, reading every `stride`-th
// pixel of src and writing dst contiguously. Outside the line counts as zero.
void boxLine(const quint32* src, quint32* dst, int count, int stride, int r) {
  if (r <= 0) {
    for (int i = 0; i < count; ++i) dst[i] = src[i * stride];
    return;
  }
  const int width = 2 * r + 1;
  int sum[4] = {0, 0, 0, 0};
  auto add = [&](int i, int sign) {
    if (i < 0 || i >= count) return;
    const quint32 p = src[i * stride];
    sum[0] += sign * int(p >> 24);
    sum[1] += sign * int((p >> 16) & 0xFF);
    sum[2] += sign * int((p >> 8) & 0xFF);
    sum[3] += sign * int(p & 0xFF);
  };
  for (int i = -r; i < r; ++i) add(i, 1);
  for (int i = 0; i < count; ++i) {
    add(i + r, 1);
    auto c = [&](int k) { return quint32((sum[k] + width / 2) / width); };
    dst[i] = (c(0) << 24) | (c(1) << 16) | (c(2) << 8) | c(3);
    add(i - r, -1);
  }
}

}  // namespace

QImage blurImage(const QImage& input, double sigma) {
  QImage img = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0.2 || img.isNull()) return img;
  int boxes[3];
  boxesForGauss(sigma, boxes);
  const int w = img.width();
  const int h = img.height();
  const int bpl = img.bytesPerLine() / 4;
  std::vector<quint32> tmp(std::max(w, h));
  for (int pass = 0; pass < 3; ++pass) {
    const int r = (boxes[pass] - 1) / 2;
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
      boxLine(line, tmp.data(), w, 1, r);
      std::copy(tmp.begin(), tmp.begin() + w, line);
    }
    auto* bits = reinterpret_cast<quint32*>(img.bits());
    for (int x = 0; x < w; ++x) {
      boxLine(bits + x, tmp.data(), h, bpl, r);
      for (int y = 0; y < h; ++y) bits[x + y * bpl] = tmp[y];
    }
  }
  return img;
}

}  // namespace halvo::design
