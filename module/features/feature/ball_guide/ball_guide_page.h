// "闪控球怎么用": how the floating capture ball of the phone build is used, in three steps, a
// privacy note and the ball service's status, which on this platform ends as unsupported.
#pragma once

#include "core/async/task.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo::design {
class PaperText;
}

namespace halvo::feature {

class BallGuidePage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit BallGuidePage(QWidget* parent = nullptr);
  // True until the ball service has answered.
  bool checking() const { return checking_; }
  QString statusText() const;
  void refresh() override;
  // Hands the theme colour and the dark flag to the ball service; nothing is awaited.
  void pushStyle();
  // Asks the ball service whether it runs; the status follows when the page is still there.
  Task<> sync();
  // One step card: the title as a kicker in `colour`, the text and a smaller note below.
  QWidget* step(const QString& text, const QString& title, const QString& note, const QColor& colour);

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool checking_ = true;
  QVBoxLayout* kickerSlot_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace halvo::feature
