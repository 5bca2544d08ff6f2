#include "host/core/app_list.h"

#include <algorithm>
#include <array>

namespace halvo::host {

namespace {

constexpr std::array<const char*, 24> kExcluded = {
    "conhost.exe",
    "svchost.exe",
    "dwm.exe",
    "runtimebroker.exe",
    "searchhost.exe",
    "textinputhost.exe",
    "backgroundtaskhost.exe",
    "sihost.exe",
    "ctfmon.exe",
    "taskhostw.exe",
    "applicationframehost.exe",
    "shellexperiencehost.exe",
    "startmenuexperiencehost.exe",
    "lockapp.exe",
    "fontdrvhost.exe",
    "csrss.exe",
    "winlogon.exe",
    "lsass.exe",
    "smss.exe",
    "registry",
    "memcompression",
    "system",
    "securityhealthsystray.exe",
    "widgetservice.exe",
};

// UTF-8 to UTF-16 code units, for the order the names are sorted in. Broken sequences become
// U+FFFD so sorting never fails.
std::u16string Utf16Units(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      ++i;
    } else {
      cp = len == 1 ? c : c & (0x7F >> len);
      bool valid = true;
      for (size_t k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) valid = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!valid) cp = 0xFFFD;
      i += valid ? len : 1;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void SortByName(std::vector<AppCandidate>& list) {
  std::stable_sort(list.begin(), list.end(), [](const AppCandidate& a, const AppCandidate& b) {
    return Utf16Units(a.displayName) < Utf16Units(b.displayName);
  });
}

}  // namespace

bool IsExcludedProcessName(const std::string& lowerName) {
  return std::any_of(kExcluded.begin(), kExcluded.end(), [&](const char* n) { return lowerName == n; });
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string FileNameOfPath(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(cut + 1);
}

std::optional<std::string> ExeFromDisplayIcon(const std::string& icon) {
  if (icon.empty()) return std::nullopt;
  std::string path;
  if (icon[0] == '"') {
    size_t close = icon.find('"', 1);
    path = icon.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else {
    path = icon.substr(0, icon.find(','));
  }
  std::string name = FileNameOfPath(path);
  if (name.size() < 5 || LowerAscii(name.substr(name.size() - 4)) != ".exe") return std::nullopt;
  return LowerAscii(name);
}

void AddAppCandidate(std::vector<AppCandidate>& list, AppCandidate app) {
  if (app.exe.empty() || IsExcludedProcessName(app.exe)) return;
  if (std::any_of(list.begin(), list.end(), [&](const AppCandidate& a) { return a.exe == app.exe; })) return;
  if (app.displayName.empty()) app.displayName = app.exe;
  list.push_back(std::move(app));
}

std::vector<AppEntry> MergeAppLists(std::vector<AppCandidate> running, std::vector<AppCandidate> installed) {
  std::erase_if(installed, [&](const AppCandidate& i) {
    return std::any_of(running.begin(), running.end(), [&](const AppCandidate& r) { return r.exe == i.exe; });
  });
  SortByName(running);
  SortByName(installed);
  std::vector<AppEntry> out;
  for (const AppCandidate& a : running) out.push_back({a.exe, a.displayName, "run"});
  for (const AppCandidate& a : installed) out.push_back({a.exe, a.displayName, "inst"});
  return out;
}

}  // namespace halvo::host
