// The start-with-Windows switch: the value "HalvoSpaceDesktop" under the current user's Run key.
// The installer removes the same value, so its name never changes.
#pragma once

#include <optional>
#include <string>

namespace halvo::host {

inline constexpr const wchar_t* kRunKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* kRunValueName = L"HalvoSpaceDesktop";

// The program's own full path; empty when it cannot be read or is longer than 259 characters.
std::wstring OwnProgramPath();
// The value's data as text; nullopt when the key or value is missing. Data of another type
// than text reads as a placeholder when it is not empty, so it still counts as switched on.
std::optional<std::wstring> ReadRunValue();
bool WriteRunValue(const std::wstring& command);
// True when the value was deleted or did not exist.
bool DeleteRunValue();

}  // namespace halvo::host
