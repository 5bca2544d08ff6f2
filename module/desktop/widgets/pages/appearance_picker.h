// The first-run colour picker: twelve theme colours, a tap applies one at once (the whole app
// recolours behind the dialog), and either button records that the choice was made, so the
// picker does not come back. A click outside does not close it.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "core/async/task.h"

namespace halvo {
class AppearanceService;
class DesktopSettings;
}  // namespace halvo

namespace halvo::desktop {

// The picker's colour text to colour: "#RRGGBB" (any case) as an opaque colour; any other text
// gives the first swatch, #D9A441.
QColor pickerHex(const QString& text);

class AppearancePickerView : public QWidget {
  Q_OBJECT
public:
  static const QStringList& swatches();
  static constexpr double kSwatch = 38;
  static constexpr double kGap = 14;

  // `onFinish` runs after either button stored the choice.
  AppearancePickerView(AppearanceService* appearance, DesktopSettings* settings,
                       std::function<void()> onFinish, QWidget* parent = nullptr);

  // The label of "就它了" on the chosen colour: white where it reads there, else the nearest ink
  // that does.
  static QColor confirmLabel(const QColor& chosen);
  // The swatch shown selected: the one equal to the stored theme colour (ignoring case), or -1.
  int selectedIndex() const;
  QRectF swatchRect(int index) const;
  QRectF defaultButtonRect() const;  // "先用默认"
  QRectF confirmButtonRect() const;  // "就它了"
  void pick(int index);
  Task<> finish();
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int perRow() const;
  double swatchesTop() const { return 86; }
  double buttonsTop() const;

  QPointer<AppearanceService> appearance_;
  QPointer<DesktopSettings> settings_;
  std::function<void()> onFinish_;
  bool finishing_ = false;
};

// Opens the picker modally over the window of `context`; completes when it has closed.
Task<> runAppearancePicker(QWidget* context);

}  // namespace halvo::desktop
