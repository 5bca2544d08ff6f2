// Addresses the community and activity pages show or open. Settings of the service, kept in
// one place.
#pragma once

namespace halvo::feature {

// The harbour channel's mailbox, for writing by e-mail instead of in the app.
inline constexpr const char* kHarborMailbox = "harbor@halvo.space";
// The service's support mailbox.
inline constexpr const char* kSupportMailbox = "support@halvo.space";
// The service's knowledge base, a space on an outside web wiki (https only).
inline constexpr const char* kKnowledgeBaseAddress = "https://halvo.feishu.cn/wiki/space/halvo-knowledge";

}  // namespace halvo::feature
