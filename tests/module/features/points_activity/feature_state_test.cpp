// The points, mall, activity and form page states against a loopback server: what each load and
// action sends, what failures leave behind, and that a second tap while a call runs sends
// nothing.
#include "module/features/tipcase/tipcase_fixture.h"

#include <QTimer>

#include "core/async/signal.h"
#include "design/paper_field.h"
#include "features/feature/activity/system_activity_state.h"
#include "features/feature/harbour/letter_form_state.h"
#include "features/feature/mall/mall_state.h"
#include "features/feature/points/points_state.h"

using namespace halvo;
using namespace halvo::feature;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr const char* kPoints = "/get_points";
constexpr const char* kRecords = "/get_point_records";
constexpr const char* kProducts = "/get_exchange_products";
constexpr const char* kExchange = "/exchange_product";
constexpr const char* kActivityStatus = "/system_activity_status";
constexpr const char* kApply = "/apply_system_activity";
constexpr const char* kHarbor = "/send_harbor_message";
constexpr const char* kVolunteer = "/submit_volunteer";
constexpr const char* kFail = R"({"code":1,"message":"出错了"})";

class FeatureStateTest : public TipcaseFixture {
protected:
  reflection::PageHooks hooks() {
    reflection::PageHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.toast = [this](const QString& t) { toasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    return h;
  }
  MallPageState::Hooks mallHooks() {
    MallPageState::Hooks h;
    h.page = hooks();
    h.confirm = [this](QString title, QString text, QString ok, QString) -> Task<bool> {
      asked << title + u("|") + text + u("|") + ok;
      if (holdConfirm) co_await awaitSignal(this->confirmGate.get(), &QTimer::timeout);
      co_return confirmAnswer;
    };
    return h;
  }
  void signOut() { signOutThroughSession(); }
  int total() const { return int(server.requestCount()); }

  QStringList toasts;
  QStringList successes;
  QStringList asked;
  bool confirmAnswer = true;
  bool holdConfirm = false;
  std::unique_ptr<QTimer> confirmGate = std::make_unique<QTimer>();
};

// ---- Points centre

TEST_F(FeatureStateTest, PointsSignedOutCallsNothingAndEndsLoading) {
  signOut();
  PointsPageState s(hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.balance, kNoBalance);
  EXPECT_TRUE(s.records.isEmpty());
  EXPECT_EQ(total(), 0);
}

TEST_F(FeatureStateTest, PointsBalanceAndHistoryFailAlone) {
  answer(kPoints, kFail);
  answer(kRecords, R"({"code":0,"data":{"records":[{"change":5,"title":"手记"},7,{"change":-2}]}})");
  PointsPageState s(hooks());
  waitFor(s.load());
  EXPECT_EQ(s.balance, kNoBalance);
  ASSERT_EQ(s.records.size(), 2);
  EXPECT_EQ(s.records[0].amountText, u("+5"));
  const auto sent = bodiesTo(kRecords);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("moru_id").toString(), u("10001"));
  EXPECT_EQ(sent[0].value("change_type").toString(), QString());

  answer(kPoints, R"({"code":0,"data":{"points":0}})");
  answer(kRecords, kFail);
  PointsPageState t(hooks());
  waitFor(t.load());
  EXPECT_EQ(t.balance, u("0"));
  EXPECT_TRUE(t.records.isEmpty());
  EXPECT_FALSE(t.loading);
}

// ---- Points mall

TEST_F(FeatureStateTest, MallLoadsProductsAndBalanceAndSurvivesBothFailing) {
  answer(kProducts, R"({"code":0,"data":{"list":[{"id":1,"name":"书签","points":100},"x"]}})");
  answer(kPoints, R"({"code":0,"data":{"points":100}})");
  MallPageState s(mallHooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.products.size(), 1);
  EXPECT_EQ(s.balance, 100);

  answer(kProducts, kFail);
  answer(kPoints, kFail);
  MallPageState f(mallHooks());
  waitFor(f.load());
  EXPECT_FALSE(f.loading);
  EXPECT_TRUE(f.products.isEmpty());
  EXPECT_EQ(f.balance, 0);
}

TEST_F(FeatureStateTest, MallListThatIsNotAListKeepsWhatWasShown) {
  answer(kProducts, R"({"code":0,"data":{"products":[{"id":1}]}})");
  answer(kPoints, R"({"code":0,"data":{"points":3}})");
  MallPageState s(mallHooks());
  waitFor(s.load());
  answer(kProducts, R"({"code":0,"data":{"list":"soon"}})");
  answer(kPoints, R"({"code":0,"data":{"points":50}})");
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.products.size(), 1);
  EXPECT_EQ(s.balance, 3);
}

