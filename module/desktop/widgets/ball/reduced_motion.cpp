#include "desktop/widgets/ball/reduced_motion.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace halvo::desktop {

namespace {
std::optional<bool>& overridden() {
  static std::optional<bool> value;
  return value;
}
}  // namespace

bool systemReducesMotion() {
  if (overridden()) return *overridden();
#ifdef Q_OS_WIN
  BOOL animate = TRUE;
  if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) return animate == FALSE;
#endif
  return false;
}

void overrideReducedMotion(std::optional<bool> reduced) { overridden() = reduced; }

}  // namespace halvo::desktop
