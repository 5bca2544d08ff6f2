// Pieces shared by the full window's companion pages: a scrolling page that lets the window's
// backdrop show through, and a card that answers hover and taps.
#pragma once

#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace halvo::desktop {

// No frame, no horizontal bar, and nothing painted under `content` by the area or its viewport.
void setUpSeeThroughScroll(QScrollArea* area, QWidget* content);

class TapCard : public QWidget {
public:
  TapCard(std::function<void()> onTap, QWidget* parent);
  bool hovered() const { return hovered_; }

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  std::function<void()> onTap_;
  bool hovered_ = false;
};

}  // namespace halvo::desktop
