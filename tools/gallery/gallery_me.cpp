// The me page and the account pages around it: the me page (filled, with the help overlay),
// the profile editor (filled, changing the e-mail during the countdown, after a failed load),
// the message centre (list, empty), feedback with its history, the report form, the
// membership order (form, paid), and the about, contact and account-deletion pages.
#include <QJsonDocument>

#include "features/me/info_pages.h"
#include "features/me/me_page.h"
#include "features/member/member_pages.h"
#include "features/member/profile_edit_page.h"
#include "features/message/message_center_page.h"
#include "gallery_views.h"

namespace halvo::gallery {

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

template <class Page>
Entry pageEntry(const QString& name, std::function<void(Page*)> setUp, QSize size = QSize(480, 900)) {
  return Entry{name, size, [] { return new Page; },
               [setUp](QWidget* view) {
                 auto* page = static_cast<Page*>(view);
                 if (setUp) setUp(page);
                 page->refresh();
               }};
}

void filledMe(me::MePage* p) {
  auto* s = p->state();
  s->nickname = u("栗小沐");
  s->flowerName = u("小满");
  s->animalLabel = u("不可预测的狐狸");
  s->email = u("lixiaomu@example.com");
  s->ballEnabled = true;
  s->mode = u("each");
}

void filledProfile(member::ProfileEditPage* p) {
  auto* s = p->state();
  s->loading = false;
  s->loadFailed = false;
  s->nicknameInput.setText(u("栗小沐"));
  s->phoneInput.setText(u("13800000000"));
  s->cityInput.setText(u("杭州"));
  s->flowerNameInput.setText(u("小满"));
  s->animalInput.setText(u("狐狸"));
  s->knowLikeInput.setText(u("清晨的河边，慢慢写字"));
  s->boundEmail = u("lixiaomu@example.com");
  s->avatarId = 3;
}

}  // namespace

QList<Entry> entriesMe() {
  QList<Entry> list;
  list << pageEntry<me::MePage>(u("me_page-filled"), filledMe, QSize(480, 1700));
  list << pageEntry<me::MePage>(u("me_page-signed_out"), {}, QSize(480, 900));
  list << pageEntry<me::MePage>(
      u("me_page-help"),
      [](me::MePage* p) {
        filledMe(p);
        p->state()->mode = u("batch");
        p->state()->helpOpen = true;
      },
      QSize(480, 900));
  list << pageEntry<member::ProfileEditPage>(u("profile_edit-filled"), filledProfile, QSize(480, 1250));
  list << pageEntry<member::ProfileEditPage>(
      u("profile_edit-email"),
      [](member::ProfileEditPage* p) {
        filledProfile(p);
        p->state()->emailOpen = true;
        p->state()->newEmailInput.setText(u("new-home@example.com"));
        p->state()->countdown = 42;
      },
      QSize(480, 1450));
  list << pageEntry<member::ProfileEditPage>(
      u("profile_edit-load_failed"),
      [](member::ProfileEditPage* p) {
        p->state()->loading = false;
        p->state()->loadFailed = true;
      },
      QSize(480, 1250));
  list << pageEntry<message::MessageCenterPage>(u("message_center-list"), [](message::MessageCenterPage* p) {
    auto* s = p->state();
    s->loading = false;
    s->items = message::MessageCenterState::listOf(obj(R"({"data":[
          {"id":3,"type":"tipcase","title":"你的笺匣写好了","content":"关于「最近总是睡不好」的那封信已经写好，点开看看。","created_at":"2026-01-05 09:30:15","is_read":false},
          {"id":2,"type":"system","title":"每日登录奖励","content":"每天第一次登录可以领取积分奖励。","created_at":"2026-01-04 08:00:00","is_read":false},
          {"id":1,"type":"system","title":"欢迎来到禾沃笺匣","content":"写下今天的一件小事，笺匣会慢慢懂你。这一行写得更长一些，看看三行之后是否会被截断，截断时末尾应当出现省略号，而不是把字挤在一起。","created_at":"2026-01-03 20:12:00","is_read":true}]})"));
    s->unread = 2;
  });
  list << pageEntry<message::MessageCenterPage>(
      u("message_center-empty"), [](message::MessageCenterPage* p) { p->state()->loading = false; });
  list << pageEntry<member::FeedbackPage>(
      u("feedback_page-history"),
      [](member::FeedbackPage* p) {
        auto* s = p->state();
        s->choose(u("co"));
        s->contentInput.setText(u("希望手记能按心情筛选。"));
        s->history = member::FeedbackState::historyOf(obj(R"({"feedbacks":[
          {"title":"共建反馈","content":"想和你们一起做社群活动","status":"已回复","created_at":"2026-01-05 09:30:15"},
          {"type":"suggestion","content":"手记的标签能不能再多一些，最好可以自己添加。","created_at":"2026-01-02 18:00:00"}]})"));
      },
      QSize(480, 1150));
  list << pageEntry<member::ReportPage>(
      u("report_page-form"),
      [](member::ReportPage* p) {
        p->state()->choose(u("违法违规信息"));
        p->state()->descriptionInput.setText(u("有人在社群里反复发布广告链接。"));
      },
      QSize(480, 1000));
  list << pageEntry<member::ReportPage>(
      u("report_page-busy"), [](member::ReportPage* p) { p->state()->busy = true; }, QSize(480, 1000));
  list << pageEntry<member::MembershipPage>(u("membership_page-form"),
                                            [](member::MembershipPage* p) { p->state()->loading = false; });
  list << pageEntry<member::MembershipPage>(u("membership_page-paid"), [](member::MembershipPage* p) {
    p->state()->loading = false;
    p->state()->paid = true;
  });
  list << pageEntry<me::AboutPage>(u("about_page-page"), {}, QSize(480, 1000));
  list << pageEntry<me::ContactPage>(u("contact_page-page"), {}, QSize(480, 1050));
  list << pageEntry<me::AccountDeletePage>(u("account_delete-page"), {}, QSize(480, 1050));
  list << pageEntry<me::AccountDeletePage>(
      u("account_delete-copied"), [](me::AccountDeletePage* p) { p->state()->copied = true; },
      QSize(480, 1050));
  return list;
}

}  // namespace halvo::gallery
