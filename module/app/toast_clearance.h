// The property that keeps a widget clear of the app's short messages (toasts): a widget inside
// the messenger's root with it set to true is never covered by one; toasts stand above it.
#pragma once

namespace halvo {

inline constexpr const char* kKeepClearOfToasts = "keepClearOfToasts";

}  // namespace halvo
