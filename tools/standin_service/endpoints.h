// The endpoint areas of the stand-in, one source file each. A feature that needs the service
// adds its area here and to addAllEndpoints; stand-in-only controls live under kAdminPrefix.
#pragma once

#include "router.h"
#include "service_context.h"

namespace halvo::standin {

// Paths for tests and developers that the real service does not have.
inline constexpr const char* kAdminPrefix = "/_standin";

// /login, /register, /send_register_code, /send_reset_code, /reset_password, /change_password,
// /refresh_login
void addAccountEndpoints(Router& router, ServiceContext& ctx);
// /wx_login, /wx_login/qrcode, /wx_login/poll; the QR picture; advancing a QR session
void addQrLoginEndpoints(Router& router, ServiceContext& ctx);
// /get_user_info, /update_user_info, /upload_avatar, /send_email_verify_code, /update_email;
// uploaded pictures
void addProfileEndpoints(Router& router, ServiceContext& ctx);
// /get_notifications, /get_notification_unread_count, /mark_notification_read,
// /delete_notification, /mark_all_notifications_read; adding a notification
void addNotificationEndpoints(Router& router, ServiceContext& ctx);
// /change_points (the daily sign-in reward), /get_points, /get_point_records,
// /get_exchange_products, /exchange_product; the admin path /_standin/points/grant
void addPointsEndpoints(Router& router, ServiceContext& ctx);
// /system_activity_status, /apply_system_activity, /send_harbor_message, /submit_volunteer
void addActivityEndpoints(Router& router, ServiceContext& ctx);
// /life_system/tipcase/ask, answer, check, ask_status, detail, list, toggle_like,
// followup/respond; /submit_diary_feedback; the admin path /_standin/tipcase/script
void addTipcaseEndpoints(Router& router, ServiceContext& ctx);
// The letter category of a question, its life dimension, and writing a requested letter now.
QString tipcaseCategoryOf(const QString& question);
QString tipcaseDimensionOf(const QString& category);
// A letter's one-line summary as the lists carry it ("message"): the first line of its problem
// layer that is not a heading, as plain text (the layers are Markdown, the lists show text).
QString tipcaseSummaryOf(const QString& problem);
void writeTipcaseLetter(ServiceContext& ctx, const QString& requestId, const QString& question,
                        const QString& answers);
// /life_system/tipcase/trigger, /life_system/dimensions_progress; the admin path
// /_standin/letters_home/script
void addLettersHomeEndpoints(Router& router, ServiceContext& ctx);
// /diary_v2/list, detail, submit, delete, mood_options; /diary_v2/folders (list, create, delete);
// /life_system/diaries_by_category; /user/todo/list, add, update, update_detail, delete, groups
void addDiaryEndpoints(Router& router, ServiceContext& ctx);
// /life_system/status, review_stats, summary, summary_history, advice,
// daily_quote, profile, guidance/generate; /context/parse, list, detail, chat, sediment
void addReflectionEndpoints(Router& router, ServiceContext& ctx);
// /diary_v2/screenshot/draft (create, status), confirm, feedback; the captures; GET
// /desktop/latest and the package it names; the admin paths /_standin/screenshot/script and
// /_standin/desktop/release
void addPanelsEndpoints(Router& router, ServiceContext& ctx);
// /ledger/list, detail, add, update, delete, batch_delete, overview, stats, categories, export
void addLedgerEndpoints(Router& router, ServiceContext& ctx);
// /community/posts, post_detail, mark_read; the in-app letters /get_messages, /get_unread_count,
// /mark_read; the admin paths /_standin/community/post and /_standin/messages
void addCommunityEndpoints(Router& router, ServiceContext& ctx);
// /drift/config, categories, list, mine, detail, opinions, vote, opinion/like, sediment, close,
// delete, generate_options, publish
void addDriftEndpoints(Router& router, ServiceContext& ctx);
// /submit_co_create_feedback, /get_user_feedbacks, /create_report, /check_member,
// /create_payment, /confirm_payment_manual; the admin path /_standin/membership/set
void addMeEndpoints(Router& router, ServiceContext& ctx);
// Ending a user's session, as the service does when a sign-in expires
void addSessionEndpoints(Router& router, ServiceContext& ctx);
// A 401 for a request of a user whose session ended; none for every other request. A
// successful sign-in starts a new session.
std::optional<Reply> expiredSessionReply(ServiceContext& ctx, const Request& request);
void noteSignIn(ServiceContext& ctx, const Request& request, const Reply& reply);

inline void addAllEndpoints(Router& router, ServiceContext& ctx) {
  addAccountEndpoints(router, ctx);
  addQrLoginEndpoints(router, ctx);
  addProfileEndpoints(router, ctx);
  addNotificationEndpoints(router, ctx);
  addPointsEndpoints(router, ctx);
  addTipcaseEndpoints(router, ctx);
  addLettersHomeEndpoints(router, ctx);
  addReflectionEndpoints(router, ctx);
  addSessionEndpoints(router, ctx);
  addDiaryEndpoints(router, ctx);
  addPanelsEndpoints(router, ctx);
  addLedgerEndpoints(router, ctx);
  addCommunityEndpoints(router, ctx);
  addDriftEndpoints(router, ctx);
  addMeEndpoints(router, ctx);
  addActivityEndpoints(router, ctx);
}

// A welcome notification for a new account.
void addWelcomeNotifications(ServiceContext& ctx, qint64 moruId);

}  // namespace halvo::standin
