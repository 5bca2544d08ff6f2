// Every endpoint's request, from one table: method, path, body or query, time-out, loading
// overlay and silence, as the loopback server and the client's hooks saw them.
#include "api_fixture.h"

#include "models/todo_item.h"

#include <QJsonArray>

#include <functional>

using halvo::Api;
using halvo::ApiClient;
using halvo::TodoItem;
using namespace halvo::test;

namespace {

const QString U = QStringLiteral("u1");

struct Row {
  const char* name;
  std::function<halvo::Task<QJsonObject>(Api&)> call;
  const char* method;
  const char* path;
  const char* fields;  // the JSON body, or for a GET the query as a map of texts
  int timeoutMs;
  bool loading;
  bool silent;
};

QString s(const char* text) { return QString::fromUtf8(text); }

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // Advice letters
      {"getTipcaseAskStatus", [](Api& a) { return a.getTipcaseAskStatus(U); }, "POST",
       "/life_system/tipcase/ask_status", R"({"moru_id":"u1"})", 30000, false, false},
      {"getTipcaseList without status", [](Api& a) { return a.getTipcaseList(U); }, "POST",
       "/life_system/tipcase/list", R"({"moru_id":"u1"})", 30000, false, false},
      {"getTipcaseList with status", [](Api& a) { return a.getTipcaseList(U, s("done")); }, "POST",
       "/life_system/tipcase/list", R"({"moru_id":"u1","status":"done"})", 30000, false, false},
      {"getTipcaseDetail", [](Api& a) { return a.getTipcaseDetail(U, s("r9")); }, "POST",
       "/life_system/tipcase/detail", R"({"moru_id":"u1","request_id":"r9"})", 30000, false, false},
      {"checkTipcase", [](Api& a) { return a.checkTipcase(U); }, "POST", "/life_system/tipcase/check",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"checkTipcase with id", [](Api& a) { return a.checkTipcase(U, s("r9")); }, "POST",
       "/life_system/tipcase/check", R"({"moru_id":"u1","request_id":"r9"})", 30000, false, false},
      {"askTipcase", [](Api& a) { return a.askTipcase(U, s("怎么安排周末")); }, "POST",
       "/life_system/tipcase/ask", R"({"moru_id":"u1","question":"怎么安排周末","topic":""})", 60000, false,
       false},
      {"answerTipcase",
       [](Api& a) {
         return a.answerTipcase(U, s("r9"), QJsonArray{QJsonObject{{"question", "q"}, {"answer", "a"}}});
       },
       "POST", "/life_system/tipcase/answer",
       R"({"moru_id":"u1","request_id":"r9","answers":[{"question":"q","answer":"a"}]})", 60000, false,
       false},
      {"triggerTipcase", [](Api& a) { return a.triggerTipcase(U); }, "POST", "/life_system/tipcase/trigger",
       R"({"moru_id":"u1","source":"desktop"})", 30000, false, false},
      {"tipcaseFollowup known answer, blank stage",
       [](Api& a) { return a.tipcaseFollowup(U, s("r9"), s(""), s(" 已完成 "), s("  ")); }, "POST",
       "/life_system/tipcase/followup/respond",
       R"({"moru_id":"u1","request_id":"r9","option":" 已完成 ","response":"done"})", 30000, false, true},
      {"tipcaseFollowup other answer with stage and note",
       [](Api& a) { return a.tipcaseFollowup(U, s("r9"), s("备注"), s("再想想"), s(" d3 ")); }, "POST",
       "/life_system/tipcase/followup/respond",
       R"({"moru_id":"u1","request_id":"r9","option":"再想想","stage":"d3","note":"备注"})", 30000, false,
       true},
      {"toggleTipcaseLike", [](Api& a) { return a.toggleTipcaseLike(U, s("r9"), true); }, "POST",
       "/life_system/tipcase/toggle_like", R"({"moru_id":"u1","request_id":"r9","is_liked":true})", 30000,
       false, false},
      // Reflection
      {"getLifeSystemProfile", [](Api& a) { return a.getLifeSystemProfile(U); }, "GET",
       "/life_system/profile", R"({"moru_id":"u1"})", 60000, false, false},
      {"getDailyQuote", [](Api& a) { return a.getDailyQuote(U); }, "POST", "/life_system/daily_quote",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"getLifeSystemAdvice", [](Api& a) { return a.getLifeSystemAdvice(U); }, "GET", "/life_system/advice",
       R"({"moru_id":"u1"})", 60000, false, false},
      {"getReviewStats", [](Api& a) { return a.getReviewStats(U); }, "GET", "/life_system/review_stats",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"getDimensionsProgress", [](Api& a) { return a.getDimensionsProgress(U); }, "GET",
       "/life_system/dimensions_progress", R"({"moru_id":"u1"})", 30000, false, false},
      {"getLifeSystemStatus", [](Api& a) { return a.getLifeSystemStatus(U); }, "GET", "/life_system/status",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"getSummaryHistory", [](Api& a) { return a.getSummaryHistory(U); }, "GET",
       "/life_system/summary_history", R"({"moru_id":"u1"})", 30000, false, false},
      {"getLifeSummary", [](Api& a) { return a.getLifeSummary(U); }, "POST", "/life_system/summary",
       R"({"moru_id":"u1","period":"month","date":"","force":false})", 60000, true, false},
      {"generateGuidance", [](Api& a) { return a.generateGuidance(U); }, "POST",
       "/life_system/guidance/generate", R"({"moru_id":"u1"})", 30000, true, false},
      {"diariesByCategory", [](Api& a) { return a.diariesByCategory(U); }, "POST",
       "/life_system/diaries_by_category", R"({"moru_id":"u1"})", 30000, false, false},
      // Context parsing
      {"contextParse",
       [](Api& a) {
         return a.contextParse(QJsonObject{{"moru_id", U}, {"text", "链接"}});
       },
       "POST", "/context/parse", R"({"moru_id":"u1","text":"链接"})", 60000, true, false},
      {"contextList", [](Api& a) { return a.contextList(U); }, "POST", "/context/list",
       R"({"moru_id":"u1","page":1,"page_size":20})", 30000, false, false},
      {"contextDetail", [](Api& a) { return a.contextDetail(U, s("c1")); }, "POST", "/context/detail",
       R"({"moru_id":"u1","context_id":"c1","with_messages":true})", 30000, false, false},
      {"contextChat", [](Api& a) { return a.contextChat(U, s("c1"), s("为什么")); }, "POST", "/context/chat",
       R"({"moru_id":"u1","context_id":"c1","question":"为什么"})", 60000, true, false},
      {"contextSediment", [](Api& a) { return a.contextSediment(U, s("c1")); }, "POST", "/context/sediment",
       R"({"moru_id":"u1","context_id":"c1","full_rebuild":false})", 60000, true, false},
      {"contextHubMetricAdd",
       [](Api& a) {
         return a.contextHubMetricAdd(U, s("up"), s("focus"), s("专注"), s("min"), 42, s("int"));
       },
       "POST", "/context/hub/metric/add",
       R"({"moru_id":"u1","metric_key":"focus","metric_name":"专注","category":"desktop","value_type":"int","value":42,"unit":"min","direction":"up"})",
       30000, false, false},
      // Diary and screen-diary drafts
      {"submitDiaryV2", [](Api& a) { return a.submitDiaryV2(U, s("今天"), s("开心"), s("a,b")); }, "POST",
       "/diary_v2/submit",
       R"({"moru_id":"u1","content":"今天","mood":"开心","tags":"a,b","image_url":"","title":""})", 30000,
       true, false},
      {"submitDiaryV2 without overlay",
       [](Api& a) { return a.submitDiaryV2(U, s("c"), s("m"), s("t"), s("http://i/x.jpg"), false, s("题")); },
       "POST", "/diary_v2/submit",
       R"({"moru_id":"u1","content":"c","mood":"m","tags":"t","image_url":"http://i/x.jpg","title":"题"})",
       30000, false, false},
      {"updateDiary", [](Api& a) { return a.updateDiary(U, s("d1"), s("改")); }, "POST", "/diary_v2/submit",
       R"({"moru_id":"u1","diary_id":"d1","content":"改","mood":"","tags":"","image_url":""})", 30000, true,
       false},
      {"deleteDiary", [](Api& a) { return a.deleteDiary(U, s("d1")); }, "POST", "/diary_v2/delete",
       R"({"moru_id":"u1","diary_id":"d1"})", 30000, true, false},
      {"getDiaryList", [](Api& a) { return a.getDiaryList(U, 2, 10); }, "POST", "/diary_v2/list",
       R"({"moru_id":"u1","page":2,"page_size":10})", 30000, false, false},
      {"getDiaryDetail", [](Api& a) { return a.getDiaryDetail(U, s("d1")); }, "POST", "/diary_v2/detail",
       R"({"moru_id":"u1","diary_id":"d1"})", 30000, false, false},
      {"getMoodOptions", [](Api& a) { return a.getMoodOptions(); }, "GET", "/diary_v2/mood_options", R"({})",
       30000, false, false},
      {"screenshotDraft",
       [](Api& a) {
         return a.screenshotDraft({s("data:image/jpeg;base64,AA")}, QJsonObject{{"app", "记事本"}}, U);
       },
       "POST", "/diary_v2/screenshot/draft",
       R"({"moru_id":"u1","images":["data:image/jpeg;base64,AA"],"image_urls":[],"ocr_text":"","meta":{"app":"记事本"},"options":{"async":false,"generate_title":true,"max_chars":800,"tone":"第一人称"}})",
       120000, false, true},
      {"screenshotConfirm",
       [](Api& a) {
         return a.screenshotConfirm(s("内容"), s("dr1"), s("http://i/1.jpg"), s("平静"), U, s("desktop"),
                                    s("t"), s("标题"));
       },
       "POST", "/diary_v2/screenshot/confirm",
       R"({"moru_id":"u1","draft_id":"dr1","content":"内容","title":"标题","mood":"平静","tags":"t","folder_id":"","image_url":"http://i/1.jpg","source":"desktop","push":false,"ai_analysis":true})",
       90000, false, true},
      {"screenshotFeedback", [](Api& a) { return a.screenshotFeedback(s("discard"), s("dr1"), U); }, "POST",
       "/diary_v2/screenshot/feedback",
       R"({"moru_id":"u1","draft_id":"dr1","action":"discard","edited_content":"","reason":""})", 15000,
       false, true},
      // Diary folders
      {"getFolders", [](Api& a) { return a.getFolders(U); }, "POST", "/diary_v2/folders/list",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"createFolder", [](Api& a) { return a.createFolder(U, s("旅行")); }, "POST", "/diary_v2/folders",
       R"({"moru_id":"u1","name":"旅行","color":"#7A9988","icon":"📁","parent_id":""})", 30000, true, false},
      {"deleteFolder", [](Api& a) { return a.deleteFolder(U, s("f1")); }, "POST", "/diary_v2/folders/delete",
       R"({"moru_id":"u1","folder_id":"f1"})", 30000, true, false},
      // To-do list
      {"getTodoList", [](Api& a) { return a.getTodoList(U); }, "POST", "/user/todo/list",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"addTodo", [](Api& a) { return a.addTodo(U, s("买菜"), s("生活")); }, "POST", "/user/todo/add",
       R"({"moru_id":"u1","title":"买菜","group_name":"生活","detail":""})", 30000, false, false},
      {"updateTodoStatus", [](Api& a) { return a.updateTodoStatus(U, s("t5"), s("done")); }, "POST",
       "/user/todo/update", R"({"moru_id":"u1","todo_id":"t5","id":"t5","status":"done"})", 30000, false,
       false},
      {"updateTodoDetail, caller's map wins",
       [](Api& a) {
         return a.updateTodoDetail(U, s("t5"), QJsonObject{{"title", "新"}, {"id", "t6"}});
       },
       "POST", "/user/todo/update_detail", R"({"moru_id":"u1","todo_id":"t5","id":"t6","title":"新"})", 30000,
       false, false},
      {"deleteTodo", [](Api& a) { return a.deleteTodo(U, s("t5")); }, "POST", "/user/todo/delete",
       R"({"moru_id":"u1","todo_id":"t5","id":"t5"})", 30000, false, false},
      {"getTodoGroups", [](Api& a) { return a.getTodoGroups(U); }, "POST", "/user/todo/groups",
       R"({"moru_id":"u1"})", 30000, false, false},
      // Ledger
      {"ledgerAdd",
       [](Api& a) {
         return a.ledgerAdd(U, QJsonObject{{"amount", "12.50"}, {"direction", "out"}});
       },
       "POST", "/ledger/add", R"({"moru_id":"u1","amount":"12.50","direction":"out"})", 30000, true, false},
      {"ledgerUpdate",
       [](Api& a) {
         return a.ledgerUpdate(U, s("l1"), QJsonObject{{"note", "午饭"}});
       },
       "POST", "/ledger/update", R"({"moru_id":"u1","record_id":"l1","note":"午饭"})", 30000, true, false},
      {"ledgerDelete", [](Api& a) { return a.ledgerDelete(U, s("l1")); }, "POST", "/ledger/delete",
       R"({"moru_id":"u1","record_id":"l1"})", 30000, true, false},
      {"ledgerBatchDelete",
       [](Api& a) {
         return a.ledgerBatchDelete(U, {s("l1"), s("l2")});
       },
       "POST", "/ledger/batch_delete", R"({"moru_id":"u1","record_ids":["l1","l2"]})", 30000, true, false},
      {"ledgerDetail", [](Api& a) { return a.ledgerDetail(U, s("l1")); }, "POST", "/ledger/detail",
       R"({"moru_id":"u1","record_id":"l1"})", 30000, false, false},
      {"ledgerList", [](Api& a) { return a.ledgerList(U, 1, 20); }, "POST", "/ledger/list",
       R"({"moru_id":"u1","page":1,"page_size":20})", 30000, false, false},
      {"ledgerList filtered", [](Api& a) { return a.ledgerList(U, 1, 20, s("in"), s("工资"), s("2026-03")); },
       "POST", "/ledger/list",
       R"({"moru_id":"u1","page":1,"page_size":20,"direction":"in","year_month":"2026-03","keyword":"工资"})",
       30000, false, false},
      {"ledgerOverview", [](Api& a) { return a.ledgerOverview(U, s("3"), s("2026")); }, "POST",
       "/ledger/overview", R"({"moru_id":"u1","year":"2026","month":"03"})", 30000, false, false},
      {"ledgerOverview without month", [](Api& a) { return a.ledgerOverview(U, s(""), s("")); }, "POST",
       "/ledger/overview", R"({"moru_id":"u1","year":"","month":""})", 30000, false, false},
      {"ledgerStats", [](Api& a) { return a.ledgerStats(U, s("12"), s("2026")); }, "POST", "/ledger/stats",
       R"({"moru_id":"u1","year":"2026","month":"12"})", 30000, false, false},
      {"ledgerStats without period", [](Api& a) { return a.ledgerStats(U, s(""), s("")); }, "POST",
       "/ledger/stats", R"({"moru_id":"u1"})", 30000, false, false},
      {"ledgerExport", [](Api& a) { return a.ledgerExport(U, s("out"), s(""), s("2026-01")); }, "POST",
       "/ledger/export", R"({"moru_id":"u1","direction":"out","year_month":"2026-01"})", 30000, false, false},
      {"ledgerCategories", [](Api& a) { return a.ledgerCategories(U); }, "POST", "/ledger/categories",
       R"({"moru_id":"u1"})", 30000, false, false},
      // Drift bottles
      {"driftList sort only", [](Api& a) { return a.driftList(U, s(""), 1, s("hot"), s("")); }, "POST",
       "/drift/list", R"({"moru_id":"u1","page":1,"page_size":20,"sort":"hot"})", 30000, false, false},
      {"driftList all filters", [](Api& a) { return a.driftList(U, s("情感"), 2, s("new"), s("open")); },
       "POST", "/drift/list",
       R"({"moru_id":"u1","page":2,"page_size":20,"category":"情感","status":"open","sort":"new"})", 30000,
       false, false},
      {"driftMine", [](Api& a) { return a.driftMine(U, 1, s("voted")); }, "POST", "/drift/mine",
       R"({"moru_id":"u1","page":1,"page_size":20,"type":"voted"})", 30000, false, false},
      {"driftPublish",
       [](Api& a) {
         return a.driftPublish(U, true, s(""), s("说明"), {s("甲"), s("乙")}, s("问题"));
       },
       "POST", "/drift/publish",
       R"({"moru_id":"u1","title":"问题","description":"说明","options":["甲","乙"],"category":"","ai_options":true})",
       30000, true, false},
      {"driftCategories", [](Api& a) { return a.driftCategories(); }, "GET", "/drift/categories", R"({})",
       30000, false, false},
      {"driftConfig", [](Api& a) { return a.driftConfig(); }, "GET", "/drift/config", R"({})", 30000, false,
       false},
      {"driftGenerateOptions", [](Api& a) { return a.driftGenerateOptions(U, s("题"), s("类"), s("述")); },
       "POST", "/drift/generate_options",
       R"({"moru_id":"u1","title":"题","description":"述","category":"类"})", 60000, true, false},
      {"driftDetail", [](Api& a) { return a.driftDetail(U, s("b1")); }, "POST", "/drift/detail",
       R"({"moru_id":"u1","bottle_id":"b1"})", 30000, false, false},
      {"driftOpinions", [](Api& a) { return a.driftOpinions(U, s("b1"), 3, s("hot")); }, "POST",
       "/drift/opinions", R"({"moru_id":"u1","bottle_id":"b1","page":3,"page_size":20,"sort":"hot"})", 30000,
       false, false},
      {"driftOpinionLike", [](Api& a) { return a.driftOpinionLike(U, s("b1"), s("v1")); }, "POST",
       "/drift/opinion/like", R"({"moru_id":"u1","bottle_id":"b1","vote_id":"v1"})", 30000, false, false},
      {"driftVote opinion only", [](Api& a) { return a.driftVote(U, s("b1"), s("我觉得"), s(""), s("")); },
       "POST", "/drift/vote", R"({"moru_id":"u1","bottle_id":"b1","opinion":"我觉得"})", 30000, true, false},
      {"driftVote option", [](Api& a) { return a.driftVote(U, s("b1"), s(""), s("o1"), s("甲")); }, "POST",
       "/drift/vote", R"({"moru_id":"u1","bottle_id":"b1","option_id":"o1","option_text":"甲"})", 30000, true,
       false},
      {"driftDelete", [](Api& a) { return a.driftDelete(U, s("b1")); }, "POST", "/drift/delete",
       R"({"moru_id":"u1","bottle_id":"b1"})", 30000, true, false},
      {"driftClose", [](Api& a) { return a.driftClose(U, s("b1")); }, "POST", "/drift/close",
       R"({"moru_id":"u1","bottle_id":"b1"})", 30000, true, false},
      {"driftSediment", [](Api& a) { return a.driftSediment(U, s("b1")); }, "POST", "/drift/sediment",
       R"({"moru_id":"u1","bottle_id":"b1","full_rebuild":false})", 60000, true, false},
      // Account and sign-in
      {"login", [](Api& a) { return a.login(s("me@x.cn"), s("pw")); }, "POST", "/login",
       R"({"account":"me@x.cn","password":"pw"})", 30000, false, false},
      {"register",
       [](Api& a) {
         return a.registerUser(
             QJsonObject{{"email", "e"}, {"password", "p"}, {"nickname", "n"}, {"code", "c"}});
       },
       "POST", "/register", R"({"email":"e","password":"p","nickname":"n","code":"c"})", 30000, false, false},
      {"sendRegisterCode", [](Api& a) { return a.sendRegisterCode(s("e@x.cn")); }, "POST",
       "/send_register_code", R"({"email":"e@x.cn"})", 30000, false, false},
      {"sendResetCode", [](Api& a) { return a.sendResetCode(s("e@x.cn")); }, "POST", "/send_reset_code",
       R"({"email":"e@x.cn"})", 30000, false, false},
      {"resetPassword", [](Api& a) { return a.resetPassword(s("e@x.cn"), s("123456"), s("npw")); }, "POST",
       "/reset_password", R"({"email":"e@x.cn","code":"123456","new_password":"npw"})", 30000, false, false},
      {"changePassword", [](Api& a) { return a.changePassword(U, s("o"), s("n")); }, "POST",
       "/change_password", R"({"moru_id":"u1","old_password":"o","new_password":"n"})", 30000, false, false},
      {"wxLogin", [](Api& a) { return a.wxLogin(s("code7")); }, "POST", "/wx_login", R"({"code":"code7"})",
       30000, false, false},
      {"wxLoginQrcode", [](Api& a) { return a.wxLoginQrcode(); }, "POST", "/wx_login/qrcode", R"({})", 30000,
       false, false},
      {"wxLoginPoll", [](Api& a) { return a.wxLoginPoll(s("s1")); }, "POST", "/wx_login/poll",
       R"({"session_id":"s1"})", 30000, false, true},
      {"refreshLogin", [](Api& a) { return a.refreshLogin(U); }, "POST", "/refresh_login",
       R"({"moru_id":"u1"})", 30000, false, true},
      {"getUserInfo", [](Api& a) { return a.getUserInfo(U); }, "POST", "/get_user_info",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"updateUserInfo",
       [](Api& a) {
         return a.updateUserInfo(QJsonObject{{"moru_id", U}, {"city", "杭州"}});
       },
       "POST", "/update_user_info", R"({"moru_id":"u1","city":"杭州"})", 30000, true, false},
      {"uploadAvatar", [](Api& a) { return a.uploadAvatar(U, s("iVBOR")); }, "POST", "/upload_avatar",
       R"({"moru_id":"u1","image":"iVBOR"})", 30000, false, false},
      {"sendEmailVerifyCode", [](Api& a) { return a.sendEmailVerifyCode(U, s("e@x.cn")); }, "POST",
       "/send_email_verify_code", R"({"moru_id":"u1","email":"e@x.cn"})", 30000, true, false},
      {"updateEmail", [](Api& a) { return a.updateEmail(U, s("e@x.cn"), s("999")); }, "POST", "/update_email",
       R"({"moru_id":"u1","email":"e@x.cn","verify_code":"999"})", 30000, true, false},
      // Membership
      {"getPaymentStatus", [](Api& a) { return a.getPaymentStatus(U); }, "POST", "/check_member",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"createPaymentOrder", [](Api& a) { return a.createPaymentOrder(U, s("year"), s("99.00")); }, "POST",
       "/create_payment", R"({"moru_id":"u1","payment_type":"year","amount":"99.00"})", 30000, true, false},
      {"confirmPaymentManual", [](Api& a) { return a.confirmPaymentManual(U, s("year"), s("99.00")); },
       "POST", "/confirm_payment_manual",
       R"({"moru_id":"u1","payment_type":"year","amount":"99.00","remark":"App 端自助缴费","view_duration":30})",
       30000, false, false},
      // Notifications and messages
      {"getNotifications", [](Api& a) { return a.getNotifications(U); }, "POST", "/get_notifications",
       R"({"moru_id":"u1","msg_type":"","page":1,"page_size":20})", 30000, false, false},
      {"getNotifications newest", [](Api& a) { return a.getNotifications(U, 1); }, "POST",
       "/get_notifications", R"({"moru_id":"u1","msg_type":"","page":1,"page_size":1})", 30000, false, false},
      {"getNotificationUnreadCount", [](Api& a) { return a.getNotificationUnreadCount(U); }, "POST",
       "/get_notification_unread_count", R"({"moru_id":"u1"})", 30000, false, true},
      {"markNotificationRead", [](Api& a) { return a.markNotificationRead(U, 7); }, "POST",
       "/mark_notification_read", R"({"moru_id":"u1","notify_id":7})", 30000, false, false},
      {"deleteNotification", [](Api& a) { return a.deleteNotification(U, 7); }, "POST",
       "/delete_notification", R"({"moru_id":"u1","notify_id":7})", 30000, false, false},
      {"markAllNotificationsRead", [](Api& a) { return a.markAllNotificationsRead(U); }, "POST",
       "/mark_all_notifications_read", R"({"moru_id":"u1"})", 30000, false, false},
      {"getUnreadCount", [](Api& a) { return a.getUnreadCount(U); }, "POST", "/get_unread_count",
       R"({"moru_id":"u1"})", 30000, false, false},
      {"getMessages", [](Api& a) { return a.getMessages(U); }, "POST", "/get_messages", R"({"moru_id":"u1"})",
       30000, false, false},
      {"markRead", [](Api& a) { return a.markRead(U, s("m3")); }, "POST", "/mark_read",
       R"({"moru_id":"u1","message_id":"m3"})", 30000, false, false},
      // Points
      {"changePoints", [](Api& a) { return a.changePoints(U, 1); }, "POST", "/change_points",
       R"({"moru_id":"u1","change_type":"daily_login","points":1,"description":"每日登录奖励"})", 30000,
       false, false},
      {"getPoints", [](Api& a) { return a.getPoints(U); }, "POST", "/get_points", R"({"moru_id":"u1"})",
       30000, false, false},
      {"getPointRecords", [](Api& a) { return a.getPointRecords(U); }, "POST", "/get_point_records",
       R"({"moru_id":"u1","change_type":""})", 30000, false, false},
      {"getExchangeProducts", [](Api& a) { return a.getExchangeProducts(); }, "GET", "/get_exchange_products",
       R"({})", 30000, false, false},
      {"exchangeProduct", [](Api& a) { return a.exchangeProduct(U, s("p8")); }, "POST", "/exchange_product",
       R"({"moru_id":"u1","product_id":"p8"})", 30000, true, false},
      // Community and activities
      {"getCommunityPosts signed out", [](Api& a) { return a.getCommunityPosts(s("")); }, "POST",
       "/community/posts", R"({"page":1,"page_size":20})", 30000, false, false},
      {"getCommunityPosts", [](Api& a) { return a.getCommunityPosts(U); }, "POST", "/community/posts",
       R"({"page":1,"page_size":20,"moru_id":"u1"})", 30000, false, false},
      {"getCommunityPostDetail", [](Api& a) { return a.getCommunityPostDetail(s("p1"), s("")); }, "POST",
       "/community/post_detail", R"({"post_id":"p1"})", 30000, false, true},
      {"markCommunityRead", [](Api& a) { return a.markCommunityRead(s("p1"), U); }, "POST",
       "/community/mark_read", R"({"post_id":"p1","moru_id":"u1"})", 30000, false, true},
      {"sendHarborMessage", [](Api& a) { return a.sendHarborMessage(U, s("求助")); }, "POST",
       "/send_harbor_message", R"({"from_moruid":"u1","to_moruid":"","content":"求助"})", 30000, true, false},
      {"submitVolunteerApplication",
       [](Api& a) { return a.submitVolunteerApplication(U, s("倾听"), s("我想")); }, "POST",
       "/submit_volunteer", R"({"moru_id":"u1","category":"倾听","content":"我想"})", 30000, true, false},
      {"applySystemActivity", [](Api& a) { return a.applySystemActivity(U, s(""), s("小禾")); }, "POST",
       "/apply_system_activity", R"({"moru_id":"u1","name":"小禾"})", 30000, true, false},
      {"getSystemActivityStatus", [](Api& a) { return a.getSystemActivityStatus(U); }, "POST",
       "/system_activity_status", R"({"moru_id":"u1"})", 30000, false, false},
      // Feedback and reports
      {"submitDiaryFeedback", [](Api& a) { return a.submitDiaryFeedback(U, s("建议")); }, "POST",
       "/submit_diary_feedback",
       R"({"moru_id":"u1","content":"建议","feedback_type":"suggestion","contact":""})", 30000, true, false},
      {"submitCoCreateFeedback", [](Api& a) { return a.submitCoCreateFeedback(U, s("想法"), s("qq")); },
       "POST", "/submit_co_create_feedback", R"({"moru_id":"u1","content":"想法","contact":"qq"})", 30000,
       true, false},
      {"getUserFeedbacks", [](Api& a) { return a.getUserFeedbacks(U); }, "POST", "/get_user_feedbacks",
       R"({"moru_id":"u1","page":1,"page_size":20})", 30000, false, false},
      {"submitReport",
       [](Api& a) { return a.submitReport(U, s("spam"), s("描述"), s(""), s("http://e/1.png")); }, "POST",
       "/create_report",
       R"({"moru_id":"u1","report_type":"spam","description":"描述","evidence_url":"http://e/1.png"})", 30000,
       true, false},
      // Desktop release
      {"desktopLatest", [](Api& a) { return a.desktopLatest(); }, "GET", "/desktop/latest",
       R"({"platform":"windows","channel":"stable"})", 10000, false, true},
      // Requests pages send through the client directly
      {"pollDraft (direct)",
       [](Api& a) {
         return a.client()->get(s("/diary_v2/screenshot/draft/") + ApiClient::pathSegment(s("dr 1")),
                                {.params = QJsonObject{{"moru_id", U}}, .silent = true, .timeoutMs = 30000});
       },
       "GET", "/diary_v2/screenshot/draft/dr 1", R"({"moru_id":"u1"})", 30000, false, true},
      {"waitGenerated (direct)",
       [](Api& a) {
         return a.client()->post(s("/life_system/tipcase/ask_status"), QJsonObject{{"moru_id", U}},
                                 {.showLoading = false});
       },
       "POST", "/life_system/tipcase/ask_status", R"({"moru_id":"u1"})", 30000, false, false},
      {"addToTodo (direct)",
       [](Api& a) {
         return a.client()->post(
             s("/user/todo/add"),
             QJsonObject{
                 {"moru_id", U}, {"title", "【笺匣】早睡"}, {"group_name", "禾沃笺匣"}, {"detail", "十一点"}},
             {.showLoading = false});
       },
       "POST", "/user/todo/add",
       R"({"moru_id":"u1","title":"【笺匣】早睡","group_name":"禾沃笺匣","detail":"十一点"})", 30000, false,
       false},
      {"loadDiaries (direct)",
       [](Api& a) {
         return a.client()->post(s("/diary_v2/list"),
                                 QJsonObject{{"moru_id", U}, {"page", 1}, {"page_size", 100}},
                                 {.showLoading = false});
       },
       "POST", "/diary_v2/list", R"({"moru_id":"u1","page":1,"page_size":100})", 30000, false, false},
  };
  return table;
}

