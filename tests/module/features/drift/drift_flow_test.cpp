// The drift bottles against the real stand-in service (in this process, on loopback): the demo
// account asks for suggested options and throws a bottle; a second account finds it on the
// square, votes with an opinion and cannot vote twice; the author likes the opinion, reads the
// summary, ends the voting, and then nobody can vote; deleting it empties the author's list.
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "design/paper_field.h"
#include "features/drift/drift_detail_state.h"
#include "features/drift/drift_home_state.h"
#include "features/drift/drift_publish_state.h"
#include "module/core/api_fixture.h"
#include "support/standin_thread.h"

using namespace halvo;
using halvo::test::StandinThread;
using namespace halvo::drift;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

// One signed-in user: the user number the hooks read, and what the states said to them.
struct User {
  QString moruId;
  QStringList toasts;
  QStringList successes;
  std::optional<QString> opinion = QString();
  std::optional<QVariant> closedWith;
  QStringList texts;

  DriftHooks hooks(Api* api) {
    DriftHooks h;
    h.api = [api] { return api; };
    h.moruId = [this] { return moruId; };
    h.toast = [this](const QString& t) { toasts << t; };
    h.success = [this](const QString& t) { successes << t; };
    h.confirm = [](QString, QString) -> Task<bool> { co_return true; };
    h.open = [](QString, QJsonObject) -> Task<QVariant> { co_return QVariant(); };
    h.close = [this](const QVariant& r) { closedWith = r; };
    h.voteSheet = [this](DriftOption) -> Task<std::optional<QString>> { co_return opinion; };
    h.showText = [this](QString, QString body) -> Task<> {
      texts << body;
      co_return;
    };
    return h;
  }
};

class DriftFlowTest : public ::testing::Test {
protected:
  DriftFlowTest()
      : standin(dir.path()),
        storage(dir.filePath(QStringLiteral("prefs.json"))),
        credentials(dir.path(), CredentialStore::Backend::File),
        client(&storage, &credentials),
        api(&client) {
    storage.initSync();
    client.setBaseUrl(QUrl(standin.service().baseUrl()));
  }

  // A second account, registered with the code the stand-in "mailed".
  QString registerSecond() {
    const QString email = QStringLiteral("second@halvo.local");
    waitFor(api.sendRegisterCode(email));
    QFile log(dir.filePath(QStringLiteral("requests.jsonl")));
    EXPECT_TRUE(log.open(QIODevice::ReadOnly));
    QString code;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      if (o.value(QStringLiteral("event")).toString() == QLatin1String("mail"))
        code = o.value(QStringLiteral("code")).toString();
    }
    const QJsonObject reply = waitFor(api.registerUser(
        QJsonObject{{"email", email}, {"password", "second123"}, {"nickname", u("阿二")}, {"code", code}}));
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("moru_id")).toString();
  }

  QTemporaryDir dir;
  StandinThread standin;
  StorageService storage;
  CredentialStore credentials;
  ApiClient client;
  Api api;
};

TEST_F(DriftFlowTest, PublishVoteLikeSummariseEndAndDelete) {
  User author;
  author.moruId = QString::number(standin.service().demoMoruId());
  User second;
  second.moruId = registerSecond();
  ASSERT_FALSE(second.moruId.isEmpty());

  // The author lets the service suggest options, keeps two of them and throws the bottle.
  DriftPublishPageState form(author.hooks(&api));
  waitFor(form.loadCategories());
  ASSERT_GE(form.categories.size(), 2);
  form.titleController->setText(u("年底该不该换工作？"));
  waitFor(form.generateOptions());
  ASSERT_EQ(form.optionControllers.size(), 3);
  EXPECT_EQ(author.successes.last(), u("已生成 3 个选项"));
  form.removeOption(2);
  form.selectCategory(form.categories.at(0).key);
  waitFor(form.submit());
  ASSERT_TRUE(author.closedWith) << author.toasts.join(u("; ")).toStdString();

  // The second account finds it on the square under its category, and votes with an opinion.
  DriftHomePageState square(second.hooks(&api));
  waitFor(square.init());
  ASSERT_EQ(square.bottles.size(), 1);
  const DriftBottle thrown = square.bottles.at(0);
  EXPECT_EQ(thrown.title, u("年底该不该换工作？"));
  EXPECT_EQ(thrown.options().size(), 2);
  waitFor(square.selectCategory(form.categories.at(1).key));
  EXPECT_TRUE(square.bottles.isEmpty());

  DriftDetailPageState seen(thrown.bottleId, second.hooks(&api));
  waitFor(seen.load());
  ASSERT_TRUE(seen.bottle);
  EXPECT_FALSE(seen.isOwner);
  second.opinion = u("先把手上的事做完再走");
  waitFor(seen.vote(seen.bottle->options().at(1)));
  EXPECT_EQ(second.successes.last(), u("投票成功"));
  EXPECT_EQ(seen.bottle->totalVotes, 1);
  EXPECT_EQ(seen.bottle->options().at(1).percentText(), u("100.0%"));
  ASSERT_EQ(seen.opinions.size(), 1);
  EXPECT_EQ(seen.opinions.at(0).opinion, u("先把手上的事做完再走"));
  waitFor(seen.vote(seen.bottle->options().at(0)));
  EXPECT_EQ(second.toasts.last(), u("你已经投过票了"));

  DriftHomePageState joined(second.hooks(&api));
  waitFor(joined.selectTab(u("mine")));
  waitFor(joined.selectMineType(u("joined")));
  EXPECT_EQ(joined.bottles.size(), 1);

  // The author likes the opinion, reads the summary and ends the voting.
  DriftDetailPageState own(thrown.bottleId, author.hooks(&api));
  waitFor(own.load());
  EXPECT_TRUE(own.isOwner);
  waitFor(own.like(own.opinions.at(0)));
  EXPECT_TRUE(own.opinions.at(0).isLiked);
  EXPECT_EQ(own.opinions.at(0).likeCount, 1);
  waitFor(own.sediment());
  ASSERT_EQ(author.texts.size(), 1);
  EXPECT_TRUE(author.texts.at(0).contains(u("共 1 人投票"))) << author.texts.at(0).toStdString();
  waitFor(own.closeBottle());
  ASSERT_TRUE(halvo::test::spinUntil(
      [&] { return !own.loading && own.bottle && own.bottle->status == u("closed"); }, 10000));

  waitFor(seen.load());
  EXPECT_FALSE(seen.bottle->isOpen());
  seen.bottle->status = u("open");  // as if the page still showed it open
  waitFor(seen.vote(seen.bottle->options().at(0)));
  EXPECT_EQ(second.toasts.last(), u("投票已截止"));

  // Only the author may delete; afterwards the author's list is empty.
  DriftDetailPageState stranger(thrown.bottleId, second.hooks(&api));
  waitFor(stranger.deleteBottle());
  EXPECT_EQ(second.toasts.last(), u("只有发布者可以删除"));
  author.closedWith.reset();
  waitFor(own.deleteBottle());
  ASSERT_TRUE(author.closedWith);
  DriftHomePageState mine(author.hooks(&api));
  waitFor(mine.selectTab(u("mine")));
  EXPECT_TRUE(mine.bottles.isEmpty());
  EXPECT_FALSE(mine.loading);
}

}  // namespace
