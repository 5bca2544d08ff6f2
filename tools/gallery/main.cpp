// Renders every shared view of the design system to PNG, in light and dark:
//   halvo_gallery [--shard K/N] [output-folder [name-filter]]
// One file per view and state: <view>-<state>-<light|dark>.png. With --shard only every N-th
// view from the K-th on (K from 1) is rendered, so N processes side by side render them all:
// most of the time goes to waiting for animations to end.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "app/app_theme.h"
#include "core/storage/storage_service.h"
#include "design/aura_background.h"
#include "design/dq.h"
#include "gallery_views.h"
#include "services/appearance_service.h"

using namespace halvo;
using namespace halvo::design;

namespace {

void settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A page to show a view on: the page colour, a still aura and a few colour patches so that
// glass has something to blur.
class Stage : public QWidget {
public:
  explicit Stage(QWidget* parent) : QWidget(parent) { aura_ = new AuraBackground(std::nullopt, false, this); }

protected:
  void resizeEvent(QResizeEvent*) override { aura_->setGeometry(rect()); }
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    QPainter p(this);
    p.fillRect(rect(), pal.page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor patches[] = {pal.accent, kit::teal, kit::gold};
    for (int i = 0; i < 3; ++i) {
      QColor c = patches[i];
      c.setAlphaF(0.55f);
      p.setBrush(c);
      p.drawEllipse(QPointF(width() * (0.2 + 0.3 * i), height() * (i % 2 ? 0.3 : 0.7)), 36, 36);
    }
  }

private:
  AuraBackground* aura_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args;
  qsizetype shard = 0, shards = 1;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg != QLatin1String("--shard")) {
      args << arg;
      continue;
    }
    const QStringList kn = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('/')) : QStringList();
    bool kOk = false, nOk = false;
    shard = kn.size() == 2 ? kn[0].toLongLong(&kOk) - 1 : -1;
    shards = kn.size() == 2 ? kn[1].toLongLong(&nOk) : 0;
    if (!kOk || !nOk || shards < 1 || shard < 0 || shard >= shards) {
      std::fprintf(stderr, "gallery: --shard takes K/N with 1 <= K <= N\n");
      return 2;
    }
  }
  const QString outDir = !args.isEmpty() ? args[0] : QStringLiteral(HALVO_GALLERY_DEFAULT_DIR);
  const QString filter = args.size() > 1 ? args[1] : QString();
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  QTemporaryDir storeDir;
  StorageService storage(storeDir.filePath(QStringLiteral("prefs.json")));
  storage.initSync();
  AppearanceService appearance(&storage);

  int written = 0;
  int failed = 0;
  const auto all = gallery::entries();
  for (const bool dark : {false, true}) {
    const AppearanceSettings settings = appearance.settings().copyWith({{}, {}, {}, dark});
    for (qsizetype index = 0; index < all.size(); ++index) {
      const gallery::Entry& e = all[index];
      if (index % shards != shard || !e.name.contains(filter)) continue;
      QWidget window;
      window.setAttribute(Qt::WA_DontShowOnScreen, false);
      new DQ(DPalette(dark, settings.primary()), &window);
      const AppTheme theme = AppTheme::build(settings);
      new ThemeScope(theme, &window);
      theme.applyTo(&window);
      appearance.provideTo(&window);
      window.resize(e.size);
      auto* stage = new Stage(&window);
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(stage);
      auto* inner = new QVBoxLayout(stage);
      inner->setContentsMargins(24, 24, 24, 24);
      QWidget* view = e.build();
      inner->addWidget(view);
      window.show();
      QApplication::setActiveWindow(&window);
      settle(30);
      if (e.prepare) e.prepare(view);
      settle(360);  // every entrance and press animation of the kit is shorter
      const QString path = QDir(outDir).filePath(
          QStringLiteral("%1-%2.png").arg(e.name, dark ? QStringLiteral("dark") : QStringLiteral("light")));
      if (window.grab().save(path, "PNG")) {
        ++written;
      } else {
        ++failed;
        std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(path));
      }
    }
  }
  std::printf("gallery: %d images written to %s\n", written, qPrintable(outDir));
  return failed == 0 ? 0 : 1;
}
