// A short notice in a small window of the program's own, for desktops with no notification
// area to show the tray's balloon (many Linux desktops, a bare X server): without it a failed
// capture would say nothing at all.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace halvo::host {

class HostNotice : public QWidget {
  Q_OBJECT
public:
  explicit HostNotice(QWidget* parent = nullptr);

  // Shows the title and body (plain text) beside `near` (the program's window on the screen),
  // inside `area`, without taking the keyboard focus; it goes by itself after a while, or on a
  // click. A later notice takes the place of one still shown.
  void present(const QString& title, const QString& body, const QRect& near, const QRect& area);
  QString title() const { return title_->text(); }
  QString body() const { return body_->text(); }

  // How long a notice stays (the balloon's time, and a little more to read it).
  static constexpr int kShownMs = 6000;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QLabel* title_;
  QLabel* body_;
  QTimer hideTimer_;
};

}  // namespace halvo::host
