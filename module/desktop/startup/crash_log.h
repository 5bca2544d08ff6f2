// The desktop program's one crash log: "<base>/HalvoSpace/desktop_crash.log", append-only UTF-8,
// one entry per logCrash call ("[<local time>] <tag>\n<error>\n<stack>\n\n"). Besides start-up
// failures and errors of the toolkit it holds a few start-up trace entries ("root build",
// "view"). Nothing reads it back; writing never fails the caller.
//
// Callers pass texts that carry no secrets: error texts of our own, never a token, a request
// body or an address with the user's number.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace halvo::desktop {

// The tag of a failed start-up.
inline constexpr const char* kStartupFailedTag = "runDesktopApp 抛出异常：桌面启动失败，根视图很可能没有运行";
// Errors the toolkit reports (critical and fatal messages of the view machinery).
inline constexpr const char* kFrameworkTag = "framework";
// Errors of coroutines that nobody awaited (the last-resort handler).
inline constexpr const char* kPlatformTag = "platform";

// Where the crash log lies. `localAppData` and `appData` are the environment variables' values
// (none when unset); an empty value counts as unset. Without either the log goes under
// `fallbackBase` ("." on Windows, the local data folder elsewhere).
QString crashLogPathFor(const std::optional<QString>& localAppData, const std::optional<QString>& appData,
                        const QString& fallbackBase);
// The same for this process's environment.
QString crashLogPath();

// "2026-03-04T09:05:07.250", with three more digits only when the microseconds are not zero.
QString crashTimeText(const QDateTime& local, int microsWithinMilli = 0);
// One entry as it is appended.
QString crashEntry(const QDateTime& local, int microsWithinMilli, const QString& tag, const QString& error,
                   const QString& stack);

// Sets the log file (not created yet) and the two error hooks. `path` empty: crashLogPath().
void installCrashLog(const QString& path = {});
// The file logCrash appends to; empty before installCrashLog.
QString crashLogFile();
// Appends one entry, flushed at once; does nothing before installCrashLog; never throws.
void logCrash(const QString& tag, const QString& error, const QString& stack = {});
// Forgets the file and removes the hooks (tests only).
void resetCrashLogForTest();

}  // namespace halvo::desktop
