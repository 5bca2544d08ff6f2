// A 1280 x 840 page of 4 x 5 cards, painted whole each iteration, with and without the
// cards' shadows. The ratio of the two is the price of the shadows.
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "design/app_theme.h"
#include "design/box_shadow.h"
#include "design/dq.h"
#include "design/glass_panel.h"
#include "design/image_blur.h"
#include "design/paper_text.h"
#include "design/surface.h"
#include "widgets/common_views.h"

using namespace halvo;
using namespace halvo::design;

namespace {

std::unique_ptr<QWidget> page(bool shadows) {
  auto root = std::make_unique<QWidget>();
  root->resize(1280, 840);
  new DQ(DPalette(false, hexColor("#B0392E")), root.get());
  new ThemeScope(AppTheme::build(AppearanceSettings{}.copyWith({{}, {}, {}, false})), root.get());
  auto* grid = new QGridLayout(root.get());
  grid->setContentsMargins(24, 24, 24, 24);
  grid->setSpacing(20);
  for (int i = 0; i < 20; ++i) {
    auto* text =
        new PaperText(QStringLiteral("第 %1 张卡片：把今天收进信封里。").arg(i + 1), ts(QColor(), 13));
    text->setRole(PaletteRole::Ink);
    auto* card = new AppCard(text, QMargins(16, 16, 16, 16));
    if (!shadows) surfaceOf(card->box())->setShadows({}, AppCard::kRadius);
    grid->addWidget(card, i / 4, i % 4);
  }
  root->setAttribute(Qt::WA_DontShowOnScreen);
  root->show();
  QApplication::processEvents();
  return root;
}

void BM_CardGrid(benchmark::State& state) {
  const bool shadows = state.range(0) != 0;
  auto root = page(shadows);
  QImage target(root->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::transparent);
    QPainter p(&target);
    root->render(&p);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
  state.SetLabel(shadows ? "with shadows" : "without shadows");
}
BENCHMARK(BM_CardGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The glass shadow of a tall panel (its pieces kept), against the panel's own translucent
// fill, painted onto a page-sized picture. Wall clock: Qt's raster engine hands parts of large
// fills to its thread pool and waits for them, work the benchmark's thread does not see.
constexpr QRectF kTallBox(120, 60, 360, 720);

void BM_TallBoxShadow(benchmark::State& state) {
  QImage target(1000, 860, QImage::Format_ARGB32_Premultiplied);
  const BoxShadows shadows = GlassPalette::shadow(false);
  for (auto _ : state) {
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    paintBoxShadows(p, kTallBox, 20, shadows);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_TallBoxShadow)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TallBoxFill(benchmark::State& state) {
  QImage target(1000, 860, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(GlassPalette::fill(false));
    p.drawRoundedRect(kTallBox, 20, 20);
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_TallBoxFill)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The glass shadow's two pieces made from scratch on the shadows' worker, waited for: wall clock
// (the worker's painter may hand parts of its shapes to the toolkit's pool and wait for them).
void BM_GlassShadowPiecesMade(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    // A colour of its own each time: the pieces are not kept.
    const int k = n++;
    const QColor colour(0x2E, 0x2A, k % 256, 28 + k / 256 % 200);
    prepareBoxShadows({{colour, {0, 14}, 32, -8}, {colour, {0, 2}, 6, 0}}, 20, 1.0);
    dropKeptBoxShadows();
  }
}
BENCHMARK(BM_GlassShadowPiecesMade)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The blur of the glass shadow's wide piece (sigma 19 around a radius of 12: a 140-pixel square),
// against the same three box passes done as they were before: a division for each channel of
// each pixel, bounds checked at every step, and every row of the first pass blurred though most
// are clear.
QImage glassShadowShape() {
  QImage shape(140, 140, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  QPainter p(&shape);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E, 0x2A, 0x26, 28));
  p.drawRoundedRect(QRectF(57, 57, 26, 26), 12, 12);
  return shape;
}

void dividingBoxLine(const quint32* src, quint32* dst, int count, int stride, int r) {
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

QImage blurDividing(QImage img, const int boxes[3]) {
  const int w = img.width();
  const int h = img.height();
  const int bpl = int(img.bytesPerLine() / 4);
  std::vector<quint32> tmp(size_t(std::max(w, h)));
  for (int pass = 0; pass < 3; ++pass) {
    const int r = (boxes[pass] - 1) / 2;
    for (int y = 0; y < h; ++y) {
      auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
      dividingBoxLine(line, tmp.data(), w, 1, r);
      std::copy(tmp.begin(), tmp.begin() + w, line);
    }
    auto* bits = reinterpret_cast<quint32*>(img.bits());
    for (int x = 0; x < w; ++x) {
      dividingBoxLine(bits + x, tmp.data(), h, bpl, r);
      for (int y = 0; y < h; ++y) bits[x + y * bpl] = tmp[size_t(y)];
    }
  }
  return img;
}

void BM_ShadowPieceBlur(benchmark::State& state) {
  const QImage shape = glassShadowShape();
  const double sigma = blurRadiusToSigma(32);
  const int boxes[3] = {37, 37, 39};  // the three widths for sigma 19
  for (auto _ : state) {
    QImage blurred = state.range(0) ? blurImage(shape, sigma) : blurDividing(shape.copy(), boxes);
    benchmark::DoNotOptimize(blurred.constBits());
  }
}
BENCHMARK(BM_ShadowPieceBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"cards with shadows / without", "BM_CardGrid/1", "BM_CardGrid/0", ""},
       {"a tall panel's shadow / its fill", "BM_TallBoxShadow", "BM_TallBoxFill", ""},
       {"a shadow piece's blur / as it was", "BM_ShadowPieceBlur/1", "BM_ShadowPieceBlur/0", ""}});
}
