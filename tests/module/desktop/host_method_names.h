// The real desktop host's methods (host/core/desktop_host.cpp) by the kind of answer they give,
// for the tests' scripted host, and checked against the real host in its own tests.
#pragma once

#include <set>
#include <string>

namespace halvo::test {

// Answered with null whatever the machine.
inline const std::set<std::string>& hostMethodsAnsweringNothing() {
  static const std::set<std::string> names{
      "setTitlebarTheme", "opaqueReady", "setMode",           "setBounds",       "startDrag",
      "setAlwaysOnTop",   "focusWindow", "minimize",          "notify",          "setTrayTip",
      "updateTrayMenu",   "quit",        "setClipboardWatch", "setContextWatch", "setClipboardText"};
  return names;
}

// Answered with what the machine has (its bounds, captures, auto-start, version, …).
inline const std::set<std::string>& hostMethodsAnsweringSomething() {
  static const std::set<std::string> names{
      "getBounds",     "screenWorkArea", "listApps",     "captureScreen", "clipboardImage",
      "captureHotkey", "setAutoStart",   "getAutoStart", "setVisible",    "nativeVersion",
      "getAppDir",     "applyUpdate",    "runInstaller"};
  return names;
}

}  // namespace halvo::test
