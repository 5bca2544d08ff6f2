#include "desktop/services/desktop_capture_service.h"

#include "../../core/api_fixture.h"
#include "core/platform/clock.h"
#include "services/auth_service.h"

#include <limits>
#include <mutex>

using halvo::AuthService;
using halvo::CaptureOutcome;
using halvo::DesktopCaptureService;
using halvo::ManualClock;
using namespace halvo::test;

namespace {

class CaptureServiceTest : public ApiFixture {
protected:
  CaptureServiceTest() : auth(&storage, &api, &credentials, &clock), service(&api, &auth, &clock) {
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("u3"));
    server.setHandler([this](const RecordedRequest& r) {
      std::lock_guard lock(mutex);
      if (r.path == "/ledger/categories") return CannedResponse{categoriesStatus, categories};
      return CannedResponse{saveStatus, saveReply};
    });
  }
  void answer(int status, std::string body) {
    std::lock_guard lock(mutex);
    saveStatus = status;
    saveReply = std::move(body);
  }
  void categoriesAre(std::string body, int status = 200) {
    std::lock_guard lock(mutex);
    categories = std::move(body);
    categoriesStatus = status;
  }
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.path);
    return out;
  }
  QJsonObject lastBody() const { return jsonOf(server.requests().back().body); }
  CaptureOutcome ledger(const char* direction, const QString& note, double amount) {
    return halvo::waitFor(service.saveLedger(QString::fromUtf8(direction), note, amount));
  }

  std::mutex mutex;
  int saveStatus = 200;
  std::string saveReply = R"({"code":0})";
  int categoriesStatus = 200;
  std::string categories = R"({"code":0,"data":[]})";
  ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(7, 4, 59))};
  AuthService auth;
  DesktopCaptureService service;
};

TEST_F(CaptureServiceTest, DiaryAndTodoRefusals) {
  struct Case {
    bool todo;
    const char* text;
    bool signedIn;
    const char* message;
  };
  const Case cases[] = {
      {false, " \n\t ", true, "内容为空"},
      {true, "\n  \n", true, "内容为空"},
      {false, "跑步", false, "请先登录"},
      {true, "买菜", false, "请先登录"},
  };
  for (const Case& c : cases) {
    if (c.signedIn) {
      storage.setString(QStringLiteral("moru_id"), QStringLiteral("u3"));
    } else {
      storage.remove(QStringLiteral("moru_id"));
    }
    const auto out = c.todo ? halvo::waitFor(service.saveTodo(QString::fromUtf8(c.text)))
                            : halvo::waitFor(service.saveDiary(QString::fromUtf8(c.text), QString()));
    EXPECT_FALSE(out.ok) << c.text;
    EXPECT_EQ(out.message, QString::fromUtf8(c.message)) << c.text;
    EXPECT_EQ(service.canWrite(), c.signedIn);
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CaptureServiceTest, DiaryCountsCharactersWithoutWhiteSpace) {
  const auto out =
      halvo::waitFor(service.saveDiary(QStringLiteral("  今天 跑了 5 公里\n很累 "), QStringLiteral("😊")));
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.message, "已存入手记 · 9 字");
  const QJsonObject body = lastBody();
  EXPECT_EQ(server.requests().back().path, "/diary_v2/submit");
  EXPECT_EQ(body["content"], "今天 跑了 5 公里\n很累");
  EXPECT_EQ(body["mood"], "😊");
  EXPECT_EQ(body["tags"], "");
  EXPECT_EQ(body["title"], "");
  EXPECT_EQ(DesktopCaptureService::count(QStringLiteral("a b\nc")), 3);
}

TEST_F(CaptureServiceTest, TodoIsAddedWithTheTrimmedTitle) {
  const auto out = halvo::waitFor(service.saveTodo(QStringLiteral(" 买牛奶 \n")));
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.message, "已加入待办");
  EXPECT_EQ(server.requests().back().path, "/user/todo/add");
  EXPECT_EQ(lastBody()["title"], "买牛奶");
  EXPECT_EQ(lastBody()["group_name"], "");
}

