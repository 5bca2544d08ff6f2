#include "setup/core/protected_folders.h"

#include "setup/core/path_rules.h"

namespace halvo::setup {

bool isProtectedFolder(const std::wstring& path, const std::vector<std::wstring>& shellFolders) {
  std::wstring p = normalizePath(path);
  if (p.size() <= 3) return true;
  for (const std::wstring& folder : shellFolders) {
    std::wstring f = normalizePath(folder);
    if (f.empty()) continue;
    if (isPathInside(f, p)) return true;  // the folder itself or one of its parents
  }
  return false;
}

}  // namespace halvo::setup
