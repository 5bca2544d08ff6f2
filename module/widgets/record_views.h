// Small views the records pages share (diary, vault, to-dos, ledger, drift, the capture sheet,
// the letters' detail): a hairline, a picture's rounded thumbnail, the to-dos' check box, and the
// helper that empties a container before it is filled again.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

#include "widgets/tipcase_views.h"

class QLayout;

namespace halvo::diary {

// A picture of a fixed square size with rounded corners, or a block in the sunken colour when
// there is none (a screenshot's thumbnail).
class ShotThumb : public QWidget {
public:
  ShotThumb(const QImage& image, int size, double radius, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage image_;
  double radius_;
};

// A 1 px line in the palette's hairline colour.
QWidget* hairline();
// Removes and deletes (later) every item of a layout.
void clearLayout(QLayout* layout);

}  // namespace halvo::diary

namespace halvo::todo {

// A check box: square with corners of 6 (the list) or round (the detail page).
class CheckMark : public tipcase::Tappable {
  Q_OBJECT
public:
  CheckMark(bool checked, bool round, const QColor& colour, std::function<void()> onTap,
            QWidget* parent = nullptr);
  bool checked() const { return checked_; }
  void setChecked(bool checked);
  void setColour(const QColor& colour);
  QSize sizeHint() const override { return QSize(22, 22); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool checked_;
  bool round_;
  QColor colour_;
};

}  // namespace halvo::todo
