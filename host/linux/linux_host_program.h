// The Linux host program from start to exit, with the engine passed in so the tests can run
// the same program over a fake engine.
#pragma once

#include "host/engine_hooks.h"

namespace halvo::host {

// 0 after a normal end or when another copy runs (it has been woken); 1 when the view cannot
// be made.
int runHostProgram(int argc, char** argv, const EngineHooks& hooks);

}  // namespace halvo::host