class ApiEndpointsTest : public ApiFixture {};

TEST_F(ApiEndpointsTest, EveryEndpointSendsItsRequest) {
  // A refusal for every call, so the toast shows whether the call is silent.
  reply(200, R"({"code":1,"msg":"拒绝"})");
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    resetRecords();
    const Outcome out = outcomeOf(row.call(api));
    ASSERT_TRUE(out.error.has_value());
    EXPECT_EQ(out.message(), QStringLiteral("拒绝"));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const RecordedRequest& req = reqs.front();
    EXPECT_EQ(req.method, row.method);
    EXPECT_EQ(req.path, row.path);
    const QJsonObject fields = jsonOf(row.fields);
    if (std::string(row.method) == "GET") {
      EXPECT_EQ(req.body, "");
      QJsonObject query;
      for (const auto& [k, v] : req.params)
        query.insert(QString::fromStdString(k), QString::fromStdString(v));
      EXPECT_EQ(query, fields);
    } else {
      EXPECT_EQ(req.query, "");
      EXPECT_EQ(jsonOf(req.body), fields) << req.body;
    }
    EXPECT_EQ(timeouts, QList<int>{row.timeoutMs});
    EXPECT_EQ(shown.size(), row.loading ? 1 : 0);
    EXPECT_EQ(hidden, row.loading ? 1 : 0);
    EXPECT_EQ(toasts.size(), row.silent ? 0 : 1);
  }
}

