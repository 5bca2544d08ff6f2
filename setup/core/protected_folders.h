// Folders the setup program must never remove: drive roots, the well-known shell folders
// and every folder that holds one of them (removing C:\Users would take the profile along).
#pragma once

#include <string>
#include <vector>

namespace halvo::setup {

// shellFolders: the current values of the well-known folders; empty texts are passed over.
bool isProtectedFolder(const std::wstring& path, const std::vector<std::wstring>& shellFolders);

}  // namespace halvo::setup
