// Renders every shared view of the design system to PNG, in light and dark:
//   halvo_gallery [--shard K/N] [--references DIR [--update]] [output-folder [name-filter]]
// One file per view and state: <view>-<state>-<light|dark>.png. With --shard only every N-th
// view from the K-th on (K from 1) is rendered, so N processes side by side render them all:
// most of the time goes to waiting for animations to end.
//
// With --contrast THEMES (theme colours, "#D9A441,#4B3F9E") every view is drawn in light and dark
// with each of them, and each text of a picture is measured against what lies behind it there
// (drawn_contrast.h): a text below 4.5:1 (3:1 when large) fails the run. A view with such a text
// is written as <view>-<state>-<light|dark>-<theme>-contrast.png with those texts framed in red.
// With --known-lows FILE the lows it lists (not yet mended) are counted but do not fail the run.
//
// With --references each picture is compared with its reference in DIR (the tree keeps them in
// tools/gallery/references, at an eighth of the size to stay small): a picture whose reduced
// copy differs from the reference in more than a small share of its pixels fails the run, and
// <name>-diff.png beside the picture marks where. --update writes the references instead
// (scripts/gallery-references.sh).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/storage/storage_service.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/aura_background.h"
#include "design/dq.h"
#include "drawn_contrast.h"
#include "gallery_views.h"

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
  Stage(QWidget* parent, bool patches) : QWidget(parent), patches_(patches) {
    aura_ = new AuraBackground(std::nullopt, false, this);
  }

protected:
  void resizeEvent(QResizeEvent*) override { aura_->setGeometry(rect()); }
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    QPainter p(this);
    p.fillRect(rect(), pal.page);
    if (!patches_) return;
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
  bool patches_;
};

// References are the pictures at an eighth of their size (about 2 KB each).
constexpr int kReduce = 8;
// A pixel of the reduced picture differs when a channel moved by more than this; the picture
// differs when more than kMaxChangedShare of its pixels do (text that antialiases a little
// differently moves a few pixels, a changed colour, size or layout moves many).
constexpr int kTolerance = 32;
constexpr double kMaxChangedShare = 0.003;

