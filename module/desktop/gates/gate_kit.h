// Small pieces the desktop's first screens share: the page backdrop with a centred, scrolling
// column and the outlined and link buttons. The service web site's pages and the system
// browser are in services/url_launcher.h.
#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "services/url_launcher.h"

class QVBoxLayout;

namespace halvo::desktop {

// The page colour of the palette behind a column at most `maxWidth` wide, centred and
// scrolling when the window is too low. Widgets go into column().
class GatePage : public QWidget {
  Q_OBJECT
public:
  explicit GatePage(int maxWidth, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  QWidget* columnHost() const { return host_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* host_;
  QVBoxLayout* column_;
};

// A plain-text push button, filled, outlined or a bare (underlined) text in `colour`,
// restyled from the palette when it changes.
class GateButton : public QPushButton {
  Q_OBJECT
public:
  enum class Look { Filled, Outlined, Link, Text };
  GateButton(const QString& text, Look look, std::function<QColor(const QWidget*)> colour,
             QWidget* parent = nullptr);
  void setFontSize(double px);
  // Busy: a small white spinner takes the text's place (filled buttons).
  void setBusy(bool busy);
  bool busy() const { return dots_ != nullptr; }
  QString label() const { return label_; }
  void setLabel(const QString& label);

protected:
  bool event(QEvent* event) override;

private:
  void restyle();
  void placeDots();
  Look look_;
  QString label_;
  QWidget* dots_ = nullptr;
  std::function<QColor(const QWidget*)> colour_;
  double fontPx_ = 14;
  QColor styled_;
  bool dark_ = false;
};

// The accent colour of the palette above `w`.
QColor accentOf(const QWidget* w);

}  // namespace halvo::desktop
