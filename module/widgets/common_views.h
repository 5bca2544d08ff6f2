// General-purpose views shared by the record, account and community pages and the desktop
// shells: AppCard, AppSectionTitle, PrimaryButton, AppLoadingView, AppEmptyView, UserAvatar,
// ComingSoonPage, and fullImageUrl for image addresses of the service.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMargins>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace halvo {

namespace design {
class LiquidHover;
class PressableScale;
class PaperText;
class DPalette;
}  // namespace design

// The address to load an image of the service from. `apiBase` is the service's API host.
QString fullImageUrl(const QString& path, const QUrl& apiBase);
QString fullImageUrl(const QString& path);

class AppCard : public QWidget {
  Q_OBJECT
public:
  static constexpr double kRadius = 18;

  AppCard(QWidget* child, std::optional<QMargins> padding = {}, std::optional<QMargins> margin = {},
          std::function<void()> onTap = {}, QWidget* parent = nullptr);

  design::LiquidHover* hover() const { return hover_; }
  QWidget* box() const { return box_; }

private:
  QWidget* box_;
  design::LiquidHover* hover_ = nullptr;
};

class AppSectionTitle : public QWidget {
  Q_OBJECT
public:
  AppSectionTitle(const QString& text, QWidget* trailing = nullptr, const QString& badge = QString(),
                  QWidget* parent = nullptr);

  // The badge's text: the theme colour on its own tint, over every ground a title lies on and,
  // in a card that lights up under the pointer, under that card's glow at its strongest.
  static QColor badgeInk(const design::DPalette& palette, const QColor& theme);

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* dot_ = nullptr;
};

class PrimaryButton : public QWidget {
  Q_OBJECT
public:
  static constexpr double kPressedScale = 0.97;
  static constexpr double kDisabledOpacity = 0.5;

  PrimaryButton(const QString& text, std::function<void()> onPressed, const QIcon& icon = QIcon(),
                bool fullWidth = false, double height = 46, QWidget* parent = nullptr);

  bool enabledButton() const { return static_cast<bool>(onPressed_); }
  design::PressableScale* pressable() const { return press_; }
  QWidget* face() const { return face_; }

private:
  std::function<void()> onPressed_;
  design::PressableScale* press_;
  QWidget* face_;
};

class AppLoadingView : public QWidget {
  Q_OBJECT
public:
  explicit AppLoadingView(QWidget* parent = nullptr);
};

class AppEmptyView : public QWidget {
  Q_OBJECT
public:
  AppEmptyView(const QString& emoji, const QString& message, QWidget* parent = nullptr);
};

class UserAvatar : public QWidget {
  Q_OBJECT
public:
  static constexpr double kRing = 1.5;

  UserAvatar(const QString& url, const QString& emoji, double size, QWidget* parent = nullptr);

  enum class Source { Emoji, Asset, Network };
  enum class State { Placeholder, Image, Failed };
  Source source() const { return source_; }
  State state() const { return state_; }
  // What is drawn in the picture's place when there is no picture.
  QString shownEmoji() const;
  QString assetPath() const { return assetPath_; }
  void setImage(const QImage& image);  // a loaded picture, or null for a failure

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString url_;
  QString emoji_;
  double size_;
  Source source_;
  State state_ = State::Placeholder;
  QString assetPath_;
  QImage image_;
};

class ComingSoonPage : public QWidget {
  Q_OBJECT
public:
  ComingSoonPage(const QString& title, const QString& emoji, const QString& message,
                 QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* back_ = nullptr;
};

}  // namespace halvo
