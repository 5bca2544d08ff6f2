// Whether the system asks applications to turn animations off (an accessibility setting). Read
// from Windows' client-area animation switch; elsewhere animations stay on. Tests and the
// gallery set an override.
#pragma once

#include <optional>

namespace halvo::desktop {

bool systemReducesMotion();
// None: ask the system again.
void overrideReducedMotion(std::optional<bool> reduced);

}  // namespace halvo::desktop
