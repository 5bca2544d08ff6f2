// The small pictures of the design system, all from the module's own assets: BrandMark (the app
// icon in a rounded glass frame), VelinPouch (the brand pouch) and AvatarView (the user's
// avatar, always one of four preset pictures).
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace halvo::design {

// Registers the module's packaged pictures (":/assets/images/..."); the module is a static
// library, so its resources are not registered until something asks. Safe to call often.
void ensureModuleAssets();
// A packaged picture by its asset path ("assets/images/p1.jpg"); null when missing.
QImage moduleAsset(const QString& assetPath);

class BrandMark : public QWidget {
  Q_OBJECT
public:
  static inline QString assetPath = QStringLiteral("assets/images/app_icon.png");

  explicit BrandMark(double size = 76, double radius = 22, QWidget* parent = nullptr);
  bool hasPicture() const { return !image_.isNull(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

private:
  void applyShadow();
  double size_;
  double radius_;
  QImage image_;
};

class VelinPouch : public QWidget {
  Q_OBJECT
public:
  static constexpr double kWidth = 44;
  static constexpr double kHeight = 49.06;
  explicit VelinPouch(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage image_;
};

class LoopController;

// The letters page's hero mark: a soft gold radial glow under the brand pouch, which breathes
// (scale 0.99 + 0.04 x b, b running 0 -> 1 -> 0, kBreathMs each way). The breath is a decorative
// loop on the shared frame source: it rests while the mark is hidden or its window inactive.
class BreathingPouch : public QWidget {
  Q_OBJECT
public:
  static constexpr int kBreathMs = 1400;
  explicit BreathingPouch(double extent = 84, QWidget* parent = nullptr);
  static double pouchScale(double breath) { return 0.99 + 0.04 * breath; }
  double breath() const;
  LoopController* loop() const { return breath_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double side_;
  QImage image_;
  LoopController* breath_;
};

class AvatarView : public QWidget {
  Q_OBJECT
public:
  // Where the preset pictures live: prefix + N + ".jpg".
  static inline QString assetPrefix = QStringLiteral("assets/images/p");

  AvatarView(int avatarId, const QString& name, double size, QWidget* parent = nullptr);

  // The preset a name falls on when no valid id is given: 1 to 4.
  static int randomId(const QString& name);
  static int presetOf(int avatarId, const QString& name);

  void setAvatar(int avatarId, const QString& name);
  int preset() const { return presetOf(avatarId_, name_); }
  QString shownAsset() const { return assetPrefix + QString::number(preset()) + QStringLiteral(".jpg"); }
  bool showsFallback() const { return image_.isNull(); }
  // The character of the fallback tile.
  QString fallbackText() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int avatarId_;
  QString name_;
  double size_;
  QImage image_;
};

}  // namespace halvo::design
