// The service protocol: one method per endpoint, each building its request and sending it
// through the one ApiClient. Every method returns the whole reply envelope or raises
// ApiException; none reads the reply itself.
//
// A request that carries the user number is not sent while the number is empty: it fails at
// once with "请先登录" (toasted unless the endpoint is silent), since the service could only
// refuse it and some endpoints would act on no user at all.
#pragma once

#include "core/network/api_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/async/task.h"

namespace halvo {

struct TodoItem;

class Api : public QObject {
  Q_OBJECT

public:
  using Reply = Task<QJsonObject>;
  static constexpr const char* kSignedOutMessage = "请先登录";
  static constexpr const char* kTodoNotSyncedMessage = "这条待办还没有编号，请刷新后再试";

  explicit Api(ApiClient* client, QObject* parent = nullptr);
  ApiClient* client() const { return client_; }

  static QString followupResponseOf(const QString& option);
  static QString m(const QString& month);

  // Advice letters
  Reply getTipcaseAskStatus(const QString& moruId);
  Reply getTipcaseList(const QString& moruId, const QString& status = QString());
  Reply getTipcaseDetail(const QString& moruId, const QString& requestId);
  Reply checkTipcase(const QString& moruId, const QString& requestId = QString());
  Reply askTipcase(const QString& moruId, const QString& question);
  Reply answerTipcase(const QString& moruId, const QString& requestId, const QJsonArray& answers);
  Reply triggerTipcase(const QString& moruId);
  Reply tipcaseFollowup(const QString& moruId, const QString& requestId, const QString& note,
                        const QString& option, const QString& stage);
  Reply toggleTipcaseLike(const QString& moruId, const QString& requestId, bool liked);

  // Reflection
  Reply getLifeSystemProfile(const QString& moruId);
  Reply getDailyQuote(const QString& moruId);
  Reply getLifeSystemAdvice(const QString& moruId);
  Reply getReviewStats(const QString& moruId);
  Reply getDimensionsProgress(const QString& moruId);
  Reply getLifeSystemStatus(const QString& moruId);
  Reply getSummaryHistory(const QString& moruId);
  Reply getLifeSummary(const QString& moruId);
  Reply generateGuidance(const QString& moruId);
  Reply diariesByCategory(const QString& moruId);

  // Context parsing
  Reply contextParse(const QJsonObject& body);
  Reply contextList(const QString& moruId);
  Reply contextDetail(const QString& moruId, const QString& contextId);
  Reply contextChat(const QString& moruId, const QString& contextId, const QString& question);
  Reply contextSediment(const QString& moruId, const QString& contextId);
  Reply contextHubMetricAdd(const QString& moruId, const QString& direction, const QString& metricKey,
                            const QString& metricName, const QString& unit, qint64 value,
                            const QString& valueType);

  // Diary and screen-diary drafts
  Reply submitDiaryV2(const QString& moruId, const QString& content, const QString& mood, const QString& tags,
                      const QString& imageUrl = QString(), bool showLoading = true,
                      const QString& title = QString(), bool silent = false);
  Reply updateDiary(const QString& moruId, const QString& diaryId, const QString& content);
  Reply deleteDiary(const QString& moruId, const QString& diaryId);
  Reply getDiaryList(const QString& moruId, int page, int pageSize);
  Reply getDiaryDetail(const QString& moruId, const QString& diaryId);
  Reply getMoodOptions();
  Reply screenshotDraft(const QStringList& images, const QJsonObject& meta, const QString& moruId);
  Reply screenshotConfirm(const QString& content, const QString& draftId, const QString& imageUrl,
                          const QString& mood, const QString& moruId, const QString& source,
                          const QString& tags, const QString& title);
  Reply screenshotFeedback(const QString& action, const QString& draftId, const QString& moruId,
                           const QString& editedContent = QString(), const QString& reason = QString());

  // Diary folders
  Reply getFolders(const QString& moruId);
  Reply createFolder(const QString& moruId, const QString& name);
  Reply deleteFolder(const QString& moruId, const QString& folderId);

  // To-do list. The overloads taking a TodoItem refuse an item that has no id of its own
  // (read from a list entry without one), so no other to-do is changed under its position.
  Reply getTodoList(const QString& moruId);
  Reply addTodo(const QString& moruId, const QString& title, const QString& groupName,
                const QString& detail = QString());
  Reply updateTodoStatus(const QString& moruId, const QString& todoId, const QString& status);
  Reply updateTodoStatus(const QString& moruId, const TodoItem& item, const QString& status);
  Reply updateTodoDetail(const QString& moruId, const QString& todoId, const QJsonObject& changes);
  Reply updateTodoDetail(const QString& moruId, const TodoItem& item, const QJsonObject& changes);
  Reply deleteTodo(const QString& moruId, const QString& todoId);
  Reply deleteTodo(const QString& moruId, const TodoItem& item);
  Reply getTodoGroups(const QString& moruId);

