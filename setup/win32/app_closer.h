// Finding and closing running copies of the host program before its files are touched.
#pragma once

#include <windows.h>

#include <vector>

namespace halvo::setup {

// Ids of processes named like the host program (any letter case), leaving out this process
// and processes of other sessions: an elevated setup must not end another user's program.
void listAppPids(std::vector<DWORD>& pids);

bool isAppRunning();  // a listed process, or the host's mutex can be opened
bool waitAppGone(int limitMs);
void closeRunningApp();

}  // namespace halvo::setup
