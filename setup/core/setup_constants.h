// Names the setup program shares with the host program and the Windows shell. They are
// part of the installed product's identity: an update or an uninstall finds an earlier
// install only through them, so they never change between releases.
#pragma once

namespace halvo::setup {

inline constexpr const wchar_t* kProductName = L"禾沃笺匣";
inline constexpr const wchar_t* kAppExeName = L"禾沃笺匣.exe";
inline constexpr const wchar_t* kFolderWord = L"HalvoSpace";
inline constexpr const wchar_t* kMutexName = L"Global\\HalvoSpaceDesktop.Mutex.v1";
inline constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\HalvoSpace";
inline constexpr const wchar_t* kAppPathsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\禾沃笺匣.exe";
inline constexpr const wchar_t* kLegacyAppPathsKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\禾沃空间.exe";
inline constexpr const wchar_t* kInstallerWindowClass = L"HalvoSetupWnd";
inline constexpr const wchar_t* kUninstallerWindowClass = L"HalvoUninstWnd";
inline constexpr const wchar_t* kUninstallerExeName = L"Uninstall.exe";
inline constexpr const wchar_t* kLegacyExeNames[] = {L"禾沃空间.exe", L"halvo_desk.exe"};
// The first name is the product's earlier name; both are removed on uninstall.
inline constexpr const wchar_t* kShortcutNames[] = {L"禾沃空间.lnk", L"禾沃笺匣.lnk"};
inline constexpr const wchar_t* kShortcutFileName = L"禾沃笺匣.lnk";
inline constexpr const wchar_t* kSetupLogName = L"halvo_setup.log";
inline constexpr const wchar_t* kTempCopyNameFormat = L"HalvoUninstaller_%lu.exe";
// The private folder that holds the temporary uninstall copy starts with this word.
inline constexpr const wchar_t* kTempCopyFolderPrefix = L"HalvoUninst-";

// Settings of the Uninstall entry; the product's public page serves all three links.
inline constexpr const wchar_t* kPublisher = L"Halvo Space";
inline constexpr const wchar_t* kProductUrl = L"https://halvo.space/";

}  // namespace halvo::setup
