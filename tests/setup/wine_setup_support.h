// Helpers for the Wine tests that run the real setup program: starting programs, files,
// registry, shell folders, the setup log and setup programs built around a stand-in host.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvo::setup::wine {

namespace fs = std::filesystem;

// The Windows path of a file the build made (a Unix path, seen through drive Z:).
fs::path fromUnixPath(const char* unixPath);
fs::path setupStub();    // HalvoSetup.exe without a package
fs::path standinHost();  // the stand-in host program

fs::path testRoot();  // C:\halvo-setup-test, made on first use

struct Started {
  HANDLE process = nullptr;
  DWORD pid = 0;
};
Started start(const fs::path& exe, const std::wstring& arguments);
// The exit code, or -1 when the program did not end in time (it is then terminated).
int waitExit(Started& started, DWORD timeoutMs = 90000);
int run(const fs::path& exe, const std::wstring& arguments, DWORD timeoutMs = 90000);
bool processAlive(DWORD pid);
void terminateHosts();  // every process named 禾沃笺匣.exe

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs, DWORD stepMs = 100);

std::string readBytes(const fs::path& path);
void writeBytes(const fs::path& path, const std::string& bytes);

// A folder's files by relative path ("/" separated) with their bytes.
using Tree = std::map<std::string, std::string>;
void writeTree(const fs::path& folder, const Tree& tree);
// Every file in tree is in folder with the same bytes; reports the first difference.
::testing::AssertionResult holdsTree(const fs::path& folder, const Tree& tree);

std::optional<std::wstring> regString(HKEY root, const std::wstring& key, const wchar_t* value);
std::optional<DWORD> regDword(HKEY root, const std::wstring& key, const wchar_t* value);
bool regKeyExists(HKEY root, const std::wstring& key);
// reg.exe's exit code for "reg query <key>" (0: the key exists).
int regQuery(const std::wstring& key);

fs::path shellFolder(int csidl);
fs::path tempFolder();
// The target of a shortcut file, empty when it cannot be read.
std::wstring shortcutTarget(const fs::path& link);

// Reads what the setup programs appended to the setup log since the last mark.
class SetupLog {
public:
  SetupLog() { mark(); }
  void mark();
  std::wstring sinceMark() const;
  bool contains(const std::wstring& text) const { return sinceMark().find(text) != std::wstring::npos; }

private:
  uintmax_t offset_ = 0;
};

// Builds a setup program around the stub from a tree; the host stand-in is added as
// 禾沃笺匣.exe unless withHost is false.
fs::path buildSetup(const fs::path& output, const Tree& tree, bool withHost = true);
// A setup program with a hand-made payload (damaged or hostile packages).
fs::path buildRawSetup(const fs::path& output, const std::string& payload);

// Removes every trace of the product from the prefix: hosts, keys, shortcuts.
void resetProductState();

}  // namespace halvo::setup::wine
