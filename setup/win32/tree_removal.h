// Guarded removal of the install folder, with retries for files that stay locked a moment
// after the host program has ended.
#pragma once

#include <string>
#include <vector>

namespace halvo::setup {

bool isProtectedFolder(const std::wstring& path);

// True when nothing is left at path afterwards; false when the path is protected or
// something remains. Links and junctions are removed as links, never entered.
bool removeTree(const std::wstring& path);
void removePass(const std::wstring& path, std::vector<std::wstring>& failures);
void deleteFileRobust(const std::wstring& path);

// Moves a file or folder; a few tries, since a just-closed program may still hold a handle.
bool moveWithRetries(const std::wstring& from, const std::wstring& to);

}  // namespace halvo::setup
