// The setup program's switches, the choice of mode and the quoting of a folder for the
// elevated restart. Pure text work, so it is tested natively.
#pragma once

#include <string>
#include <vector>

namespace halvo::setup {

struct SetupSwitches {
  bool silent = false;
  bool resumed = false;
  bool elevated = false;
  bool dirGiven = false;
  std::wstring dirAsTyped;  // the last "--dir=" value, exactly as given
};

// args excludes the program name. Switches match in any letter case; unknown ones are ignored.
SetupSwitches parseSwitches(const std::vector<std::wstring>& args);

enum class SetupMode { Install, Uninstall };

// Only an explicit hand-off or the installed uninstaller's own name selects the uninstall
// mode. A setup program whose package went missing (a cut-off download) must never start
// removing an install, so the package's absence plays no part here.
SetupMode chooseMode(bool resumed, const std::wstring& ownFileName);

// Splits a command line by the standard Windows rules (the rules CommandLineToArgvW uses for
// the arguments after the program name).
std::vector<std::wstring> splitArguments(const std::wstring& commandLine);

// Quotes one argument so splitArguments gives it back unchanged, including a value that ends
// in a backslash (a drive root such as D:\).
std::wstring quoteArgument(const std::wstring& arg);

// Parameters of the elevated restart for a folder as the user typed it.
std::wstring elevatedRestartParameters(const std::wstring& dir);

}  // namespace halvo::setup
