// The text of every kit view: plain text only (never rich text, whatever it looks like), in
// the kit's TextStyle, its colour either fixed or a palette field resolved when painting so a
// palette change recolours it. Wraps, limits lines with an ellipsis, honours line height.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "design/palette.h"
#include "design/ui_scale.h"

namespace halvo::design {

class PaperText : public QWidget {
  Q_OBJECT
public:
  PaperText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

  // Colour from the palette instead of the style's own; `alphaHex` as for withAlpha.
  PaperText& setRole(PaletteRole role, const QString& alphaHex = QString());
  // Colour from a fixed tone (a kit colour, a view's own tone, a money amount's red or green) as
  // text on the current palette's grounds, worked out when painting (toneText, readable_ink.h):
  // the tone where it reads, else moved toward the ink's end just far enough. `tint` as there.
  PaperText& setTone(const QColor& tone, double tint = 0);
  // A wash the text lies on over every ground (a card tinted in its own colour), as the current
  // palette gives it: the role's or tone's colour then reads on each ground and under that wash
  // (readableOnAll), moved no further than it needs.
  PaperText& setWash(std::function<QColor(const DPalette&)> wash);
  // Back to the style's own colour.
  PaperText& clearRole();
  PaperText& setMaxLines(int lines);  // 0 = no limit
  PaperText& setWrap(bool wrap);
  PaperText& setAlignment(Qt::Alignment alignment);

  QString text() const { return text_; }
  void setText(const QString& text);
  const TextStyle& style() const { return style_; }
  void setStyle(const TextStyle& style);
  QColor currentColour() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return wrap_; }
  int heightForWidth(int width) const override;

  // Lays `text` out within `width`; returns the lines' text (the last one elided when cut).
  static QStringList layoutLines(const QString& text, const TextStyle& style, double width, int maxLines,
                                 bool wrap);
  // How many times this text was laid out (layouts are kept per width until the text, style or
  // line limit changes).
  int layouts() const { return layouts_; }
  // Lines drawn by all paints so far: a paint draws only the lines its exposed part crosses, so
  // a long text costs what is on screen.
  qint64 linesDrawn() const { return linesDrawn_; }
  // Times this text's width was measured or its lines broken or elided so far: each shapes the
  // text anew, which the first frame of a page of texts pays for every one of them.
  int measures() const { return measures_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QString text_;
  TextStyle style_;
  std::optional<PaletteRole> role_;
  QString roleAlpha_;
  std::optional<QColor> tone_;
  double toneTint_ = 0;
  std::function<QColor(const DPalette&)> wash_;
  int maxLines_ = 0;
  bool wrap_ = false;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;

  // Layouts asked for again and again (height for width, paint) at the same few widths (a layout
  // settling tries some): the last kWidthsKept kept, for wrapped lines and for the line as drawn
  // when it does not wrap.
  static constexpr int kWidthsKept = 4;
  struct Kept {
    double width = -1;
    bool wrap = false;
    QStringList lines;
  };
  const QStringList& linesFor(double width, bool wrap) const;
  void forgetLayouts();
  mutable QList<Kept> kept_;  // the most recently used first
  mutable int layouts_ = 0;
  // The size hint, asked for by every layout pass: measured once per text, style and limit.
  mutable std::optional<QSize> hint_;
  // The width of the text on one line, measured once per text and style (-1: not yet).
  double naturalWidth() const;
  mutable double natural_ = -1;
  // A wrapped text's paragraphs on one line each: the widest one's width (each measured once per
  // text and style, the first kMeasured of them) and how many there are. A width every paragraph
  // fits in, with its last glyph's overhang, takes every paragraph as one line, without a layout.
  static constexpr int kMeasured = 256;
  void measureParagraphs() const;
  mutable double widestParagraph_ = -1;  // -1: not measured yet
  mutable double fitsFrom_ = 0;
  mutable int paragraphs_ = 0;
  // Whether every paragraph was measured and is one line as it is (not empty, no tab).
  mutable bool paragraphsAsLines_ = false;
  mutable int measures_ = 0;
  qint64 linesDrawn_ = 0;
};

}  // namespace halvo::design
