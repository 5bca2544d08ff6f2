// The crash report under Wine: a program that faults, or calls abort(), leaves one entry in its
// crash log naming what happened and the frames on the way, as module+offset that point into
// the functions it passed through (crash_report_probe.exe says where they lie).
#include <windows.h>

#include <gtest/gtest.h>

#include "beside_this_program.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

DWORD run(const std::wstring& command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring line = command;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0xFFFFFFFF;
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The offset a function of the probe starts at, from its facts file.
unsigned long long factOf(const std::string& facts, const std::string& name) {
  std::istringstream in(facts);
  std::string key;
  std::string value;
  while (in >> key >> value)
    if (key == name) return std::stoull(value, nullptr, 16);
  return 0;
}

struct Case {
  const wchar_t* mode;
  DWORD exitCode;           // 77: the filter that was there before the report got the exception
  const char* what;         // the entry's first line starts so
  // The frames that must be there, in this order, each inside the probe's function (within
  // 0x60 bytes of its start).
  std::vector<std::string> frames;
};

TEST(CrashReportWine, AFaultOrAnAbortLeavesOneEntryWithItsFramesInTheCrashLog) {
  const std::wstring probe = besideThisProgram(L"crash_report_probe.exe");
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring log = std::wstring(temp) + L"halvo_crash_report\\desktop_crash.log";
  const std::wstring facts = std::wstring(temp) + L"halvo_crash_report_facts.txt";
  const std::vector<Case> cases = {
      {L"fault", 77, "unhandled exception 0xc0000005 (access violation: writing 0x10) at crash_report_probe.exe+0x",
       {"writeNowhere", "breakHere"}},
      {L"abort", 3, "abort(), thread ", {"breakHere"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    DeleteFileW(log.c_str());
    RemoveDirectoryW((std::wstring(temp) + L"halvo_crash_report").c_str());
    DeleteFileW(facts.c_str());
    EXPECT_EQ(run(L"\"" + probe + L"\" \"" + log + L"\" " + c.mode + L" \"" + facts + L"\""), c.exitCode);

    // The folder is made when missing; the entry is in the app module's format.
    const std::string text = readAll(log);
    const std::regex entry(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\] crash\n([^\n]*)\n((?:  #\d+ [^\n]*\n)+)\n$)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(text, parts, entry)) << text;
    EXPECT_EQ(parts[1].str().rfind(c.what, 0), 0u) << text;

    // Frames in the probe, in the order of the calls (innermost first).
    const std::string allFacts = readAll(facts);
    std::vector<unsigned long long> offsets;
    const std::regex frame(R"(  #\d+ crash_report_probe\.exe\+0x([0-9a-f]+)\n)");
    std::string frames = parts[2].str();
    for (std::sregex_iterator it(frames.begin(), frames.end(), frame), end; it != end; ++it)
      offsets.push_back(std::stoull((*it)[1].str(), nullptr, 16));
    size_t next = 0;
    for (const std::string& function : c.frames) {
      const unsigned long long start = factOf(allFacts, function);
      ASSERT_NE(start, 0u) << allFacts;
      while (next < offsets.size() && !(offsets[next] > start && offsets[next] <= start + 0x60)) ++next;
      EXPECT_LT(next, offsets.size()) << "no frame in " << function << " (at +0x" << std::hex << start << ")\n"
                                      << text;
      ++next;
    }
  }
}

}  // namespace
