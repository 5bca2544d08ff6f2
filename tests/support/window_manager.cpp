#include "support/window_manager.h"

namespace halvo::test {

QString openboxConfigPath() { return QStringLiteral(HALVO_OPENBOX_RC); }

}  // namespace halvo::test
