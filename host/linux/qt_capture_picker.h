// The capture picker on Linux: a full-screen overlay showing the frozen picture, driven by the
// core's CapturePicker rules and drawn from its frame layout.
#pragma once

#include <QImage>
#include <QWidget>

#include "host/core/capture_picker.h"
#include "host/linux/x11_windows.h"

namespace halvo::host {

class QtCapturePicker : public QWidget {
  Q_OBJECT
public:
  QtCapturePicker(CapturePicker& state, const QImage& frozen);
  // Shows the overlay and waits in a local event loop until a selection or a cancel; false
  // when the overlay could not be shown.
  bool Run();

  // Offered windows: viewable, not minimised, not override-redirect, more than 15 x 15.
  static std::optional<PickerWindow> TopLevelWindowAt(const std::vector<X11WindowInfo>& windows, Point p,
                                                      quint64 skip);

signals:
  void finished();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  Point screenPoint(const QPointF& local) const;
  void after(bool redraw);
  void updateCursor();

  CapturePicker& state_;
  QImage frozen_;
  std::vector<X11WindowInfo> windows_;
  WindowAtPoint windowAt_;
};

}  // namespace halvo::host
