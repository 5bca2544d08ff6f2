// The capture picker window on Windows: class "HalvoSpaceCapturePicker", a top-most popup over
// the virtual screen showing the frozen picture, with a modal loop of its own. The rules of
// what each input does live in the core's CapturePicker.
#pragma once

#include <windows.h>

#include <optional>

#include "host/core/capture_picker.h"

namespace halvo::host {

// Runs the picker over `frozen` (not selected into any device context meanwhile). False when the
// window could not be opened; otherwise true, with the state telling done or cancelled.
bool RunCapturePicker(CapturePicker& picker, HBITMAP frozen);

// The top-level window under a screen point that the picker may offer: visible, not minimised,
// not a tool window, larger than 15 x 15; `skip` is never the answer.
std::optional<PickerWindow> TopLevelWindowAt(Point point, HWND skip);

}  // namespace halvo::host
