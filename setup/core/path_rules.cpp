#include "setup/core/path_rules.h"

#include "setup/core/setup_constants.h"

namespace halvo::setup {

namespace {

wchar_t foldCase(wchar_t c) {
  // Windows compares file names with upper-case folding; ASCII and the Latin-1 letters cover
  // every name this program compares (its own constants and drive letters).
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 0x20);
  return c;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isDeviceName(const std::wstring& component) {
  // Windows maps these names to devices whatever extension follows ("NUL.txt", "con .log").
  std::wstring base = component.substr(0, component.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  std::wstring up;
  for (wchar_t c : base) up.push_back(foldCase(c));
  static const wchar_t* kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* name : kNames) {
    if (up == name) return true;
  }
  if (up.size() == 4 && (up.compare(0, 3, L"COM") == 0 || up.compare(0, 3, L"LPT") == 0)) {
    wchar_t d = up[3];
    // Digits 1-9 and the superscripts the Windows name parser also treats as port numbers.
    if ((d >= L'1' && d <= L'9') || d == 0xB9 || d == 0xB2 || d == 0xB3) return true;
  }
  return false;
}

bool isSafeComponent(const std::wstring& c) {
  if (c.empty()) return false;
  bool onlyDotsAndSpaces = true;
  for (wchar_t ch : c) {
    if (ch < 0x20 || ch == 0x7F) return false;
    if (ch == L':' || ch == L'<' || ch == L'>' || ch == L'"' || ch == L'|' || ch == L'?' || ch == L'*') {
      return false;
    }
    if (ch != L'.' && ch != L' ') onlyDotsAndSpaces = false;
  }
  // "." and ".." fall under this too; a trailing dot or space is silently dropped by Windows,
  // which would let "a." overwrite "a".
  if (onlyDotsAndSpaces) return false;
  if (c.back() == L'.' || c.back() == L' ') return false;
  return !isDeviceName(c);
}

}  // namespace

bool equalsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::wstring normalizePath(const std::wstring& path) {
  std::wstring out = path;
  for (wchar_t& c : out) {
    if (c == L'/') c = L'\\';
  }
  while (out.size() > 3 && out.back() == L'\\') out.pop_back();
  return out;
}

std::wstring trimFormText(const std::wstring& text) {
  std::wstring out = text;
  while (!out.empty() && (out.back() == L' ' || out.back() == L'\t')) out.pop_back();
  while (out.size() > 3 && isSeparator(out.back())) out.pop_back();
  return out;
}

bool isFullInstallPath(const std::wstring& text) {
  if (text.size() >= 3 && text[1] == L':' && isSeparator(text[2])) {
    wchar_t d = foldCase(text[0]);
    return d >= L'A' && d <= L'Z';
  }
  return text.size() >= 3 && text[0] == L'\\' && text[1] == L'\\' && !isSeparator(text[2]);
}

bool isDriveRoot(const std::wstring& path) {
  std::wstring n = normalizePath(path);
  return n.size() == 3 && n[1] == L':' && n[2] == L'\\';
}

std::wstring withProductFolderIfDriveRoot(const std::wstring& path) {
  std::wstring n = normalizePath(path);
  if (n.size() == 3 && n[1] == L':') {
    if (n[2] != L'\\') n[2] = L'\\';
    return n + kProductName;
  }
  return n;
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return L"\\" + name;
  if (isSeparator(folder.back())) return folder + name;
  return folder + L"\\" + name;
}

std::wstring fileNameOf(const std::wstring& path) {
  size_t pos = path.find_last_of(L"\\/");
  return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring parentOf(const std::wstring& path) {
  std::wstring n = normalizePath(path);
  size_t pos = n.find_last_of(L'\\');
  if (pos == std::wstring::npos) return std::wstring();
  if (pos == 2 && n[1] == L':') return n.substr(0, 3);
  return n.substr(0, pos);
}

bool isPathInside(const std::wstring& child, const std::wstring& folder) {
  std::wstring c = normalizePath(child);
  std::wstring f = normalizePath(folder);
  if (f.empty()) return false;
  if (equalsNoCase(c, f)) return true;
  std::wstring prefix = f.back() == L'\\' ? f : f + L"\\";
  return startsWithNoCase(c, prefix);
}

std::optional<std::wstring> safeEntryPath(const std::wstring& rawPath) {
  if (rawPath.empty()) return std::nullopt;
  std::wstring out;
  size_t start = 0;
  while (start <= rawPath.size()) {
    size_t end = start;
    while (end < rawPath.size() && !isSeparator(rawPath[end])) ++end;
    std::wstring component = rawPath.substr(start, end - start);
    if (!isSafeComponent(component)) return std::nullopt;
    if (!out.empty()) out.push_back(L'\\');
    out += component;
    if (end >= rawPath.size()) break;
    start = end + 1;
  }
  return out;
}

std::optional<std::wstring> entryTarget(const std::wstring& installDir, const std::wstring& rawPath) {
  std::optional<std::wstring> rel = safeEntryPath(rawPath);
  if (!rel) return std::nullopt;
  std::wstring target = joinPath(normalizePath(installDir), *rel);
  if (!isPathInside(target, installDir) || equalsNoCase(normalizePath(target), normalizePath(installDir))) {
    return std::nullopt;
  }
  return target;
}

}  // namespace halvo::setup
