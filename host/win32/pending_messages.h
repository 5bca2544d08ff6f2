// The nested message pumps that keep the window alive while the host waits (the capture
// settling, the update unpacking, the picker).
#pragma once

#include <windows.h>

namespace halvo::host {

// Dispatches the messages queued for this thread. A WM_QUIT met there (the window was closed
// meanwhile) is posted again for the program's own loop, which would otherwise wait for ever
// without a window, and the answer is false: stop pumping then, or the quit comes round again.
bool DispatchPendingMessages();

// For a loop that took a WM_QUIT with GetMessage itself: puts it back for the program's loop.
inline void RepostQuit(const MSG& quit) { PostQuitMessage(static_cast<int>(quit.wParam)); }

}  // namespace halvo::host
