#include "design/brand_marks.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "design/dq.h"
#include "design/motion.h"
#include "design/palette.h"
#include "design/surface.h"
#include "design/ui_scale.h"

static void initModuleAssets() { Q_INIT_RESOURCE(module_assets); }

namespace halvo::design {

void ensureModuleAssets() {
  static const bool done = (initModuleAssets(), true);
  (void)done;
}

QImage moduleAsset(const QString& assetPath) {
  ensureModuleAssets();
  // Read by the format its name says: a reader left to detect the format asks every image
  // plug-in whether it reads the picture, loading them all on the program's first picture (the
  // gate's brand mark, before its first frame); named, a PNG needs no plug-in and a JPEG only its
  // own. A picture its name misnames is read as before. One that is not there is not looked for
  // again: a reader detecting the format loads every image plug-in before it finds nothing (the
  // side column's product mark, which falls back to its drawn mark, did so on the main thread
  // before the home's first frame, and the toolkit warned of a file not open on every start).
  const QString path = QStringLiteral(":/") + assetPath;
  if (!QFile::exists(path)) return QImage();
  QImageReader reader(path, QFileInfo(assetPath).suffix().toLower().toLatin1());
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  return image.isNull() ? QImage(path) : image;
}

namespace {

// Cover: fill `box`, cropping the longer side, centred.
void drawCover(QPainter& p, const QImage& image, const QRectF& box) {
  const QSizeF s = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  p.drawImage(QRectF(box.center() - QPointF(s.width(), s.height()) / 2, s), image);
}

int side(double size) { return static_cast<int>(std::ceil(size)); }

}  // namespace

BrandMark::BrandMark(double size, double radius, QWidget* parent)
    : QWidget(parent), size_(size), radius_(radius), image_(moduleAsset(assetPath)) {
  setFixedSize(side(size), side(size));
  applyShadow();
}

void BrandMark::applyShadow() {
  surfaceOf(this)->setShadows({{withAlpha(kit::cardShadow, QStringLiteral("1C")), {0, 8}, 24, 0}}, radius_);
}

bool BrandMark::event(QEvent* event) {
  if (event->type() == DQ::changeEventType()) update();
  return QWidget::event(event);
}

void BrandMark::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, size_, size_);
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  p.fillPath(clip, pal.glass);
  p.save();
  p.setClipPath(clip);
  if (!image_.isNull()) {
    drawCover(p, image_, box);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    p.drawEllipse(box.center(), size_ / 4, size_ / 4);
  }
  p.restore();
  p.setPen(QPen(withAlpha(Qt::white, pal.dark ? QStringLiteral("1F") : QStringLiteral("59")), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
}

VelinPouch::VelinPouch(QWidget* parent)
    : QWidget(parent), image_(moduleAsset(QStringLiteral("assets/images/pouch_velin.png"))) {
  setFixedSize(side(kWidth), side(kHeight));
}

void VelinPouch::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Fit inside 44 x 49.06, centred.
  const QRectF box(0, 0, kWidth, kHeight);
  const QSizeF s = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
  p.drawImage(QRectF(box.center() - QPointF(s.width(), s.height()) / 2, s), image_);
}

BreathingPouch::BreathingPouch(double extent, QWidget* parent)
    : QWidget(parent),
      side_(extent),
      image_(moduleAsset(QStringLiteral("assets/images/pouch_velin.png"))),
      breath_(new LoopController(kBreathMs, this, LoopController::Pace::Decor)) {
  setFixedSize(side(extent), side(extent));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(breath_, &LoopController::tick, this, qOverload<>(&QWidget::update));
  breath_->start();
}

double BreathingPouch::breath() const { return breath_->value(); }

void BreathingPouch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(side_ / 2, side_ / 2);
  QRadialGradient glow(centre, side_ / 2);
  glow.setColorAt(0, withAlpha(kit::gold, QStringLiteral("3D")));
  glow.setColorAt(1, withAlpha(kit::gold, QStringLiteral("00")));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(centre, side_ / 2, side_ / 2);
  if (image_.isNull()) return;
  const double k = pouchScale(breath_->value());
  p.translate(centre);
  p.scale(k, k);
  const QSizeF s = QSizeF(image_.size()).scaled(QSizeF(VelinPouch::kWidth, VelinPouch::kHeight), Qt::KeepAspectRatio);
  p.drawImage(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s), image_);
}

AvatarView::AvatarView(int avatarId, const QString& name, double size, QWidget* parent)
    : QWidget(parent), size_(size) {
  setFixedSize(side(size), side(size));
  setAvatar(avatarId, name);
}

int AvatarView::randomId(const QString& name) {
  const QString source = name.isEmpty() ? QStringLiteral("沐如") : name;
  int h = 0;
  for (QChar u : source) h = (h * 31 + u.unicode()) % 10007;
  return (h & 3) + 1;
}

int AvatarView::presetOf(int avatarId, const QString& name) {
  return avatarId >= 1 && avatarId <= 4 ? avatarId : randomId(name);
}

void AvatarView::setAvatar(int avatarId, const QString& name) {
  avatarId_ = avatarId;
  name_ = name;
  image_ = moduleAsset(shownAsset());
  update();
}

QString AvatarView::fallbackText() const {
  return name_.isEmpty() ? QStringLiteral("沐") : QString(name_.at(0));
}

void AvatarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const double r = 0.28 * size_;
  const QRectF box(0, 0, size_, size_);
  QPainterPath clip;
  clip.addRoundedRect(box, r, r);
  p.setClipPath(clip);
  if (!image_.isNull()) {
    drawCover(p, image_, box);
    return;
  }
  const QColor accent = DQ::of(this).accent;
  QColor tile = accent;
  tile.setAlphaF(0.1f);
  p.fillPath(clip, tile);
  p.setFont(ts(accent, 0.4 * size_).font());
  p.setPen(accent);
  p.drawText(box, Qt::AlignCenter, fallbackText());
}

}  // namespace halvo::design
