// How long e-mail codes and QR sessions last, on a clock the test moves: the endpoints run
// in-process on their own data file, without the HTTP layer.
#include "endpoints.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <limits>
#include <optional>

#include <gtest/gtest.h>

using namespace halvo::standin;

namespace {

class StandinExpiryTest : public ::testing::Test {
protected:
  StandinExpiryTest()
      : db(dir.filePath(QStringLiteral("standin.sqlite"))),
        log(dir.filePath(QStringLiteral("requests.jsonl"))),
        ctx{db, log, QStringLiteral("http://127.0.0.1:1"), [this] { return now; }, nullptr, 0} {
    ctx.demoMoruId = users::create(db, QStringLiteral("demo@halvo.local"), QStringLiteral("pw"),
                                   QStringLiteral("d"), QStringLiteral("d"), ctx.nowText());
    addAllEndpoints(router, ctx);
  }

  QJsonObject post(const char* path, QJsonObject fields) {
    Request r;
    r.method = "POST";
    r.path = path;
    r.fields = std::move(fields);
    return router.dispatch(r).json;
  }
  QString mailedCode(const QString& to) {
    const auto row = db.one("SELECT code FROM email_codes WHERE email = ? ORDER BY id DESC LIMIT 1", {to});
    return row ? row->text(0) : QString();
  }

  QTemporaryDir dir;
  Database db;
  RequestLog log;
  qint64 now = 1'800'000'000;
  ServiceContext ctx;
  Router router;
};

TEST_F(StandinExpiryTest, RegisterCodeLastsTenMinutes) {
  const struct {
    qint64 age;
    bool accepted;
  } cases[] = {{0, true}, {600, true}, {601, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    const QString email = QStringLiteral("user%1@halvo.local").arg(++n);
    post("/send_register_code", {{QStringLiteral("email"), email}});
    now += c.age;
    const QJsonObject reply = post("/register", {{QStringLiteral("email"), email},
                                                 {QStringLiteral("password"), QStringLiteral("pw")},
                                                 {QStringLiteral("nickname"), QStringLiteral("n")},
                                                 {QStringLiteral("code"), mailedCode(email)}});
    EXPECT_EQ(reply.value(QStringLiteral("code")).toInt(), c.accepted ? 0 : 1);
  }
}

TEST_F(StandinExpiryTest, OnlyTheNewestCodeCounts) {
  const QString email = QStringLiteral("twice@halvo.local");
  post("/send_register_code", {{QStringLiteral("email"), email}});
  const QString first = mailedCode(email);
  post("/send_register_code", {{QStringLiteral("email"), email}});
  const QString second = mailedCode(email);
  auto registerWith = [&](const QString& code) {
    return post("/register", {{QStringLiteral("email"), email},
                              {QStringLiteral("password"), QStringLiteral("pw")},
                              {QStringLiteral("nickname"), QStringLiteral("n")},
                              {QStringLiteral("code"), code}})
        .value(QStringLiteral("code"))
        .toInt();
  };
  if (first != second) {
    EXPECT_EQ(registerWith(first), 1);
  }
  EXPECT_EQ(registerWith(second), 0);
}

TEST_F(StandinExpiryTest, QrSessionLastsFiveMinutesUnlessConfirmed) {
  auto newSession = [&] {
    return post("/wx_login/qrcode", {})
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("session_id"))
        .toString();
  };
  auto statusOf = [&](const QString& id) {
    return post("/wx_login/poll", {{QStringLiteral("session_id"), id}})
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("status"))
        .toString();
  };
  const QString waiting = newSession();
  now += 300;
  EXPECT_EQ(statusOf(waiting), QStringLiteral("waiting"));
  now += 1;
  EXPECT_EQ(statusOf(waiting), QStringLiteral("expired"));

  const QString confirmed = newSession();
  post("/_standin/wx_login/advance",
       {{QStringLiteral("session_id"), confirmed}, {QStringLiteral("status"), QStringLiteral("confirmed")}});
  now += 400;
  EXPECT_EQ(statusOf(confirmed), QStringLiteral("confirmed")) << "a confirmed session does not lapse";
  const QJsonObject poll = post("/wx_login/poll", {{QStringLiteral("session_id"), confirmed}});
  const QString token =
      poll.value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
  const QJsonObject signedIn = post("/wx_login", {{QStringLiteral("code"), token}});
  EXPECT_EQ(signedIn.value(QStringLiteral("moru_id")).toString(), QString::number(ctx.demoMoruId));
}

// Numbers from a request: a number past the 64-bit range is no number at all (never a
// conversion whose result is undefined), and a page far past the end answers an empty list with
// nothing more, however large.
TEST_F(StandinExpiryTest, NumbersOutOfRangeAndHugePagesAreRefused) {
  const struct {
    QJsonValue value;
    std::optional<qint64> read;
  } numbers[] = {{1e300, std::nullopt},
                 {-1e300, std::nullopt},
                 {9223372036854775808.0, std::nullopt},
                 {-9223372036854775808.0, std::numeric_limits<qint64>::min()},
                 {4611686018427387904.0, 4611686018427387904LL},
                 {2.5, std::nullopt},
                 {QStringLiteral("12"), 12}};
  for (const auto& n : numbers) {
    Request r;
    r.fields.insert(QStringLiteral("n"), n.value);
    EXPECT_EQ(r.integer("n"), n.read) << n.value.toVariant().toString().toStdString();
  }

  post("/diary_v2/submit",
       {{QStringLiteral("moru_id"), ctx.demoMoruId}, {QStringLiteral("content"), QStringLiteral("一")}});
  for (const QJsonValue& page : {QJsonValue(QStringLiteral("9223372036854775807")), QJsonValue(9.2e18),
                                QJsonValue(4611686018427387904.0)}) {
    SCOPED_TRACE(page.toVariant().toString().toStdString());
    const QJsonObject data = post("/diary_v2/list", {{QStringLiteral("moru_id"), ctx.demoMoruId},
                                                     {QStringLiteral("page"), page},
                                                     {QStringLiteral("page_size"), 100}})
                                 .value(QStringLiteral("data"))
                                 .toObject();
    EXPECT_TRUE(data.value(QStringLiteral("diaries")).toArray().isEmpty());
    EXPECT_FALSE(data.value(QStringLiteral("has_more")).toBool());
  }
}

}  // namespace
