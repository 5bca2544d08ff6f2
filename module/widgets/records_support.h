// What the records pages (diary, vault, to-dos) share beyond the letter pages' small views:
// the words of a failure as the user sees them.
#pragma once

#include <QString>

#include <exception>

namespace halvo::records {

// The service's message for an ApiException; any other error's text without a leading
// "Exception: ".
QString failureText(const std::exception& e);

inline constexpr const char* kSignedOut = "请先登录";

}  // namespace halvo::records
