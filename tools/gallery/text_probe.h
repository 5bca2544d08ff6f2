// Every text the views draw, as they draw it. The gallery links QPainter's text calls through
// wrappers (`--wrap` in tools/gallery/CMakeLists.txt: the calls made by the app module and the
// gallery, not those inside Qt's own widgets), so while a probe is open each text painted into its
// picture is noted with where it lands, its font, pen and the widget that painted it; or left out,
// which gives the picture of what lies behind the texts.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace halvo::gallery {

struct DrawnText {
  QString text;
  QRectF box;  // in the picture (the window's coordinates)
  QFont font;
  QColor pen;                // with the painter's opacity in its alpha
  QPointer<QWidget> widget;  // the widget whose paint drew it
};

class TextProbe {
public:
  // Renders `window` whole into a picture of its size; `withText` false leaves out every text the
  // probe sees. `noted`, when given, receives the texts drawn into the picture or into a picture of a
  // widget of the window's (a surface's, a frosted backdrop's), where the widget stands; `elsewhere`
  // counts texts drawn meanwhile into other pictures.
  static QImage render(QWidget* window, bool withText, QList<DrawnText>* noted = nullptr,
                       int* elsewhere = nullptr);
};

}  // namespace halvo::gallery
