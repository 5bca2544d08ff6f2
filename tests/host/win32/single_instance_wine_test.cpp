#include <windows.h>

#include <gtest/gtest.h>

#include "beside_this_program.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

PROCESS_INFORMATION start(const std::wstring& exe, const std::wstring& log) {
  std::wstring command = L"\"" + exe + L"\" \"" + log + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                 &process);
  return process;
}

std::string readAll(const std::wstring& path) {
  std::ifstream in(path.c_str());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool waitFor(const std::wstring& log, const std::string& line) {
  for (int i = 0; i < 200; ++i) {
    if (readAll(log).find(line) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

DWORD finish(PROCESS_INFORMATION& process, DWORD timeout) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, timeout) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(SingleInstanceWine, SecondCopyHandsOverToTheFirstAndEnds) {
  const std::wstring exe = besideThisProgram(L"fake_desk_win.exe");
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring firstLog = std::wstring(temp) + L"halvo_first.log";
  const std::wstring secondLog = std::wstring(temp) + L"halvo_second.log";
  DeleteFileW(firstLog.c_str());
  DeleteFileW(secondLog.c_str());

  SetEnvironmentVariableW(L"HALVO_ALT_RENDERER", L"1x");
  PROCESS_INFORMATION first = start(exe, firstLog);
  ASSERT_NE(first.hProcess, nullptr);
  ASSERT_TRUE(waitFor(firstLog, "ready option3=2")) << readAll(firstLog);
  HWND window = nullptr;
  for (int i = 0; i < 100 && !window; ++i, Sleep(50))
    window = FindWindowW(L"DESK_RUNNER_WIN32_WINDOW", nullptr);
  ASSERT_NE(window, nullptr);

  SetEnvironmentVariableW(L"HALVO_ALT_RENDERER", L"12345678");
  PROCESS_INFORMATION second = start(exe, secondLog);
  ASSERT_NE(second.hProcess, nullptr);
  EXPECT_EQ(finish(second, 10000), 0u);
  EXPECT_EQ(readAll(secondLog), "");  // it never made an engine

  // The first copy was woken; its app answered with quit, and it ended normally.
  EXPECT_TRUE(waitFor(firstLog, "event onSecondInstance")) << readAll(firstLog);
  EXPECT_EQ(finish(first, 10000), 0u);

  // The mutex went with the first copy: the next start runs as the only one.
  PROCESS_INFORMATION third = start(exe, secondLog);
  EXPECT_TRUE(waitFor(secondLog, "ready option3=0")) << readAll(secondLog);
  TerminateProcess(third.hProcess, 0);
  finish(third, 5000);
  SetEnvironmentVariableW(L"HALVO_ALT_RENDERER", nullptr);
}

}  // namespace
