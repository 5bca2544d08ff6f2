#include "setup/core/command_line.h"

#include "setup/core/path_rules.h"

namespace halvo::setup {

SetupSwitches parseSwitches(const std::vector<std::wstring>& args) {
  SetupSwitches s;
  static const std::wstring kDir = L"--dir=";
  for (const std::wstring& arg : args) {
    if (equalsNoCase(arg, L"/S") || equalsNoCase(arg, L"--silent") || equalsNoCase(arg, L"-s")) {
      s.silent = true;
    } else if (equalsNoCase(arg, L"--resumed")) {
      s.resumed = true;
    } else if (equalsNoCase(arg, L"--elevated")) {
      s.elevated = true;
    } else if (startsWithNoCase(arg, kDir)) {
      s.dirGiven = true;
      s.dirAsTyped = arg.substr(kDir.size());
    }
  }
  return s;
}

SetupMode chooseMode(bool resumed, const std::wstring& ownFileName) {
  if (resumed || equalsNoCase(ownFileName, L"Uninstall.exe")) return SetupMode::Uninstall;
  return SetupMode::Install;
}

std::vector<std::wstring> splitArguments(const std::wstring& line) {
  std::vector<std::wstring> out;
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == L' ' || line[i] == L'\t')) ++i;
    if (i >= n) break;
    std::wstring arg;
    bool quoted = false;
    while (i < n) {
      wchar_t c = line[i];
      if (!quoted && (c == L' ' || c == L'\t')) break;
      if (c == L'\\') {
        size_t slashes = 0;
        while (i < n && line[i] == L'\\') {
          ++slashes;
          ++i;
        }
        if (i < n && line[i] == L'"') {
          arg.append(slashes / 2, L'\\');
          if (slashes % 2 == 1) {
            arg.push_back(L'"');
            ++i;
          }
        } else {
          arg.append(slashes, L'\\');
        }
        continue;
      }
      if (c == L'"') {
        // A doubled quote inside a quoted part stands for one literal quote.
        if (quoted && i + 1 < n && line[i + 1] == L'"') {
          arg.push_back(L'"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.push_back(c);
      ++i;
    }
    out.push_back(arg);
  }
  return out;
}

std::wstring quoteArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    if (c == L'"') {
      out.append(slashes * 2 + 1, L'\\');
    } else {
      out.append(slashes, L'\\');
    }
    slashes = 0;
    out.push_back(c);
  }
  // Backslashes right before the closing quote would escape it: double them.
  out.append(slashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring elevatedRestartParameters(const std::wstring& dir) {
  // The quotes enclose only the folder ("--dir="D:\Apps""), as the switch is documented;
  // quoteArgument of the folder alone gives the same result after splitting.
  return L"--elevated --dir=" + quoteArgument(dir);
}

}  // namespace halvo::setup
