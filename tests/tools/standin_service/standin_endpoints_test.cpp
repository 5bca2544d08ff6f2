// The stand-in serves every call the program makes. The program's endpoints are read from its
// own source (each post/get of a literal path, and the paths it extends with an id), so a call
// added to the program without its stand-in counterpart fails here rather than in a long run.
// The endpoints run in-process, without the HTTP layer.
#include "endpoints.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>
#include <utility>

#include <gtest/gtest.h>

using namespace halvo::standin;

namespace {

struct Call {
  std::string method;
  std::string path;  // a path the program extends with an id ends with '/'
  bool operator<(const Call& o) const { return std::tie(method, path) < std::tie(o.method, o.path); }
};

// Every call of the app module's client with a literal path: `post(QStringLiteral("/x")`, and
// a literal prefix joined with an id that the same function then gets or posts.
std::set<Call> programCalls() {
  static const QRegularExpression literal(
      QStringLiteral(R"re(\b(post|get)\(\s*(?:QStringLiteral|QString::fromUtf8|QLatin1String)\("(/[^"]*)"\))re"));
  static const QRegularExpression prefix(
      QStringLiteral(R"re((?:QStringLiteral|QString::fromUtf8)\("(/[a-z0-9_/]+/)"\)\s*\+)re"));
  static const QRegularExpression prefixUse(QStringLiteral(R"re(\b(post|get)\(\s*path\b)re"));
  std::set<Call> calls;
  QDirIterator it(QStringLiteral(HALVO_MODULE_SOURCE_DIR), {QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = literal.globalMatch(text); m.hasNext();) {
      const auto found = m.next();
      calls.insert({found.captured(1).toUpper().toStdString(), found.captured(2).toStdString()});
    }
    for (auto m = prefix.globalMatch(text); m.hasNext();) {
      const auto found = m.next();
      const qsizetype end = text.indexOf(QStringLiteral("\n}"), found.capturedEnd());
      const QString rest = text.mid(found.capturedEnd(), end < 0 ? -1 : end - found.capturedEnd());
      for (auto use = prefixUse.globalMatch(rest); use.hasNext();)
        calls.insert({use.next().captured(1).toUpper().toStdString(), found.captured(1).toStdString()});
    }
  }
  return calls;
}

class StandinEndpointsTest : public ::testing::Test {
protected:
  StandinEndpointsTest()
      : db(dir.filePath(QStringLiteral("standin.sqlite"))),
        log(dir.filePath(QStringLiteral("requests.jsonl"))),
        ctx{db, log, QStringLiteral("http://127.0.0.1:1"), [] { return qint64(1'800'000'000); }, nullptr, 0} {
    ctx.demoMoruId = users::create(db, QStringLiteral("demo@halvo.local"), QStringLiteral("pw"),
                                   QStringLiteral("d"), QStringLiteral("d"), ctx.nowText());
    addAllEndpoints(router, ctx);
  }

  QTemporaryDir dir;
  Database db;
  RequestLog log;
  ServiceContext ctx;
  Router router;
};

TEST_F(StandinEndpointsTest, EveryCallOfTheProgramIsServed) {
  const std::set<Call> calls = programCalls();
  // The reading of the source still finds the calls (a changed call style would find none).
  for (const Call& known : {Call{"POST", "/login"}, Call{"GET", "/life_system/dimensions_progress"},
                            Call{"POST", "/context/hub/metric/add"}, Call{"GET", "/diary_v2/screenshot/draft/"}})
    EXPECT_EQ(calls.count(known), 1u) << known.method << " " << known.path << " not found in the program";

  for (const Call& call : calls) {
    Request r;
    r.method = call.method;
    r.path = call.path.back() == '/' ? call.path + "d1" : call.path;
    r.fields = QJsonObject{{QStringLiteral("moru_id"), QString::number(ctx.demoMoruId)}};
    const Reply reply = router.dispatch(r);
    const QString error = reply.json.value(QStringLiteral("error")).toString();
    EXPECT_FALSE(error.contains(QLatin1String("not served"))) << call.method << " " << call.path << ": " << error.toStdString();
  }
}

}  // namespace
