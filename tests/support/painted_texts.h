// The texts a window draws and the fonts it asks for them, read from a paint of the window onto a
// device that draws nothing and notes every text item it is given. Effects are switched off for
// the paint (a surface drawn through a picture would draw its texts into that picture, where no
// engine but the raster one sees them) and back on after.
#pragma once

#include <QGraphicsEffect>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace halvo::test {

// One text as drawn: the text and the font asked for it (families as asked, before any
// fallback: the program that shows it resolves them the same way).
struct PaintedText {
  QString text;
  QString families;  // joined with ","
  double pixelSize = 0;
  int weight = 400;
  bool italic = false;

  friend bool operator==(const PaintedText&, const PaintedText&) = default;
  friend bool operator<(const PaintedText& a, const PaintedText& b) {
    return std::tie(a.text, a.families, a.pixelSize, a.weight, a.italic) <
           std::tie(b.text, b.families, b.pixelSize, b.weight, b.italic);
  }
};

class TextRecordingEngine : public QPaintEngine {
public:
  TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    const QString text = item.text().trimmed();
    if (text.isEmpty()) return;
    const QFont f = item.font();
    const double px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    texts.push_back({text, f.families().isEmpty() ? f.family() : f.families().join(QLatin1Char(',')), px,
                     static_cast<int>(f.weight()), f.italic()});
  }
  Type type() const override { return QPaintEngine::User; }

  std::vector<PaintedText> texts;
};

class TextRecordingDevice : public QPaintDevice {
public:
  explicit TextRecordingDevice(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<PaintedText>& texts() { return engine_.texts; }

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return size_.width();
      case PdmHeight:
        return size_.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      case PdmDepth:
        return 32;
      case PdmNumColors:
        return INT_MAX;
      default:
        return 0;
    }
  }

private:
  QSize size_;
  mutable TextRecordingEngine engine_;
};

// The texts `window` shows, each once, in order (a text drawn twice with one font counts once).
inline std::vector<PaintedText> paintedTexts(QWidget* window) {
  std::vector<QGraphicsEffect*> switched;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->graphicsEffect() && w->graphicsEffect()->isEnabled()) {
      switched.push_back(w->graphicsEffect());
      w->graphicsEffect()->setEnabled(false);
    }
  }
  TextRecordingDevice device(window->size());
  window->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  for (QGraphicsEffect* e : switched) e->setEnabled(true);
  std::vector<PaintedText> texts = std::move(device.texts());
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

}  // namespace halvo::test