  // Ledger
  Reply ledgerAdd(const QString& moruId, const QJsonObject& entry);
  Reply ledgerUpdate(const QString& moruId, const QString& recordId, const QJsonObject& entry);
  Reply ledgerDelete(const QString& moruId, const QString& recordId);
  Reply ledgerBatchDelete(const QString& moruId, const QStringList& recordIds);
  Reply ledgerDetail(const QString& moruId, const QString& recordId);
  Reply ledgerList(const QString& moruId, int page, int pageSize, const QString& direction = QString(),
                   const QString& keyword = QString(), const QString& yearMonth = QString());
  Reply ledgerOverview(const QString& moruId, const QString& month, const QString& year);
  Reply ledgerStats(const QString& moruId, const QString& month, const QString& year);
  Reply ledgerExport(const QString& moruId, const QString& direction, const QString& keyword,
                     const QString& yearMonth);
  Reply ledgerCategories(const QString& moruId);

  // Drift bottles
  Reply driftList(const QString& moruId, const QString& category, int page, const QString& sort,
                  const QString& status);
  Reply driftMine(const QString& moruId, int page, const QString& type);
  Reply driftPublish(const QString& moruId, bool aiOptions, const QString& category,
                     const QString& description, const QStringList& options, const QString& title);
  Reply driftCategories();
  Reply driftConfig();
  Reply driftGenerateOptions(const QString& moruId, const QString& title, const QString& category,
                             const QString& description);
  Reply driftDetail(const QString& moruId, const QString& bottleId);
  Reply driftOpinions(const QString& moruId, const QString& bottleId, int page, const QString& sort);
  Reply driftOpinionLike(const QString& moruId, const QString& bottleId, const QString& voteId);
  Reply driftVote(const QString& moruId, const QString& bottleId, const QString& opinion,
                  const QString& optionId, const QString& optionText);
  Reply driftDelete(const QString& moruId, const QString& bottleId);
  Reply driftClose(const QString& moruId, const QString& bottleId);
  Reply driftSediment(const QString& moruId, const QString& bottleId);

  // Account and sign-in
  Reply login(const QString& account, const QString& password);
  Reply registerUser(const QJsonObject& body);  // the endpoint "register"; a C++ keyword
  Reply sendRegisterCode(const QString& email);
  Reply sendResetCode(const QString& email);
  Reply resetPassword(const QString& email, const QString& code, const QString& newPassword);
  Reply changePassword(const QString& moruId, const QString& oldPassword, const QString& newPassword);
  Reply wxLogin(const QString& code);
  Reply wxLoginQrcode();
  Reply wxLoginPoll(const QString& sessionId);
  Reply refreshLogin(const QString& moruId);
  Reply getUserInfo(const QString& moruId);
  Reply updateUserInfo(const QJsonObject& body);
  Reply uploadAvatar(const QString& moruId, const QString& image);
  Reply sendEmailVerifyCode(const QString& moruId, const QString& email);
  Reply updateEmail(const QString& moruId, const QString& email, const QString& verifyCode);

  // Membership
  Reply getPaymentStatus(const QString& moruId);
  Reply createPaymentOrder(const QString& moruId, const QString& paymentType, const QString& amount);
  Reply confirmPaymentManual(const QString& moruId, const QString& paymentType, const QString& amount);

  // Notifications and messages
  Reply getNotifications(const QString& moruId, int pageSize = 20);
  Reply getNotificationUnreadCount(const QString& moruId);
  Reply markNotificationRead(const QString& moruId, qint64 notifyId);
  Reply deleteNotification(const QString& moruId, qint64 notifyId);
  Reply markAllNotificationsRead(const QString& moruId);
  Reply getUnreadCount(const QString& moruId);
  Reply getMessages(const QString& moruId);
  Reply markRead(const QString& moruId, const QString& messageId);

  // Points
  Reply changePoints(const QString& moruId, int points);
  Reply getPoints(const QString& moruId);
  Reply getPointRecords(const QString& moruId);
  Reply getExchangeProducts();
  Reply exchangeProduct(const QString& moruId, const QString& productId);

  // Community and activities
  Reply getCommunityPosts(const QString& moruId);
  Reply getCommunityPostDetail(const QString& postId, const QString& moruId);
  Reply markCommunityRead(const QString& postId, const QString& moruId);
  Reply sendHarborMessage(const QString& moruId, const QString& content);
  Reply submitVolunteerApplication(const QString& moruId, const QString& category, const QString& content);
  Reply applySystemActivity(const QString& moruId, const QString& contact, const QString& name);
  Reply getSystemActivityStatus(const QString& moruId);

  // Feedback and reports
  Reply submitDiaryFeedback(const QString& moruId, const QString& content, const QString& contact = QString(),
                            const QString& feedbackType = QStringLiteral("suggestion"));
  Reply submitCoCreateFeedback(const QString& moruId, const QString& content, const QString& contact);
  Reply getUserFeedbacks(const QString& moruId);
  Reply submitReport(const QString& moruId, const QString& reportType, const QString& description,
                     const QString& contact, const QString& evidenceUrl);

  // Desktop release
  Reply desktopLatest();

private:
  // `userKey` names the body or query key that must hold a user number ("" for none).
  Reply post(const QString& path, const QJsonObject& body, ApiPostOptions options,
             const char* userKey = "moru_id");
  Reply get(const QString& path, ApiGetOptions options, const char* userKey = "moru_id");
  Reply refuse(QString message, bool silent);

  ApiClient* client_;
};

}  // namespace halvo
