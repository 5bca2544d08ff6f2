#include "core/network/api.h"

#include "models/todo_item.h"

namespace halvo {

namespace {

using O = QJsonObject;

// Client options by the endpoint tables' words.
ApiPostOptions loading(std::optional<int> timeoutMs = std::nullopt) { return {true, false, timeoutMs}; }
ApiPostOptions noLoading(std::optional<int> timeoutMs = std::nullopt) { return {false, false, timeoutMs}; }
ApiPostOptions noLoadingSilent(std::optional<int> timeoutMs = std::nullopt) {
  return {false, true, timeoutMs};
}

void putIfSet(QJsonObject& body, const char* key, const QString& value) {
  if (!value.isEmpty()) body.insert(QLatin1String(key), value);
}

// The caller's map laid over the fixed keys: the caller's value wins on a shared name.
QJsonObject overlay(QJsonObject fixed, const QJsonObject& entries) {
  for (auto it = entries.begin(); it != entries.end(); ++it) fixed.insert(it.key(), it.value());
  return fixed;
}

const QString kUser = QStringLiteral("moru_id");

}  // namespace

Api::Api(ApiClient* client, QObject* parent) : QObject(parent), client_(client) {}

Api::Reply Api::refuse(QString message, bool silent) {
  client_->reportFailure(message, silent);
  throw ApiException(message);
  co_return QJsonObject();
}

Api::Reply Api::post(const QString& path, const QJsonObject& body, ApiPostOptions options,
                     const char* userKey) {
  if (*userKey && body.value(QLatin1String(userKey)).toString().trimmed().isEmpty())
    return refuse(QString::fromUtf8(kSignedOutMessage), options.silent);
  return client_->post(path, body, options);
}

Api::Reply Api::get(const QString& path, ApiGetOptions options, const char* userKey) {
  if (*userKey && options.params.value(QLatin1String(userKey)).toString().trimmed().isEmpty())
    return refuse(QString::fromUtf8(kSignedOutMessage), options.silent);
  return client_->get(path, std::move(options));
}

QString Api::followupResponseOf(const QString& option) {
  const QString t = option.trimmed();
  if (t == QStringLiteral("做到了") || t == QStringLiteral("已完成")) return QStringLiteral("done");
  if (t == QStringLiteral("做了一部分")) return QStringLiteral("partial");
  if (t == QStringLiteral("还没开始") || t == QStringLiteral("未开始")) return QStringLiteral("not_yet");
  if (t == QStringLiteral("卡住了")) return QStringLiteral("blocked");
  if (t == QStringLiteral("暂时不想说")) return QStringLiteral("skip");
  return QString();
}

QString Api::m(const QString& month) { return month.rightJustified(2, QLatin1Char('0')); }

// ---- Advice letters

Api::Reply Api::getTipcaseAskStatus(const QString& moruId) {
  return post(QStringLiteral("/life_system/tipcase/ask_status"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::getTipcaseList(const QString& moruId, const QString& status) {
  O body{{kUser, moruId}};
  putIfSet(body, "status", status);
  // The whole list of the user's letters: its reply grows with them.
  ApiPostOptions options = noLoading();
  options.decodeOffLoop = true;
  return post(QStringLiteral("/life_system/tipcase/list"), body, options);
}

Api::Reply Api::getTipcaseDetail(const QString& moruId, const QString& requestId) {
  return post(QStringLiteral("/life_system/tipcase/detail"), O{{kUser, moruId}, {"request_id", requestId}},
              noLoading());
}

Api::Reply Api::checkTipcase(const QString& moruId, const QString& requestId) {
  O body{{kUser, moruId}};
  putIfSet(body, "request_id", requestId);
  return post(QStringLiteral("/life_system/tipcase/check"), body, noLoading());
}

Api::Reply Api::askTipcase(const QString& moruId, const QString& question) {
  return post(QStringLiteral("/life_system/tipcase/ask"),
              O{{kUser, moruId}, {"question", question}, {"topic", QString()}}, noLoading(60000));
}

Api::Reply Api::answerTipcase(const QString& moruId, const QString& requestId, const QJsonArray& answers) {
  return post(QStringLiteral("/life_system/tipcase/answer"),
              O{{kUser, moruId}, {"request_id", requestId}, {"answers", answers}}, noLoading(60000));
}

Api::Reply Api::triggerTipcase(const QString& moruId) {
  return post(QStringLiteral("/life_system/tipcase/trigger"), O{{kUser, moruId}, {"source", "desktop"}},
              noLoading());
}

Api::Reply Api::tipcaseFollowup(const QString& moruId, const QString& requestId, const QString& note,
                                const QString& option, const QString& stage) {
  O body{{kUser, moruId}, {"request_id", requestId}, {"option", option}};
  putIfSet(body, "stage", stage.trimmed());
  putIfSet(body, "response", followupResponseOf(option));
  putIfSet(body, "note", note);
  return post(QStringLiteral("/life_system/tipcase/followup/respond"), body, noLoadingSilent());
}

Api::Reply Api::toggleTipcaseLike(const QString& moruId, const QString& requestId, bool liked) {
  return post(QStringLiteral("/life_system/tipcase/toggle_like"),
              O{{kUser, moruId}, {"request_id", requestId}, {"is_liked", liked}}, noLoading());
}

// ---- Reflection

Api::Reply Api::getLifeSystemProfile(const QString& moruId) {
  return get(QStringLiteral("/life_system/profile"), {O{{kUser, moruId}}, false, 60000});
}

Api::Reply Api::getDailyQuote(const QString& moruId) {
  return post(QStringLiteral("/life_system/daily_quote"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::getLifeSystemAdvice(const QString& moruId) {
  return get(QStringLiteral("/life_system/advice"), {O{{kUser, moruId}}, false, 60000});
}

Api::Reply Api::getReviewStats(const QString& moruId) {
  return get(QStringLiteral("/life_system/review_stats"), {O{{kUser, moruId}}});
}

Api::Reply Api::getDimensionsProgress(const QString& moruId) {
  return get(QStringLiteral("/life_system/dimensions_progress"), {O{{kUser, moruId}}});
}

Api::Reply Api::getLifeSystemStatus(const QString& moruId) {
  return get(QStringLiteral("/life_system/status"), {O{{kUser, moruId}}});
}

Api::Reply Api::getSummaryHistory(const QString& moruId) {
  return get(QStringLiteral("/life_system/summary_history"), {O{{kUser, moruId}}});
}

Api::Reply Api::getLifeSummary(const QString& moruId) {
  return post(QStringLiteral("/life_system/summary"),
              O{{kUser, moruId}, {"period", "month"}, {"date", ""}, {"force", false}}, loading(60000));
}

Api::Reply Api::generateGuidance(const QString& moruId) {
  return post(QStringLiteral("/life_system/guidance/generate"), O{{kUser, moruId}}, loading());
}

Api::Reply Api::diariesByCategory(const QString& moruId) {
  return post(QStringLiteral("/life_system/diaries_by_category"), O{{kUser, moruId}}, noLoading());
}

// ---- Context parsing

Api::Reply Api::contextParse(const QJsonObject& body) {
  return post(QStringLiteral("/context/parse"), body, loading(60000), "");
}

Api::Reply Api::contextList(const QString& moruId) {
  return post(QStringLiteral("/context/list"), O{{kUser, moruId}, {"page", 1}, {"page_size", 20}},
              noLoading());
}

Api::Reply Api::contextDetail(const QString& moruId, const QString& contextId) {
  return post(QStringLiteral("/context/detail"),
              O{{kUser, moruId}, {"context_id", contextId}, {"with_messages", true}}, noLoading());
}

Api::Reply Api::contextChat(const QString& moruId, const QString& contextId, const QString& question) {
  return post(QStringLiteral("/context/chat"),
              O{{kUser, moruId}, {"context_id", contextId}, {"question", question}}, loading(60000));
}

Api::Reply Api::contextSediment(const QString& moruId, const QString& contextId) {
  return post(QStringLiteral("/context/sediment"),
              O{{kUser, moruId}, {"context_id", contextId}, {"full_rebuild", false}}, loading(60000));
}

Api::Reply Api::contextHubMetricAdd(const QString& moruId, const QString& direction, const QString& metricKey,
                                    const QString& metricName, const QString& unit, qint64 value,
                                    const QString& valueType) {
  return post(QStringLiteral("/context/hub/metric/add"),
              O{{kUser, moruId},
                {"metric_key", metricKey},
                {"metric_name", metricName},
                {"category", "desktop"},
                {"value_type", valueType},
                {"value", value},
                {"unit", unit},
                {"direction", direction}},
              noLoading());
}

// ---- Diary and screen-diary drafts

Api::Reply Api::submitDiaryV2(const QString& moruId, const QString& content, const QString& mood,
                              const QString& tags, const QString& imageUrl, bool showLoading,
                              const QString& title, bool silent) {
  return post(QStringLiteral("/diary_v2/submit"),
              O{{kUser, moruId},
                {"content", content},
                {"mood", mood},
                {"tags", tags},
                {"image_url", imageUrl},
                {"title", title}},
              showLoading ? loading()
              : silent    ? noLoadingSilent()
                          : noLoading());
}

Api::Reply Api::updateDiary(const QString& moruId, const QString& diaryId, const QString& content) {
  return post(QStringLiteral("/diary_v2/submit"),
              O{{kUser, moruId},
                {"diary_id", diaryId},
                {"content", content},
                {"mood", ""},
                {"tags", ""},
                {"image_url", ""}},
              loading());
}

Api::Reply Api::deleteDiary(const QString& moruId, const QString& diaryId) {
  return post(QStringLiteral("/diary_v2/delete"), O{{kUser, moruId}, {"diary_id", diaryId}}, loading());
}

Api::Reply Api::getDiaryList(const QString& moruId, int page, int pageSize) {
  return post(QStringLiteral("/diary_v2/list"), O{{kUser, moruId}, {"page", page}, {"page_size", pageSize}},
              noLoading());
}

Api::Reply Api::getDiaryDetail(const QString& moruId, const QString& diaryId) {
  return post(QStringLiteral("/diary_v2/detail"), O{{kUser, moruId}, {"diary_id", diaryId}}, noLoading());
}

Api::Reply Api::getMoodOptions() { return get(QStringLiteral("/diary_v2/mood_options"), {}, ""); }

Api::Reply Api::screenshotDraft(const QStringList& images, const QJsonObject& meta, const QString& moruId) {
  return post(
      QStringLiteral("/diary_v2/screenshot/draft"),
      O{{kUser, moruId},
        {"images", QJsonArray::fromStringList(images)},
        {"image_urls", QJsonArray()},
        {"ocr_text", ""},
        {"meta", meta},
        {"options", O{{"async", false}, {"generate_title", true}, {"max_chars", 800}, {"tone", "第一人称"}}}},
      noLoadingSilent(120000));
}

Api::Reply Api::screenshotConfirm(const QString& content, const QString& draftId, const QString& imageUrl,
                                  const QString& mood, const QString& moruId, const QString& source,
                                  const QString& tags, const QString& title) {
  return post(QStringLiteral("/diary_v2/screenshot/confirm"),
              O{{kUser, moruId},
                {"draft_id", draftId},
                {"content", content},
                {"title", title},
                {"mood", mood},
                {"tags", tags},
                {"folder_id", ""},
                {"image_url", imageUrl},
                {"source", source},
                {"push", false},
                {"ai_analysis", true}},
              noLoadingSilent(90000));
}

Api::Reply Api::screenshotFeedback(const QString& action, const QString& draftId, const QString& moruId,
                                   const QString& editedContent, const QString& reason) {
  return post(QStringLiteral("/diary_v2/screenshot/feedback"),
              O{{kUser, moruId},
                {"draft_id", draftId},
                {"action", action},
                {"edited_content", editedContent},
                {"reason", reason}},
              noLoadingSilent(15000));
}

// ---- Diary folders

Api::Reply Api::getFolders(const QString& moruId) {
  return post(QStringLiteral("/diary_v2/folders/list"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::createFolder(const QString& moruId, const QString& name) {
  return post(QStringLiteral("/diary_v2/folders"),
              O{{kUser, moruId}, {"name", name}, {"color", "#7A9988"}, {"icon", "📁"}, {"parent_id", ""}},
              loading());
}

Api::Reply Api::deleteFolder(const QString& moruId, const QString& folderId) {
  return post(QStringLiteral("/diary_v2/folders/delete"), O{{kUser, moruId}, {"folder_id", folderId}},
              loading());
}

// ---- To-do list

Api::Reply Api::getTodoList(const QString& moruId) {
  return post(QStringLiteral("/user/todo/list"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::addTodo(const QString& moruId, const QString& title, const QString& groupName,
                        const QString& detail) {
  return post(QStringLiteral("/user/todo/add"),
              O{{kUser, moruId}, {"title", title}, {"group_name", groupName}, {"detail", detail}},
              noLoading());
}

Api::Reply Api::updateTodoStatus(const QString& moruId, const QString& todoId, const QString& status) {
  return post(QStringLiteral("/user/todo/update"),
              O{{kUser, moruId}, {"todo_id", todoId}, {"id", todoId}, {"status", status}}, noLoading());
}

Api::Reply Api::updateTodoStatus(const QString& moruId, const TodoItem& item, const QString& status) {
  if (!item.hasOwnId) return refuse(QString::fromUtf8(kTodoNotSyncedMessage), false);
  return updateTodoStatus(moruId, item.todoId, status);
}

Api::Reply Api::updateTodoDetail(const QString& moruId, const QString& todoId, const QJsonObject& changes) {
  return post(QStringLiteral("/user/todo/update_detail"),
              overlay(O{{kUser, moruId}, {"todo_id", todoId}, {"id", todoId}}, changes), noLoading());
}

Api::Reply Api::updateTodoDetail(const QString& moruId, const TodoItem& item, const QJsonObject& changes) {
  if (!item.hasOwnId) return refuse(QString::fromUtf8(kTodoNotSyncedMessage), false);
  return updateTodoDetail(moruId, item.todoId, changes);
}

Api::Reply Api::deleteTodo(const QString& moruId, const QString& todoId) {
  return post(QStringLiteral("/user/todo/delete"), O{{kUser, moruId}, {"todo_id", todoId}, {"id", todoId}},
              noLoading());
}

Api::Reply Api::deleteTodo(const QString& moruId, const TodoItem& item) {
  if (!item.hasOwnId) return refuse(QString::fromUtf8(kTodoNotSyncedMessage), false);
  return deleteTodo(moruId, item.todoId);
}

Api::Reply Api::getTodoGroups(const QString& moruId) {
  return post(QStringLiteral("/user/todo/groups"), O{{kUser, moruId}}, noLoading());
}

// ---- Ledger

Api::Reply Api::ledgerAdd(const QString& moruId, const QJsonObject& entry) {
  return post(QStringLiteral("/ledger/add"), overlay(O{{kUser, moruId}}, entry), loading());
}

Api::Reply Api::ledgerUpdate(const QString& moruId, const QString& recordId, const QJsonObject& entry) {
  return post(QStringLiteral("/ledger/update"), overlay(O{{kUser, moruId}, {"record_id", recordId}}, entry),
              loading());
}

Api::Reply Api::ledgerDelete(const QString& moruId, const QString& recordId) {
  return post(QStringLiteral("/ledger/delete"), O{{kUser, moruId}, {"record_id", recordId}}, loading());
}

Api::Reply Api::ledgerBatchDelete(const QString& moruId, const QStringList& recordIds) {
  return post(QStringLiteral("/ledger/batch_delete"),
              O{{kUser, moruId}, {"record_ids", QJsonArray::fromStringList(recordIds)}}, loading());
}

Api::Reply Api::ledgerDetail(const QString& moruId, const QString& recordId) {
  return post(QStringLiteral("/ledger/detail"), O{{kUser, moruId}, {"record_id", recordId}}, noLoading());
}

Api::Reply Api::ledgerList(const QString& moruId, int page, int pageSize, const QString& direction,
                           const QString& keyword, const QString& yearMonth) {
  O body{{kUser, moruId}, {"page", page}, {"page_size", pageSize}};
  putIfSet(body, "direction", direction);
  putIfSet(body, "year_month", yearMonth);
  putIfSet(body, "keyword", keyword);
  return post(QStringLiteral("/ledger/list"), body, noLoading());
}

Api::Reply Api::ledgerOverview(const QString& moruId, const QString& month, const QString& year) {
  return post(QStringLiteral("/ledger/overview"),
              O{{kUser, moruId}, {"year", year}, {"month", month.isEmpty() ? QString() : m(month)}},
              noLoading());
}

Api::Reply Api::ledgerStats(const QString& moruId, const QString& month, const QString& year) {
  O body{{kUser, moruId}};
  putIfSet(body, "year", year);
  if (!month.isEmpty()) body.insert(QStringLiteral("month"), m(month));
  return post(QStringLiteral("/ledger/stats"), body, noLoading());
}

Api::Reply Api::ledgerExport(const QString& moruId, const QString& direction, const QString& keyword,
                             const QString& yearMonth) {
  O body{{kUser, moruId}};
  putIfSet(body, "direction", direction);
  putIfSet(body, "year_month", yearMonth);
  putIfSet(body, "keyword", keyword);
  return post(QStringLiteral("/ledger/export"), body, noLoading());
}

Api::Reply Api::ledgerCategories(const QString& moruId) {
  return post(QStringLiteral("/ledger/categories"), O{{kUser, moruId}}, noLoading());
}

// ---- Drift bottles

Api::Reply Api::driftList(const QString& moruId, const QString& category, int page, const QString& sort,
                          const QString& status) {
  O body{{kUser, moruId}, {"page", page}, {"page_size", 20}};
  putIfSet(body, "category", category);
  putIfSet(body, "status", status);
  putIfSet(body, "sort", sort);
  return post(QStringLiteral("/drift/list"), body, noLoading());
}

Api::Reply Api::driftMine(const QString& moruId, int page, const QString& type) {
  return post(QStringLiteral("/drift/mine"),
              O{{kUser, moruId}, {"page", page}, {"page_size", 20}, {"type", type}}, noLoading());
}

Api::Reply Api::driftPublish(const QString& moruId, bool aiOptions, const QString& category,
                             const QString& description, const QStringList& options, const QString& title) {
  return post(QStringLiteral("/drift/publish"),
              O{{kUser, moruId},
                {"title", title},
                {"description", description},
                {"options", QJsonArray::fromStringList(options)},
                {"category", category},
                {"ai_options", aiOptions}},
              loading());
}

Api::Reply Api::driftCategories() { return get(QStringLiteral("/drift/categories"), {}, ""); }

Api::Reply Api::driftConfig() { return get(QStringLiteral("/drift/config"), {}, ""); }

Api::Reply Api::driftGenerateOptions(const QString& moruId, const QString& title, const QString& category,
                                     const QString& description) {
  return post(QStringLiteral("/drift/generate_options"),
              O{{kUser, moruId}, {"title", title}, {"description", description}, {"category", category}},
              loading(60000));
}

Api::Reply Api::driftDetail(const QString& moruId, const QString& bottleId) {
  return post(QStringLiteral("/drift/detail"), O{{kUser, moruId}, {"bottle_id", bottleId}}, noLoading());
}

Api::Reply Api::driftOpinions(const QString& moruId, const QString& bottleId, int page, const QString& sort) {
  return post(QStringLiteral("/drift/opinions"),
              O{{kUser, moruId}, {"bottle_id", bottleId}, {"page", page}, {"page_size", 20}, {"sort", sort}},
              noLoading());
}

Api::Reply Api::driftOpinionLike(const QString& moruId, const QString& bottleId, const QString& voteId) {
  return post(QStringLiteral("/drift/opinion/like"),
              O{{kUser, moruId}, {"bottle_id", bottleId}, {"vote_id", voteId}}, noLoading());
}

Api::Reply Api::driftVote(const QString& moruId, const QString& bottleId, const QString& opinion,
                          const QString& optionId, const QString& optionText) {
  O body{{kUser, moruId}, {"bottle_id", bottleId}};
  putIfSet(body, "option_id", optionId);
  putIfSet(body, "option_text", optionText);
  putIfSet(body, "opinion", opinion);
  return post(QStringLiteral("/drift/vote"), body, loading());
}

Api::Reply Api::driftDelete(const QString& moruId, const QString& bottleId) {
  return post(QStringLiteral("/drift/delete"), O{{kUser, moruId}, {"bottle_id", bottleId}}, loading());
}

Api::Reply Api::driftClose(const QString& moruId, const QString& bottleId) {
  return post(QStringLiteral("/drift/close"), O{{kUser, moruId}, {"bottle_id", bottleId}}, loading());
}

Api::Reply Api::driftSediment(const QString& moruId, const QString& bottleId) {
  return post(QStringLiteral("/drift/sediment"),
              O{{kUser, moruId}, {"bottle_id", bottleId}, {"full_rebuild", false}}, loading(60000));
}

// ---- Account and sign-in

Api::Reply Api::login(const QString& account, const QString& password) {
  return post(QStringLiteral("/login"), O{{"account", account}, {"password", password}}, noLoading(), "");
}

Api::Reply Api::registerUser(const QJsonObject& body) {
  return post(QStringLiteral("/register"), body, noLoading(), "");
}

Api::Reply Api::sendRegisterCode(const QString& email) {
  return post(QStringLiteral("/send_register_code"), O{{"email", email}}, noLoading(), "");
}

Api::Reply Api::sendResetCode(const QString& email) {
  return post(QStringLiteral("/send_reset_code"), O{{"email", email}}, noLoading(), "");
}

Api::Reply Api::resetPassword(const QString& email, const QString& code, const QString& newPassword) {
  return post(QStringLiteral("/reset_password"),
              O{{"email", email}, {"code", code}, {"new_password", newPassword}}, noLoading(), "");
}

Api::Reply Api::changePassword(const QString& moruId, const QString& oldPassword,
                               const QString& newPassword) {
  return post(QStringLiteral("/change_password"),
              O{{kUser, moruId}, {"old_password", oldPassword}, {"new_password", newPassword}}, noLoading());
}

Api::Reply Api::wxLogin(const QString& code) {
  return post(QStringLiteral("/wx_login"), O{{"code", code}}, noLoading(), "");
}

Api::Reply Api::wxLoginQrcode() { return post(QStringLiteral("/wx_login/qrcode"), O{}, noLoading(), ""); }

Api::Reply Api::wxLoginPoll(const QString& sessionId) {
  return post(QStringLiteral("/wx_login/poll"), O{{"session_id", sessionId}}, noLoadingSilent(), "");
}

Api::Reply Api::refreshLogin(const QString& moruId) {
  return post(QStringLiteral("/refresh_login"), O{{kUser, moruId}}, noLoadingSilent());
}

Api::Reply Api::getUserInfo(const QString& moruId) {
  return post(QStringLiteral("/get_user_info"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::updateUserInfo(const QJsonObject& body) {
  return post(QStringLiteral("/update_user_info"), body, loading(), "");
}

Api::Reply Api::uploadAvatar(const QString& moruId, const QString& image) {
  return post(QStringLiteral("/upload_avatar"), O{{kUser, moruId}, {"image", image}}, noLoading());
}

Api::Reply Api::sendEmailVerifyCode(const QString& moruId, const QString& email) {
  return post(QStringLiteral("/send_email_verify_code"), O{{kUser, moruId}, {"email", email}}, loading());
}

Api::Reply Api::updateEmail(const QString& moruId, const QString& email, const QString& verifyCode) {
  return post(QStringLiteral("/update_email"),
              O{{kUser, moruId}, {"email", email}, {"verify_code", verifyCode}}, loading());
}

// ---- Membership

Api::Reply Api::getPaymentStatus(const QString& moruId) {
  return post(QStringLiteral("/check_member"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::createPaymentOrder(const QString& moruId, const QString& paymentType, const QString& amount) {
  return post(QStringLiteral("/create_payment"),
              O{{kUser, moruId}, {"payment_type", paymentType}, {"amount", amount}}, loading());
}

Api::Reply Api::confirmPaymentManual(const QString& moruId, const QString& paymentType,
                                     const QString& amount) {
  return post(QStringLiteral("/confirm_payment_manual"),
              O{{kUser, moruId},
                {"payment_type", paymentType},
                {"amount", amount},
                {"remark", "App 端自助缴费"},
                {"view_duration", 30}},
              noLoading());
}

// ---- Notifications and messages

Api::Reply Api::getNotifications(const QString& moruId, int pageSize) {
  return post(QStringLiteral("/get_notifications"),
              O{{kUser, moruId}, {"msg_type", ""}, {"page", 1}, {"page_size", pageSize}}, noLoading());
}

Api::Reply Api::getNotificationUnreadCount(const QString& moruId) {
  return post(QStringLiteral("/get_notification_unread_count"), O{{kUser, moruId}}, noLoadingSilent());
}

Api::Reply Api::markNotificationRead(const QString& moruId, qint64 notifyId) {
  return post(QStringLiteral("/mark_notification_read"), O{{kUser, moruId}, {"notify_id", notifyId}},
              noLoading());
}

Api::Reply Api::deleteNotification(const QString& moruId, qint64 notifyId) {
  return post(QStringLiteral("/delete_notification"), O{{kUser, moruId}, {"notify_id", notifyId}},
              noLoading());
}

Api::Reply Api::markAllNotificationsRead(const QString& moruId) {
  return post(QStringLiteral("/mark_all_notifications_read"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::getUnreadCount(const QString& moruId) {
  return post(QStringLiteral("/get_unread_count"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::getMessages(const QString& moruId) {
  return post(QStringLiteral("/get_messages"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::markRead(const QString& moruId, const QString& messageId) {
  return post(QStringLiteral("/mark_read"), O{{kUser, moruId}, {"message_id", messageId}}, noLoading());
}

// ---- Points

Api::Reply Api::changePoints(const QString& moruId, int points) {
  return post(
      QStringLiteral("/change_points"),
      O{{kUser, moruId}, {"change_type", "daily_login"}, {"points", points}, {"description", "每日登录奖励"}},
      noLoading());
}

Api::Reply Api::getPoints(const QString& moruId) {
  return post(QStringLiteral("/get_points"), O{{kUser, moruId}}, noLoading());
}

Api::Reply Api::getPointRecords(const QString& moruId) {
  return post(QStringLiteral("/get_point_records"), O{{kUser, moruId}, {"change_type", ""}}, noLoading());
}

Api::Reply Api::getExchangeProducts() { return get(QStringLiteral("/get_exchange_products"), {}, ""); }

Api::Reply Api::exchangeProduct(const QString& moruId, const QString& productId) {
  return post(QStringLiteral("/exchange_product"), O{{kUser, moruId}, {"product_id", productId}}, loading());
}

// ---- Community and activities

Api::Reply Api::getCommunityPosts(const QString& moruId) {
  O body{{"page", 1}, {"page_size", 20}};
  putIfSet(body, "moru_id", moruId);
  return post(QStringLiteral("/community/posts"), body, noLoading(), "");
}

Api::Reply Api::getCommunityPostDetail(const QString& postId, const QString& moruId) {
  O body{{"post_id", postId}};
  putIfSet(body, "moru_id", moruId);
  return post(QStringLiteral("/community/post_detail"), body, noLoadingSilent(), "");
}

Api::Reply Api::markCommunityRead(const QString& postId, const QString& moruId) {
  return post(QStringLiteral("/community/mark_read"), O{{"post_id", postId}, {kUser, moruId}},
              noLoadingSilent());
}

Api::Reply Api::sendHarborMessage(const QString& moruId, const QString& content) {
  return post(QStringLiteral("/send_harbor_message"),
              O{{"from_moruid", moruId}, {"to_moruid", ""}, {"content", content}}, loading(), "from_moruid");
}

Api::Reply Api::submitVolunteerApplication(const QString& moruId, const QString& category,
                                           const QString& content) {
  return post(QStringLiteral("/submit_volunteer"),
              O{{kUser, moruId}, {"category", category}, {"content", content}}, loading());
}

Api::Reply Api::applySystemActivity(const QString& moruId, const QString& contact, const QString& name) {
  O body{{kUser, moruId}};
  putIfSet(body, "name", name);
  putIfSet(body, "contact", contact);
  return post(QStringLiteral("/apply_system_activity"), body, loading());
}

Api::Reply Api::getSystemActivityStatus(const QString& moruId) {
  return post(QStringLiteral("/system_activity_status"), O{{kUser, moruId}}, noLoading());
}

// ---- Feedback and reports

Api::Reply Api::submitDiaryFeedback(const QString& moruId, const QString& content, const QString& contact,
                                    const QString& feedbackType) {
  return post(QStringLiteral("/submit_diary_feedback"),
              O{{kUser, moruId}, {"content", content}, {"feedback_type", feedbackType}, {"contact", contact}},
              loading());
}

Api::Reply Api::submitCoCreateFeedback(const QString& moruId, const QString& content,
                                       const QString& contact) {
  return post(QStringLiteral("/submit_co_create_feedback"),
              O{{kUser, moruId}, {"content", content}, {"contact", contact}}, loading());
}

Api::Reply Api::getUserFeedbacks(const QString& moruId) {
  return post(QStringLiteral("/get_user_feedbacks"), O{{kUser, moruId}, {"page", 1}, {"page_size", 20}},
              noLoading());
}

Api::Reply Api::submitReport(const QString& moruId, const QString& reportType, const QString& description,
                             const QString& contact, const QString& evidenceUrl) {
  O body{{kUser, moruId},
         {"report_type", reportType},
         {"description", description},
         {"evidence_url", evidenceUrl}};
  putIfSet(body, "contact", contact);
  return post(QStringLiteral("/create_report"), body, loading());
}

// ---- Desktop release

Api::Reply Api::desktopLatest() {
  return get(QStringLiteral("/desktop/latest"),
             {O{{"platform", "windows"}, {"channel", "stable"}}, true, 10000}, "");
}

}  // namespace halvo
