// The line icons of the desktop's first screens (fields, eye toggle, WeChat, refresh, upload),
// painted in a colour that follows the palette unless one is given.
#pragma once

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <optional>

namespace halvo::desktop {

class GateIcon : public QWidget {
  Q_OBJECT
public:
  enum class Kind { Mail, Lock, Key, Person, Eye, EyeOff, WeChat, Refresh, Upload };
  GateIcon(Kind kind, double size, std::optional<QColor> colour = {}, QWidget* parent = nullptr);
  Kind kind() const { return kind_; }
  void setKind(Kind kind);

  static void paint(QPainter& p, Kind kind, const QRectF& box, const QColor& colour);
  // The icon as a button icon of `size` logical pixels (drawn at twice the resolution).
  static QIcon icon(Kind kind, const QColor& colour, int size);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  Kind kind_;
  std::optional<QColor> colour_;
};

}  // namespace halvo::desktop