TEST_F(CaptureServiceTest, ServiceErrorsBecomeTheirMessage) {
  answer(200, R"({"code":3,"message":"今天写太多了"})");
  categoriesAre("{}", 500);
  const CaptureOutcome outcomes[] = {
      halvo::waitFor(service.saveDiary(QStringLiteral("日记"), QString())),
      halvo::waitFor(service.saveTodo(QStringLiteral("待办"))),
      ledger("expense", QStringLiteral("午饭"), 20),
  };
  for (const auto& out : outcomes) {
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, "今天写太多了");
  }
  // The failed category list did not stop the ledger line.
  EXPECT_EQ(lastBody()["category"], "其他");
}

TEST_F(CaptureServiceTest, LedgerAmountsAreWholeCents) {
  struct Case {
    double amount;
    const char* direction;
    const char* message;
    double sent;
  };
  const Case cases[] = {
      {12, "expense", "已记一笔 · 支出 ¥12.00", 12.0},
      {12.5, "expense", "已记一笔 · 支出 ¥12.50", 12.5},
      {0.1 + 0.2, "income", "已记一笔 · 收入 ¥0.30", 0.3},
      {1234.005, "income", "已记一笔 · 收入 ¥1,234.01", 1234.01},
  };
  for (const Case& c : cases) {
    const auto out = ledger(c.direction, QString(), c.amount);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    EXPECT_DOUBLE_EQ(lastBody()["amount"].toDouble(), c.sent);
  }
  const QJsonObject body = lastBody();
  EXPECT_EQ(body["description"], "");
  EXPECT_EQ(body["trans_time"], "2026-02-03 07:04");
  EXPECT_EQ(body["payment_method"], "其他");
  EXPECT_EQ(body["merchant"], "");
  EXPECT_EQ(body["direction"], "income");
  EXPECT_EQ(body["category"], "其他收入");
}

TEST_F(CaptureServiceTest, LedgerRefusesAmountsBeforeAskingForTheSession) {
  storage.remove(QStringLiteral("moru_id"));
  for (double amount : {0.0, -5.0, 0.004, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(ledger("expense", QString(), amount).message, "金额要大于 0") << amount;
  }
  EXPECT_EQ(ledger("expense", QString(), 5).message, "请先登录");
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CaptureServiceTest, CategoryIsTheFirstNameForTheDirection) {
  struct Case {
    const char* reply;
    const char* direction;
    const char* category;
  };
  const Case cases[] = {
      {R"({"code":0,"data":[{"direction":"income","categories":[{"name":"工资"}]},
                            {"direction":"expense","categories":[{"name":""},{"name":"餐饮"}]}]})",
       "expense", "餐饮"},
      {R"({"code":0,"data":{"categories":[{"direction":"income","items":[{"name":"奖金"}]}]}})", "income",
       "奖金"},
      {R"({"code":0,"categories":[{"direction":"expense","list":["", "交通"]}]})", "expense", "交通"},
      {R"({"code":0,"categories":{"categories":[{"direction":"expense","list":[7]}]}})", "expense", "7"},
      {R"({"code":0,"data":{"data":[{"direction":"expense","items":[{"name":"房租"}]}]}})", "expense",
       "房租"},
      {R"({"code":0,"data":{"direction":"expense","items":[{"name":""},{"name":"购物"}]}})", "expense",
       "购物"},
      // categories null falls through to items
      {R"({"code":0,"data":[{"direction":"expense","categories":null,"items":[{"name":"医疗"}]}]})",
       "expense", "医疗"},
      // a present but non-list entry skips the group
      {R"({"code":0,"data":[{"direction":"expense","categories":"x","items":[{"name":"医疗"}]}]})", "expense",
       "其他"},
      {R"({"code":0,"data":[{"direction":"income","categories":[{"name":"工资"}]}]})", "expense", "其他"},
      {R"({"code":0,"data":[{"direction":"income","categories":[{"name":""}]}]})", "income", "其他收入"},
      {R"({"code":0,"data":["expense"]})", "expense", "其他"},
  };
  for (const Case& c : cases) {
    categoriesAre(c.reply);
    EXPECT_TRUE(ledger(c.direction, QStringLiteral(" 备注 "), 3).ok);
    EXPECT_EQ(lastBody()["category"], QString::fromUtf8(c.category)) << c.reply;
    EXPECT_EQ(lastBody()["description"], "备注");
  }
  const auto p = paths();
  EXPECT_EQ(p[0], "/ledger/categories");
  EXPECT_EQ(p[1], "/ledger/add");
}

}  // namespace
