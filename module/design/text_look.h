// Changes of the text scale and family (design/ui_scale.h), announced. Whatever keeps a measure
// of text (a size hint, a line's width, a size fixed when its view was made) listens: a page
// already on screen measures and lays itself out again, as one made after the change does.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace halvo::design {

class TextLook : public QObject {
  Q_OBJECT
public:
  static TextLook* instance();
  // Counts the changes so far: a measure taken at another count is stale.
  static quint64 count();
signals:
  void changed();
};

// Calls `remeasure` (when given) on every change of the text look, then lays `view` out again and
// repaints it; the connection ends with the view.
void onTextLook(QWidget* view, std::function<void()> remeasure = {});
// Fixes `view` to its size hint now and again after every change of the text look.
void fixToHint(QWidget* view);

}  // namespace halvo::design
