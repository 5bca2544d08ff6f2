#pragma once

#include <QString>

namespace halvo {

// The module's sources are UTF-8: u("…") turns one of their literals (the UI's Chinese texts
// included) into a QString.
inline QString u(const char* text) { return QString::fromUtf8(text); }

}  // namespace halvo
