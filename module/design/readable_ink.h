// Text over a ground that changes under it (a gradient, a tint over its own shadow).
#pragma once

#include <QColor>
#include <QFont>
#include <QList>

namespace halvo::design {

class DPalette;

// The contrast text of `font` needs, as the web's accessibility guidelines measure it: 3 for large
// text (24 px, or 19 px bold), 4.5 for the rest.
double textRatio(const QFont& font);

// What text lies on in the views of `palette`: the page, a card, a sunken field, and the page under
// the paper pages' aura where its theme-coloured glow is strongest (AuraBackground's first blob).
QList<QColor> textGrounds(const DPalette& palette);

// A fixed colour as the colour of text (a kit colour, a view's own tone, the ledger's red and green,
// a grey): itself where it reads at `ratio` on every one of textGrounds, else moved
// toward the ink's end just far enough that it does (readableOn). `tint`, when above 0, is the alpha
// at which the same colour lies under the text (a chip's or a badge's fill): the grounds are then
// that tint over each of them. The theme colour's own text is the palette's accentText.
QColor toneText(const DPalette& palette, const QColor& tone, double tint = 0, double ratio = 4.5);

// The text colour nearest `text` that reads at `ratio` on every one of `grounds`: `text` itself when
// it does, else moved toward white or toward black, whichever needs the shorter way. When neither
// end reads on all of them (white and black each fail on one end of a gradient from a dark to a
// light colour) the colour along either way whose worst contrast is highest.
QColor readableOnAll(const QColor& text, const QList<QColor>& grounds, double ratio = 4.5);

}  // namespace halvo::design
