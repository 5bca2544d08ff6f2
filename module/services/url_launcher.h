// The service's web site and the system browser: what the desktop's first screens, the info
// pages and the account's links open.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace halvo::desktop {

// The service's web site, home of the "/privacy" and "/terms" pages.
inline constexpr const char* kSiteBase = "https://halvo.space";
QUrl sitePage(const QString& path);

// Opens an address in the system browser. Answers false when the browser did not take it;
// throws when the launcher itself failed. Replaceable for tests.
using UrlLauncher = std::function<bool(const QUrl&)>;
void setUrlLauncher(UrlLauncher launcher);  // empty: the system's own
bool launchUrl(const QUrl& url);
// Opens a page of the service's web site; a launcher that fails outright gives the toast
// "打开失败，请检查网络或浏览器" when `reportFailure`, a browser that merely did not open says nothing.
void openSiteLink(const QString& path, bool reportFailure);

}  // namespace halvo::desktop