TEST_F(FeatureStateTest, MallChecksTheBalanceBeforeAsking) {
  MallPageState s(mallHooks());
  s.balance = 100;
  waitFor(s.exchange(jsonOf(R"({"id":1,"points":101})")));
  EXPECT_EQ(toasts, QStringList{u("积分不足，再攒攒吧")});
  EXPECT_TRUE(asked.isEmpty());

  confirmAnswer = false;
  waitFor(s.exchange(jsonOf(R"({"product_id":"p","points":100})")));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], u("确认兑换|将消耗 100 积分兑换「商品」|兑换"));
  EXPECT_EQ(started(kExchange), 0) << "declining sends nothing";
  EXPECT_FALSE(s.exchanging);
  EXPECT_EQ(toasts.size(), 1);
}

TEST_F(FeatureStateTest, MallExchangeSendsTheIdAsTextAndReloads) {
  answer(kExchange, R"({"code":0,"message":"ok"})");
  answer(kProducts, R"({"code":0,"data":{"products":[]}})");
  answer(kPoints, R"({"code":0,"data":{"points":88}})");
  MallPageState s(mallHooks());
  s.balance = 12;
  s.loading = false;
  waitFor(s.exchange(jsonOf(R"({"id":7,"name":"书签","points":12.9})")));
  EXPECT_EQ(asked.value(0), u("确认兑换|将消耗 12 积分兑换「书签」|兑换"));
  const auto sent = bodiesTo(kExchange);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value("product_id"), QJsonValue(u("7")));
  EXPECT_EQ(successes, QStringList{u("兑换成功，工作人员会尽快与你联系")});
  ASSERT_TRUE(spinUntil([&] { return s.balance == 88; }));
  EXPECT_FALSE(s.loading) << "the reload changes the grid in place";
}

TEST_F(FeatureStateTest, MallRefusalIsToastedAndNothingReloads) {
  answer(kExchange, R"({"code":1,"message":"库存不足"})");
  MallPageState s(mallHooks());
  s.balance = 50;
  waitFor(s.exchange(jsonOf(R"({"id":2,"points":10})")));
  EXPECT_EQ(toasts, QStringList{u("库存不足")});
  EXPECT_TRUE(successes.isEmpty());
  EXPECT_EQ(started(kProducts), 0);
  EXPECT_FALSE(s.exchanging);
}

TEST_F(FeatureStateTest, MallTapsWhileAnExchangeRunsSpendNothingMore) {
  ReplyGate gate;
  server.setHandler([wait = gate.waiter()](const RecordedRequest& r) {
    if (r.path == kExchange) wait();
    return CannedResponse{200, R"({"code":0,"data":{}})"};
  });
  MallPageState s(mallHooks());
  s.balance = 100;
  const QJsonObject product = jsonOf(R"({"id":3,"points":10})");
  holdConfirm = true;
  Task<> first = s.exchange(product);
  EXPECT_TRUE(s.exchanging);
  waitFor(s.exchange(product));  // while the confirmation is open
  EXPECT_EQ(asked.size(), 1);
  holdConfirm = false;
  confirmGate->setSingleShot(true);
  confirmGate->start(0);
  ASSERT_TRUE(spinUntil([&] { return started(kExchange) == 1; }));
  waitFor(s.exchange(product));  // while the request runs
  gate.release();
  waitFor(std::move(first));
  settle();
  EXPECT_EQ(started(kExchange), 1);
  EXPECT_EQ(asked.size(), 1);
  EXPECT_FALSE(s.exchanging);
}

TEST_F(FeatureStateTest, MallSignedOutExchangeIsRefusedWithoutARequest) {
  signOut();
  MallPageState s(mallHooks());
  waitFor(s.exchange(jsonOf(R"({"id":3,"points":0})")));
  EXPECT_EQ(started(kExchange), 0);
  EXPECT_EQ(toasts, QStringList{u(Api::kSignedOutMessage)});
}

// ---- System activity

TEST_F(FeatureStateTest, ActivityLoadReadsTheActivityOrShowsTheEmptyState) {
  answer(kActivityStatus,
         R"({"code":0,"data":{"applied":true,"activity":{"title":"春日","description":"写手记"}}})");
  SystemActivityPageState s(hooks());
  waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.title, u("春日"));
  EXPECT_TRUE(s.applied);

  answer(kActivityStatus, R"({"code":0,"data":{"activity":{"title":"只有标题"}}})");
  SystemActivityPageState t(hooks());
  waitFor(t.load());
  EXPECT_TRUE(t.description.isEmpty());

  answer(kActivityStatus, kFail);
  SystemActivityPageState f(hooks());
  f.description = u("旧的");
  waitFor(f.load());
  EXPECT_TRUE(f.description.isEmpty());
  EXPECT_FALSE(f.loading);

  signOut();
  server.clearRequests();
  SystemActivityPageState n(hooks());
  waitFor(n.load());
  EXPECT_FALSE(n.loading);
  EXPECT_EQ(total(), 0);
}