QImage reduced(const QImage& picture) {
  return picture.convertToFormat(QImage::Format_RGB32)
      .scaled(std::max(1, picture.width() / kReduce), std::max(1, picture.height() / kReduce),
              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A reference keeps five bits a channel (the comparison's tolerance is far wider): the files
// shrink by about a third.
QImage forReference(QImage small) {
  for (int y = 0; y < small.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(small.scanLine(y));
    for (int x = 0; x < small.width(); ++x)
      line[x] = qRgb(qRed(line[x]) & 0xF8, qGreen(line[x]) & 0xF8, qBlue(line[x]) & 0xF8);
  }
  return small;
}

struct Comparison {
  bool same = false;
  QString why;
  QImage diff;  // the reduced picture with the differing pixels in red
};

Comparison compare(const QImage& now, const QImage& reference) {
  Comparison c;
  if (reference.isNull()) {
    c.why = QStringLiteral("no reference");
    return c;
  }
  const QImage ref = reference.convertToFormat(QImage::Format_RGB32);
  if (ref.size() != now.size()) {
    c.why = QStringLiteral("size %1x%2, reference %3x%4")
                .arg(now.width())
                .arg(now.height())
                .arg(ref.width())
                .arg(ref.height());
    return c;
  }
  c.diff = now;
  qint64 changed = 0;
  for (int y = 0; y < now.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(now.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(ref.constScanLine(y));
    auto* d = reinterpret_cast<QRgb*>(c.diff.scanLine(y));
    for (int x = 0; x < now.width(); ++x) {
      const int dr = std::abs(qRed(a[x]) - qRed(b[x]));
      const int dg = std::abs(qGreen(a[x]) - qGreen(b[x]));
      const int db = std::abs(qBlue(a[x]) - qBlue(b[x]));
      if (std::max({dr, dg, db}) > kTolerance) {
        ++changed;
        d[x] = qRgb(255, 0, 0);
      }
    }
  }
  const double share = double(changed) / double(qint64(now.width()) * now.height());
  c.same = share <= kMaxChangedShare;
  if (!c.same) c.why = QStringLiteral("%1% of the pixels changed").arg(share * 100, 0, 'f', 2);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args;
  qsizetype shard = 0, shards = 1;
  QString referenceDir;
  bool update = false;
  QStringList contrastThemes;
  QString knownLowsPath;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--references") && i + 1 < argc) {
      referenceDir = QString::fromLocal8Bit(argv[++i]);
      continue;
    }
    if (arg == QLatin1String("--update")) {
      update = true;
      continue;
    }
    if (arg == QLatin1String("--known-lows") && i + 1 < argc) {
      knownLowsPath = QString::fromLocal8Bit(argv[++i]);
      continue;
    }
    if (arg == QLatin1String("--contrast") && i + 1 < argc) {
      contrastThemes = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
      continue;
    }
    if (arg != QLatin1String("--shard")) {
      args << arg;
      continue;
    }
    const QStringList kn =
        i + 1 < argc ? QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('/')) : QStringList();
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

  if (update && referenceDir.isEmpty()) {
    std::fprintf(stderr, "gallery: --update needs --references DIR\n");
    return 2;
  }
  if (!referenceDir.isEmpty() && !QDir().mkpath(referenceDir)) {
    std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(referenceDir));
    return 1;
  }
  int written = 0;
  int failed = 0;
  int differing = 0;
  int unreadable = 0;
  // Lows known and listed (view, theme colour and text, a tab between), not yet mended: they are
  // reported but do not fail the run; a low not listed does.
  QSet<QString> knownLows;
  if (!knownLowsPath.isEmpty()) {
    QFile list(knownLowsPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
      std::fprintf(stderr, "gallery: cannot read %s\n", qPrintable(knownLowsPath));
      return 2;
    }
    for (const QString& line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n')))
      if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) knownLows << line;
  }
  int known = 0;
  int measured = 0;           // texts found on the pictures
  int inPictures = 0;         // texts drawn into other pictures meanwhile (not measured there)
  QMap<QString, int> exempt;  // texts held to no bound, by reason
  QList<gallery::Entry> all;
  if (contrastThemes.isEmpty()) {
    all = gallery::entries();
  } else {
    // Each view with each theme colour given.
    for (const QString& theme : contrastThemes) {
      for (gallery::Entry e : gallery::entries()) {
        e.themeColor = theme;
        all << e;
      }
    }
  }
  const AppearanceSettings base = appearance.settings();
  bool themed = false;  // the appearance service holds an entry's own theme colour
  for (const bool dark : {false, true}) {
    for (qsizetype index = 0; index < all.size(); ++index) {
      const gallery::Entry& e = all[index];
      if (index % shards != shard || !e.name.contains(filter)) continue;
      AppearanceSettings settings = base.copyWith({{}, {}, {}, dark});
      if (!e.themeColor.isEmpty()) settings.themeColor = e.themeColor;
      // Views that read the appearance itself (gradients, the theme's primary colour) follow too.
      if (!e.themeColor.isEmpty() || themed) {
        AppearanceSettings shown = base;
        if (!e.themeColor.isEmpty()) shown.themeColor = e.themeColor;
        appearance.update(shown);
        themed = !e.themeColor.isEmpty();
      }
      QWidget window;
      window.setAttribute(Qt::WA_DontShowOnScreen, false);
      new DQ(DPalette(dark, settings.primary()), &window);
      const AppTheme theme = AppTheme::build(settings);
      new ThemeScope(theme, &window);
      theme.applyTo(&window);
      appearance.provideTo(&window);
      window.resize(e.size);
      // Contrast is measured on the page as the program lays it (the page colour and its aura):
      // the patches are there for a person looking at glass.
      auto* stage = new Stage(&window, contrastThemes.isEmpty());
      auto* layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(stage);
      auto* inner = new QVBoxLayout(stage);
      inner->setContentsMargins(24, 24, 24, 24);
      // Views that read the appearance service of their own (the full window's) set it up for
      // this pass before they are built, so they are not rebuilt (and faded in) once shown.
      qApp->setProperty("galleryDark", dark);
      qApp->setProperty("galleryTheme", settings.themeColor);
      QWidget* view = e.build();
      inner->addWidget(view);
      window.show();
      QApplication::setActiveWindow(&window);
      settle(30);
      if (e.prepare) e.prepare(view);
      settle(360);  // every entrance and press animation of the kit is shorter
      const QString stem =
          QStringLiteral("%1-%2").arg(e.name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
      if (!contrastThemes.isEmpty()) {
        int elsewhere = 0;
        QImage picture;
        QList<QRect> lows;
        QList<gallery::TextReading> readings = gallery::readTexts(&window, &elsewhere, &picture);
        const auto lowKey = [&](const gallery::TextReading& r) -> QString {
          if (r.readable()) return {};
          // Numbers are left out: a count or a date in a text changes from day to day.
          static const QRegularExpression digits(QStringLiteral("[0-9]+"));
          QString text = r.text.left(24).simplified();
          text.replace(digits, QStringLiteral("#"));
          return QStringLiteral("%1\t%2\t%3").arg(stem, e.themeColor, text);
        };
        const auto unlisted = [&] {
          return std::any_of(readings.begin(), readings.end(), [&](const gallery::TextReading& r) {
            const QString key = lowKey(r);
            return !key.isEmpty() && !knownLows.contains(key);
          });
        };
        if (unlisted()) {
          // A busy machine may measure a view before it has settled: a second, later look decides.
          settle(1000);
          readings = gallery::readTexts(&window, &elsewhere, &picture);
        }
        for (const gallery::TextReading& r : readings) {
          ++measured;
          if (!r.exempt.isEmpty()) {
            ++exempt[r.exempt];
            continue;
          }
          const QString key = lowKey(r);
          if (key.isEmpty()) continue;
          if (knownLows.contains(key)) {
            ++known;
            continue;
          }
          ++unreadable;
          lows << r.box;
          std::fprintf(stderr, "gallery: %s with %s: \"%s\" (%s) %.2f:1 (%s on %s, needs %.1f:1) at %d,%d\n",
                       qPrintable(stem), qPrintable(e.themeColor), qPrintable(r.text.left(24)),
                       qPrintable(r.view), r.ratio, qPrintable(r.ink.name()), qPrintable(r.ground.name()),
                       r.needed, r.box.x(), r.box.y());
        }
        inPictures += elsewhere;
        if (!lows.isEmpty()) {
          // The picture with each low text framed, to look at.
          QPainter marks(&picture);
          marks.setPen(QPen(Qt::red, 1));
          for (const QRect& box : lows) marks.drawRect(box.adjusted(-1, -1, 0, 0));
          marks.end();
          picture.save(
              QDir(outDir).filePath(QStringLiteral("%1-%2-contrast.png").arg(stem, e.themeColor.mid(1))),
              "PNG");
        }
        continue;
      }
      const QString path = QDir(outDir).filePath(stem + QStringLiteral(".png"));
      const QImage picture = window.grab().toImage();
      if (picture.save(path, "PNG")) {
        ++written;
      } else {
        ++failed;
        std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(path));
      }
      if (referenceDir.isEmpty()) continue;
      const QString referencePath = QDir(referenceDir).filePath(stem + QStringLiteral(".png"));
      const QImage small = reduced(picture);
      if (update) {
        if (!forReference(small).save(referencePath, "PNG", 0)) {  // 0: the smallest file
          ++failed;
          std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(referencePath));
        }
        continue;
      }
      const QImage reference(referencePath);
      Comparison c = compare(small, reference);
      if (!c.same && !reference.isNull()) {
        // A busy machine may grab a view before it has settled: a second, later look decides.
        settle(1000);
        c = compare(reduced(window.grab().toImage()), reference);
      }
      if (c.same) continue;
      ++differing;
      const QString diffPath = QDir(outDir).filePath(stem + QStringLiteral("-diff.png"));
      if (!c.diff.isNull()) c.diff.save(diffPath, "PNG");
      std::fprintf(stderr, "gallery: %s differs from its reference: %s%s\n", qPrintable(stem),
                   qPrintable(c.why),
                   c.diff.isNull() ? "" : qPrintable(QStringLiteral(" (see %1)").arg(diffPath)));
    }
  }
  if (!contrastThemes.isEmpty()) {
    QStringList reasons;
    for (auto it = exempt.cbegin(); it != exempt.cend(); ++it)
      reasons << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
    std::printf(
        "gallery: %d texts measured, %d below their bound (%d more known and listed); held to no bound: %s; "
        "%d drawn into pictures of texts' own that the probe could not place, not measured\n",
        measured, unreadable, known,
        reasons.isEmpty() ? "none" : qPrintable(reasons.join(QStringLiteral(", "))), inPictures);
    // The measure needs the module's text calls wrapped (a module linked as a shared library is not).
    if (measured == 0) {
      std::fprintf(stderr,
                   "gallery: no text was seen drawn; the contrast measure cannot work in this build\n");
      return 1;
    }
    if (unreadable > 0)
      std::fprintf(stderr, "gallery: %d texts are not readable where they are drawn\n", unreadable);
    return unreadable == 0 ? 0 : 1;
  }
  std::printf("gallery: %d images written to %s\n", written, qPrintable(outDir));
  if (differing > 0) {
    std::fprintf(stderr,
                 "gallery: %d pictures differ from their references; if the change of look is meant, "
                 "refresh them with scripts/gallery-references.sh\n",
                 differing);
  }
  return failed == 0 && differing == 0 ? 0 : 1;
}
