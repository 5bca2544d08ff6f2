// Pieces shared by the full window's companion pages: a scrolling page that lets the window's
// backdrop show through, and a card that answers hover and taps.
#pragma once

#include <QColor>
#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace halvo::design {
class DPalette;
}

namespace halvo::desktop {

// A hint's muted ink as text on these pages: moved toward the ink's end (readableOn) just as far
// as it must to read on the page, on the page under the backdrop's theme-coloured glow where it is
// strongest (its first blob, AmbientPainter and AuraBackground), and on `card` (the tiles).
QColor backdropText(const design::DPalette& palette, const QColor& text, const QColor& card);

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