TEST_F(FeatureStateTest, ActivitySignUpSendsOnlyWhatIsFilledAndOnce) {
  SystemActivityPageState s(hooks());
  s.nameInput->setText(u("   "));
  waitFor(s.apply());
  EXPECT_EQ(toasts, QStringList{u("请填写称呼")});
  EXPECT_EQ(started(kApply), 0);

  answer(kApply, R"({"code":0,"message":"ok"})");
  s.nameInput->setText(u(" 禾 "));
  Task<> first = s.apply();
  EXPECT_TRUE(s.busy);
  waitFor(s.apply());  // a second tap while it runs
  waitFor(std::move(first));
  const auto sent = bodiesTo(kApply);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], jsonOf(R"({"moru_id":"10001","name":"禾"})"));
  EXPECT_TRUE(s.applied);
  EXPECT_FALSE(s.busy);
  EXPECT_EQ(successes, QStringList{u("报名成功")});
  EXPECT_EQ(s.nameInput->text(), u(" 禾 ")) << "the inputs keep their text";
}

TEST_F(FeatureStateTest, ActivitySignUpFailureKeepsTheForm) {
  answer(kApply, R"({"code":1,"message":"名额已满"})");
  SystemActivityPageState s(hooks());
  s.nameInput->setText(u("禾"));
  s.contactInput->setText(u(" qq 123 "));
  waitFor(s.apply());
  EXPECT_FALSE(s.applied);
  EXPECT_FALSE(s.busy);
  EXPECT_EQ(toasts, QStringList{u("名额已满")});
  EXPECT_EQ(bodiesTo(kApply).at(0).value("contact").toString(), u("qq 123"));
}

// ---- Harbour and volunteer

TEST_F(FeatureStateTest, FormsRefuseTextsBelowTheirMinimumAfterTrimming) {
  const struct {
    const LetterFormKind* kind;
    const char* text;
    bool sent;
  } cases[] = {
      {&harbourForm(), "  四个字呀  ", false},
      {&harbourForm(), " 五个字啊呀 ", true},
      {&volunteerForm(), "九个字九个字九个字", false},
      {&volunteerForm(), "十个字十个字十个字十", true},
  };
  answer(kHarbor, R"({"code":0})");
  answer(kVolunteer, R"({"code":0})");
  for (const auto& c : cases) {
    toasts.clear();
    server.clearRequests();
    LetterFormState s(*c.kind, hooks());
    s.textInput->setText(u(c.text));
    waitFor(s.submit());
    EXPECT_EQ(total(), c.sent ? 1 : 0) << c.text;
    EXPECT_EQ(toasts, QStringList{c.sent ? c.kind->sent : c.kind->tooShort}) << c.text;
    EXPECT_EQ(s.textInput->text().isEmpty(), c.sent) << "a sent text is cleared";
  }
}

TEST_F(FeatureStateTest, HarbourSendsTheComposedMessageAndKeepsContactAndTopic) {
  answer(kHarbor, R"({"code":0})");
  LetterFormState s(harbourForm(), hooks());
  s.select(u("数据与隐私"));
  s.select(u("不存在的话题"));
  s.textInput->setText(u(" 想删除我的数据 "));
  s.contactInput->setText(u(" a@b.c "));
  waitFor(s.submit());
  const auto sent = bodiesTo(kHarbor);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(
      sent[0],
      jsonOf(
          R"({"from_moruid":"10001","to_moruid":"","content":"【数据与隐私】\n想删除我的数据\n联系方式：a@b.c"})"));
  EXPECT_EQ(s.contactInput->text(), u(" a@b.c "));
  EXPECT_EQ(s.choice, u("数据与隐私"));
  EXPECT_FALSE(s.busy);
}

TEST_F(FeatureStateTest, VolunteerSendsCategoryAndTrimmedTextOnceAndKeepsItOnFailure) {
  answer(kVolunteer, kFail);
  LetterFormState s(volunteerForm(), hooks());
  s.select(u("内容共建"));
  s.textInput->setText(u(" 我做过三年社区志愿者，想继续 "));
  Task<> first = s.submit();
  waitFor(s.submit());
  waitFor(std::move(first));
  const auto sent = bodiesTo(kVolunteer);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            jsonOf(R"({"moru_id":"10001","category":"内容共建","content":"我做过三年社区志愿者，想继续"})"));
  EXPECT_EQ(toasts, QStringList{u("出错了")});
  EXPECT_EQ(s.textInput->text(), u(" 我做过三年社区志愿者，想继续 "));
  EXPECT_FALSE(s.busy);
}

TEST_F(FeatureStateTest, FormsAreNotSentWithoutAUserNumber) {
  signOut();
  LetterFormState s(harbourForm(), hooks());
  s.textInput->setText(u("有件事想说一下"));
  waitFor(s.submit());
  EXPECT_EQ(total(), 0);
  EXPECT_EQ(toasts, QStringList{u(Api::kSignedOutMessage)});
  EXPECT_EQ(s.textInput->text(), u("有件事想说一下"));
}

}  // namespace
