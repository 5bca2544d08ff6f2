// Path texts of the setup program: normalising, the form's path checks, and the guard every
// package entry passes before anything is written for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace halvo::setup {

bool equalsNoCase(const std::wstring& a, const std::wstring& b);
bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix);

// "/" becomes "\"; trailing "\" are removed while the text is longer than 3 characters.
std::wstring normalizePath(const std::wstring& path);

// The install form's reading of its edit box: trailing spaces and tabs go, then trailing
// slashes while the text is longer than 3 characters. Leading spaces stay.
std::wstring trimFormText(const std::wstring& text);

// A full path: a drive letter, ":" and a separator ("D:\..."), or a network path ("\\...").
// A drive-relative text such as "D:foo" or "D:" is not one: it would resolve against
// whatever folder that drive happens to have as its current one.
bool isFullInstallPath(const std::wstring& text);

bool isDriveRoot(const std::wstring& path);  // exactly "X:\" after normalising

// A drive root gets the product's folder name so the install never spreads over a drive.
std::wstring withProductFolderIfDriveRoot(const std::wstring& path);

std::wstring joinPath(const std::wstring& folder, const std::wstring& name);
std::wstring fileNameOf(const std::wstring& path);  // after the last "\" or "/"
std::wstring parentOf(const std::wstring& path);    // empty when there is no separator

// Lexical: child equals folder or lies below it (case-insensitive, normalised).
bool isPathInside(const std::wstring& child, const std::wstring& folder);

// A package entry's path made safe, with "\" separators; nullopt when the entry is refused:
// empty, rooted, a drive or stream (":"), ".", "..", a component of dots or spaces only or
// ending in a dot or space, reserved characters, control characters or a device name.
std::optional<std::wstring> safeEntryPath(const std::wstring& rawPath);

// The entry's full target under the install folder, or nullopt when the entry is refused
// or would not stay inside that folder.
std::optional<std::wstring> entryTarget(const std::wstring& installDir, const std::wstring& rawPath);

}  // namespace halvo::setup
