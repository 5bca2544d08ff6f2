// Every text the setup program shows or logs in Chinese, kept together so a wording change
// touches one file.
#pragma once

namespace halvo::setup::text {

// Package reader errors.
inline constexpr const wchar_t* kNoPayload = L"安装包数据损坏（找不到内嵌载荷）";
inline constexpr const wchar_t* kHeaderShort = L"安装包数据损坏（头部读取失败）";
inline constexpr const wchar_t* kBadVersion = L"安装包版本不受支持";
inline constexpr const wchar_t* kBadPathLength = L"安装包数据损坏（路径长度非法）";
inline constexpr const wchar_t* kPathShort = L"安装包数据损坏（路径读取失败）";
inline constexpr const wchar_t* kSizeShort = L"安装包数据损坏（大小读取失败）";
inline constexpr const wchar_t* kDataPastPayload = L"安装包数据损坏（文件数据不完整）";
inline constexpr const wchar_t* kWriteFailed = L"写入失败，请检查磁盘空间或杀毒软件拦截";

// Install steps.
inline constexpr const wchar_t* kInstalling = L"正在安装…";
inline constexpr const wchar_t* kInstallingHere = L"正在安装到本机…";
inline constexpr const wchar_t* kPreparing = L"正在准备…";
inline constexpr const wchar_t* kClosingPrefix = L"正在关闭已运行的 ";
inline constexpr const wchar_t* kRemovingOld = L"正在移除旧版本…";
inline constexpr const wchar_t* kCleaningOld = L"正在清理旧版本…";
inline constexpr const wchar_t* kWritingPrefix = L"正在写入 ";
inline constexpr const wchar_t* kInstallFailed = L"安装失败";
inline constexpr const wchar_t* kMakingShortcuts = L"正在创建快捷方式…";
inline constexpr const wchar_t* kInstallDone = L"安装完成";
inline constexpr const wchar_t* kMainExeMissing = L"安装结果异常：找不到主程序";
inline constexpr const wchar_t* kSwapFailed = L"无法替换旧版本：文件被占用，请关闭程序后重试";
inline constexpr const wchar_t* kBadInstallDir = L"安装位置无效，请使用完整路径，例如 D:\\Apps\\禾沃笺匣。";
inline constexpr const wchar_t* kReady = L"准备就绪 —— 选好位置就可以开始。";

// Uninstall steps.
inline constexpr const wchar_t* kUninstalling = L"正在卸载…";
inline constexpr const wchar_t* kUninstallingHere = L"正在从本机移除…";
inline constexpr const wchar_t* kClosingRunning = L"正在关闭运行中的程序…";
inline constexpr const wchar_t* kDeletingFiles = L"正在删除程序文件…";
inline constexpr const wchar_t* kCleaningShortcuts = L"正在清理快捷方式…";
inline constexpr const wchar_t* kUninstalled = L"已卸载完成";
inline constexpr const wchar_t* kUninstallDone = L"卸载完成";
inline constexpr const wchar_t* kUninstallIncomplete = L"卸载未完成，仍有文件留在：";
inline constexpr const wchar_t* kUninstallProtected = L"受保护的系统目录，已跳过删除：";
inline constexpr const wchar_t* kUninstallRefused = L"未找到可卸载的程序文件，已跳过删除：";

// Window.
inline constexpr const wchar_t* kInstallerTitleSuffix = L" 安装程序";
inline constexpr const wchar_t* kUninstallerTitleSuffix = L" 卸载";
inline constexpr const wchar_t* kLocationLabel = L"安装位置";
inline constexpr const wchar_t* kDefaultHint = L"默认位置无需管理员权限；装到 Program Files 会请求授权。";
inline constexpr const wchar_t* kBrowse = L"浏览…";
inline constexpr const wchar_t* kDesktopShortcut = L"创建桌面快捷方式";
inline constexpr const wchar_t* kStartMenuShortcut = L"创建开始菜单快捷方式";
inline constexpr const wchar_t* kRunAfter = L"安装完成后运行";
inline constexpr const wchar_t* kCancel = L"取消";
inline constexpr const wchar_t* kInstallNow = L"立即安装";

// Form actions.
inline constexpr const wchar_t* kNeedLocation = L"请填写安装位置。";
inline constexpr const wchar_t* kNeedFullPath = L"请填写完整路径，例如 D:\\Apps\\禾沃笺匣。";
inline constexpr const wchar_t* kNotWritableElevated = L"该位置不可写，请换一个目录。";
inline constexpr const wchar_t* kNoWriteRight = L"该位置没有写入权限，建议使用默认位置。";
inline constexpr const wchar_t* kNeedAdminTitle = L"需要管理员权限";
inline constexpr const wchar_t* kNoRightPrefix = L"没有权限写入：";
inline constexpr const wchar_t* kContinueAsAdmin = L"是否以管理员身份继续安装？";
inline constexpr const wchar_t* kElevationCancelled = L"管理员授权被取消，请换一个安装位置。";
inline constexpr const wchar_t* kCancelledNoShortcut = L"已取消。建议至少勾选「开始菜单快捷方式」。";
inline constexpr const wchar_t* kPickFolderTitle = L"选择安装位置";
inline constexpr const wchar_t* kPickFolderOk = L"选为安装位置";

}  // namespace halvo::setup::text
