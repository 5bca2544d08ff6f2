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
#include "design/dq.h"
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

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv, {{"cards with shadows / without", "BM_CardGrid/1", "BM_CardGrid/0", ""}});
}
