// What the install form's buttons do.
#pragma once

#include <string>

namespace halvo::setup {

void startInstall();
void browseForFolder();
void setFormMessage(const std::wstring& text, bool isError);
bool writeProbe(const std::wstring& dir);
bool relaunchElevated(const std::wstring& dir);

}  // namespace halvo::setup
