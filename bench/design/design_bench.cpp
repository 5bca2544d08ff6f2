// A 1280 x 840 page of 4 x 5 cards, painted whole each iteration, with and without the
// cards' shadows. The ratio of the two is the price of the shadows.
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "design/app_theme.h"
#include "design/box_shadow.h"
#include "design/dq.h"
#include "design/glass_panel.h"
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
    const QColor colour(0x2E, 0x2A, (n++) % 256, 28 + n / 256 % 200);
    prepareBoxShadows({{colour, {0, 14}, 32, -8}, {colour, {0, 2}, 6, 0}}, 20, 1.0);
    dropKeptBoxShadows();
  }
}
BENCHMARK(BM_GlassShadowPiecesMade)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"cards with shadows / without", "BM_CardGrid/1", "BM_CardGrid/0", ""},
       {"a tall panel's shadow / its fill", "BM_TallBoxShadow", "BM_TallBoxFill", ""}});
}
