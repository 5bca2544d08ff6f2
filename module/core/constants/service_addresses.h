// Where the service can be reached outside the program: its public web site, its mailboxes, the
// web site's filing card and its operator. One place for every page that shows or opens them.
#pragma once

namespace halvo::site {

// The public web site (https); the privacy policy lies at "/privacy", the user agreement at
// "/terms".
inline constexpr const char* siteAddress = "https://halvo.space";
inline constexpr const char* siteHost = "halvo.space";
inline constexpr const char* supportMailbox = "support@halvo.space";
inline constexpr const char* harborMailbox = "harbor@halvo.space";
inline constexpr const char* knowledgeBaseAddress = "https://halvo.space/wiki";
inline constexpr const char* filingNumber = "浙ICP备2024000000号-1";
inline constexpr const char* filingHolder = "杭州禾沃网络科技有限公司 · 企业";
inline constexpr const char* filingLookupAddress = "https://beian.miit.gov.cn/";
inline constexpr const char* operatorName = "杭州禾沃网络科技有限公司";

}  // namespace halvo::site
