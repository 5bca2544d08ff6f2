// The Windows host program from start to exit (the body of wWinMain), with the engine passed
// in so the tests can run the real entry over a fake engine.
#pragma once

#include "host/engine_hooks.h"

namespace halvo::host {

// Origin and size of the main window, in logical pixels.
inline constexpr int kMainWindowX = 60, kMainWindowY = 60;
inline constexpr int kMainWindowWidth = 1280, kMainWindowHeight = 840;

// 0 after a normal end or when another copy runs; 1 when the main window cannot be made.
int RunHostProgram(const EngineHooks& hooks);
// Gives the process a console for its standard streams.
void OpenDebugConsole();

}  // namespace halvo::host
