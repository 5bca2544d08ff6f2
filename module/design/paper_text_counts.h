// Work done by every PaperText so far, for the tests and benchmarks.
#pragma once

#include <QtGlobal>

namespace halvo::design {

// Paragraphs laid out by the text shaper (a line too short to reach its width is measured
// without it).
qint64 paperTextParagraphsShaped();

}  // namespace halvo::design
