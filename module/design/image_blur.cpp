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

// The rounded mean of a box of `width` pixels for every sum a channel can reach (0 to 255 times
// the width): a look-up instead of a division for each channel of each pixel.
std::vector<quint8> meansFor(int width) {
  std::vector<quint8> means(size_t(255 * width + 1));
  for (int sum = 0; sum <= 255 * width; ++sum) means[size_t(sum)] = quint8((sum + width / 2) / width);
  return means;
}

// One box pass of radius r over `count` pixels of 4 channels, reading every `stride`-th
// pixel of src and writing dst contiguously. Outside the line counts as zero. `means` is
// meansFor(2 * r + 1).
void boxLine(const quint32* src, quint32* dst, int count, int stride, int r, const quint8* means) {
  if (r <= 0) {
    for (int i = 0; i < count; ++i) dst[i] = src[i * stride];
    return;
  }
  int a = 0;
  int b = 0;
  int g = 0;
  int c = 0;
  const auto add = [&](quint32 p) {
    a += int(p >> 24);
    b += int((p >> 16) & 0xFF);
    g += int((p >> 8) & 0xFF);
    c += int(p & 0xFF);
  };
  const auto remove = [&](quint32 p) {
    a -= int(p >> 24);
    b -= int((p >> 16) & 0xFF);
    g -= int((p >> 8) & 0xFF);
    c -= int(p & 0xFF);
  };
  for (int i = 0; i < std::min(r, count); ++i) add(src[i * stride]);
  for (int i = 0; i < count; ++i) {
    if (i + r < count) add(src[(i + r) * stride]);
    dst[i] = (quint32(means[a]) << 24) | (quint32(means[b]) << 16) | (quint32(means[g]) << 8) | means[c];
    if (i - r >= 0) remove(src[(i - r) * stride]);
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
    const std::vector<quint8> means = meansFor(2 * r + 1);
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
      // A clear row stays clear (a shadow's shape leaves most rows of its piece clear until the
      // first pass down the columns).
      if (std::all_of(line, line + w, [](quint32 p) { return p == 0; })) continue;
      boxLine(line, tmp.data(), w, 1, r, means.data());
      std::copy(tmp.begin(), tmp.begin() + w, line);
    }
    auto* bits = reinterpret_cast<quint32*>(img.bits());
    for (int x = 0; x < w; ++x) {
      boxLine(bits + x, tmp.data(), h, bpl, r, means.data());
      for (int y = 0; y < h; ++y) bits[x + y * bpl] = tmp[y];
    }
  }
  return img;
}

}  // namespace halvo::design
