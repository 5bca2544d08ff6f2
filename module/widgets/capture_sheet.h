// The capture sheet: a centred card over a dimmed window for one picture file, which turns the
// picture into a diary entry. While the service reads the picture it shows a progress bar; then
// the recognised title and text to correct, and the save. A tap beside the card puts the
// picture aside. The creator closes the sheet in `onDone`.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "widgets/capture_sheet_state.h"

class QVBoxLayout;

namespace halvo {
class Clock;
namespace design {
class GlowButton;
class PaperField;
class PaperText;
}  // namespace design
}  // namespace halvo

namespace halvo::feature {

// The thin bar of the recognition's progress.
class SheetProgressBar : public QWidget {
  Q_OBJECT
public:
  explicit SheetProgressBar(QWidget* parent = nullptr);
  void setValue(double percent);
  double fraction() const { return fraction_; }
  QSize sizeHint() const override { return QSize(120, 4); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  double fraction_ = 0;
};

class ScreenCaptureSheet : public QWidget {
  Q_OBJECT
public:
  static constexpr double kWidthShare = 0.88;
  static constexpr int kMaxCardWidth = 560;

  // `clock` drives the progress (the system clock when none).
  ScreenCaptureSheet(QString imagePath, std::function<void()> onDone, bool autoSave = false,
                     bool quiet = false, Clock* clock = nullptr, QWidget* parent = nullptr);

  ScreenCaptureSheetState* state() const { return state_; }
  QWidget* card() const { return card_; }
  void refresh();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

private:
  void build();
  void placeCard();

  ScreenCaptureSheetState* state_;
  QWidget* card_ = nullptr;
  QVBoxLayout* cardLayout_ = nullptr;
  design::PaperText* status_ = nullptr;
  QWidget* waiting_ = nullptr;
  SheetProgressBar* bar_ = nullptr;
  QWidget* editing_ = nullptr;
  QWidget* failRow_ = nullptr;
  design::PaperText* failText_ = nullptr;
  design::PaperText* tagsLine_ = nullptr;
  QVBoxLayout* buttonHost_ = nullptr;
  design::GlowButton* saveButton_ = nullptr;
  QString saveLabel_;
  bool started_ = false;
  bool pressedOutside_ = false;
};

}  // namespace halvo::feature
