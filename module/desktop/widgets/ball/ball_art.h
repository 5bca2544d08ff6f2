// The drawings of the floating ball: the face (one of six painted arts with the style's avatar
// picture on it) and the three overlays around it (aura arcs, pulse rings, pending badge). All
// of it is computed at paint time from a few inputs; painters compare their inputs so that a ball
// whose animations stand still is not repainted.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "desktop/desktop_constants.h"

class QPainter;

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::desktop {

// Linear in every channel, alpha included.
QColor mixBall(const QColor& a, const QColor& b, double t);

// The timing curves of the ball, cubic Bezier from (0, 0) to (1, 1).
double easeOutCurve(double t);         // (0, 0, 0.58, 1)
double easeInOutCurve(double t);       // (0.42, 0, 0.58, 1)
double easeInOutCubicCurve(double t);  // (0.645, 0.045, 0.355, 1)

struct DesktopBallStyle {
  const char* label;
  const char* caption;
  const char* asset;
};
const std::array<DesktopBallStyle, 4>& desktopBallStyles();
// The avatar preset of a style: its asset for 0..3, empty otherwise.
QString ballAssetOf(int style);

class BallSilhouette {
public:
  static constexpr double kFace = 84;  // the face is drawn on an 84 x 84 canvas centred at (42, 42)
  static QSizeF artOf(int style);
  static QRectF artRect(int style, double factor);
  static QPainterPath pathOf(int style, const QRectF& rect);
  static QPainterPath squarePath(double side, double radius);
};

// A four-pointed star: eight vertices, at `radius` for even ones and 0.34 radius for odd ones.
void paintSparkle(QPainter& p, QPointF centre, const QColor& colour, double radius);
// The category icon: a white line drawing `size` across centred at `centre`.
void paintCategoryIcon(QPainter& p, ContextIcon icon, QPointF centre, double size);

struct BallFacePainter {
  QColor themeColor;
  QColor secondaryColor;
  bool hovered = false;
  int style = 0;
  double breath = 0;
  std::optional<ContextIcon> icon;
  double cornerRadius = 0;
  bool square = false;
  double squareSize = 0;

  bool mascotColours() const { return style > 3; }
  // The art rectangle this face uses (5 % larger at full breath, never in the square form).
  QRectF rect() const;
  // Fill, gloss, outline and decoration (or the icon) on the 84 x 84 canvas.
  void paint(QPainter& p) const;
  void paintIcon(QPainter& p) const;
  friend bool operator==(const BallFacePainter&, const BallFacePainter&) = default;
};

// The face with its avatar: the painter, then the picture clipped to a circle (or to the
// rounded square of the square form) with its border. When the face shows the category icon, the
// icon is drawn over the picture so that it is seen.
void paintBallFace(QPainter& p, const BallFacePainter& face, const QPixmap& avatar);

struct AuraPainter {
  double progress = 0;
  QSizeF artSize;
  QColor innerColor, middleColor, outerColor;

  // The factor that keeps the outer arc within 39 px of the centre.
  static double kOf(QSizeF artSize);
  void paint(QPainter& p, QSizeF box) const;
  friend bool operator==(const AuraPainter&, const AuraPainter&) = default;
};

struct PulsePainter {
  double progress = 0;
  QSizeF artSize;
  QColor ringColor, arcColor;

  // The growth that takes the larger half-axis to 39 px.
  static double growthOf(QSizeF artSize);
  // Width of ring `delay` (0 or 0.34) at `progress`; 0 when the ring is not drawn.
  static double ringWidth(double progress, double delay);
  static double arcWidth(double progress);  // 0 when not drawn
  void paint(QPainter& p, QSizeF box) const;
  friend bool operator==(const PulsePainter&, const PulsePainter&) = default;
};

struct DotMatrixPainter {
  double progress = 0;
  static double dotRadius(double progress, int i);
  void paint(QPainter& p, QSizeF box) const;
  friend bool operator==(const DotMatrixPainter&, const DotMatrixPainter&) = default;
};

// The avatar picture of a preset: loaded from the module's assets through the shared picture
// cache; after a load error it retries, 0.7 s, 1.4 s and 2.1 s after the failures, each time
// after dropping the picture from the cache; after the third failed reload it stays empty.
class BallAvatar {
public:
  using Loader = std::function<QPixmap(const QString& asset)>;
  static constexpr int kMaxRetries = 3;
  static constexpr std::chrono::milliseconds kRetryStep{700};

  // `changed` is called when a picture arrives or goes.
  BallAvatar(Clock* clock, std::function<void()> changed, Loader loader = {});
  ~BallAvatar();

  void setAsset(const QString& asset);
  const QString& asset() const { return asset_; }
  const QPixmap& picture() const { return picture_; }
  int retries() const { return retries_; }
  bool armed() const { return armed_; }
  // "<asset>#<retries>": a new key loads afresh.
  QString key() const { return asset_ + QLatin1Char('#') + QString::number(retries_); }

  // Reads the asset from ":/" + asset, through QPixmapCache.
  static QPixmap loadFromAssets(const QString& asset);

private:
  void load();
  void armRetry();

  Clock* clock_;
  std::function<void()> changed_;
  Loader loader_;
  QString asset_;
  QPixmap picture_;
  int retries_ = 0;
  bool armed_ = false;
  std::unique_ptr<PeriodicTimer> retryTimer_;
};

}  // namespace halvo::desktop