TEST_F(ApiEndpointsTest, NothingIsSentForAnEmptyUserNumber) {
  reply(200, R"({"code":0})");
  struct Case {
    const char* name;
    std::function<halvo::Task<QJsonObject>(Api&)> call;
    bool silent;
  } cases[] = {
      {"getTodoList", [](Api& a) { return a.getTodoList(s("")); }, false},
      {"getReviewStats (GET)", [](Api& a) { return a.getReviewStats(s(" ")); }, false},
      {"sendHarborMessage", [](Api& a) { return a.sendHarborMessage(s(""), s("x")); }, false},
      {"getNotificationUnreadCount", [](Api& a) { return a.getNotificationUnreadCount(s("")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetRecords();
    const Outcome out = outcomeOf(c.call(api));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.message(), QString::fromUtf8(Api::kSignedOutMessage));
    EXPECT_EQ(toasts.size(), c.silent ? 0 : 1);
    EXPECT_EQ(server.requestCount(), 0u);
  }
}

TEST_F(ApiEndpointsTest, ATodoWithoutItsOwnIdIsNeverSentUnderItsListPosition) {
  reply(200, R"({"code":0})");
  const TodoItem positional = TodoItem::fromJson(QJsonObject{{"title", "无编号"}}, 3);
  ASSERT_EQ(positional.todoId, QStringLiteral("3"));
  for (auto call : std::vector<std::function<halvo::Task<QJsonObject>()>>{
           [&] { return api.updateTodoStatus(U, positional, s("done")); },
           [&] {
             return api.updateTodoDetail(U, positional, QJsonObject{{"title", "x"}});
           },
           [&] { return api.deleteTodo(U, positional); }}) {
    const Outcome out = outcomeOf(call());
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.message(), QString::fromUtf8(Api::kTodoNotSyncedMessage));
  }
  EXPECT_EQ(server.requestCount(), 0u);
  const TodoItem own = TodoItem::fromJson(QJsonObject{{"todo_id", 5}}, 0);
  EXPECT_TRUE(outcomeOf(api.deleteTodo(U, own)).reply.has_value());
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(jsonOf(server.requests()[0].body), jsonOf(R"({"moru_id":"u1","todo_id":"5","id":"5"})"));
}

TEST(ApiHelpers, FollowupCodesAndMonthPadding) {
  struct {
    const char* in;
    const char* out;
  } followups[] = {{"做到了", "done"},      {" 已完成 ", "done"},  {"做了一部分", "partial"},
                   {"还没开始", "not_yet"}, {"未开始", "not_yet"}, {"卡住了", "blocked"},
                   {"暂时不想说", "skip"},  {"再想想", ""},        {"", ""}};
  for (const auto& f : followups) EXPECT_EQ(Api::followupResponseOf(s(f.in)), s(f.out)) << f.in;
  EXPECT_EQ(Api::m(s("3")), s("03"));
  EXPECT_EQ(Api::m(s("12")), s("12"));
  EXPECT_EQ(Api::m(s("123")), s("123"));
  EXPECT_EQ(Api::m(s("")), s("00"));
}

}  // namespace
