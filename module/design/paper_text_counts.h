// Work done by every PaperText so far, for the tests and benchmarks.
#pragma once

#include <QtGlobal>

namespace halvo::design {

// Paragraphs laid out by the text shaper (a line too short to reach its width is measured
// without it).
qint64 paperTextParagraphsShaped();
// Lines given by new layouts (a text's lines for a width it had not kept), shaped or not: what
// showing texts costs grows with it.
qint64 paperTextLinesLaidOut();

}  // namespace halvo::design
