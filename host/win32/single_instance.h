// One running copy: a named mutex held for the life of the process. A second copy posts a
// private message to the first one's main window and ends. The installer tests the same mutex.
#pragma once

namespace halvo::host {

inline constexpr const wchar_t* kSingleInstanceMutex = L"Global\\HalvoSpaceDesktop.Mutex.v1";

// True when another copy holds the mutex (it has been told, when it has a window yet).
bool AnotherInstanceRunning();

}  // namespace halvo::host
