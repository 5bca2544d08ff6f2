#include "desktop/services/topic_service.h"

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace halvo;
using namespace std::chrono_literals;

namespace {

bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class TopicServiceTest : public ::testing::Test {
protected:
  TopicServiceTest() : storage(dir.filePath("roaming/prefs.json")) {
    storage.initSync();
    reopen();
  }

  // A fresh service over the same store and folder, as after a restart.
  void reopen() {
    service.reset();
    service = std::make_unique<TopicService>(&storage, materialsPath(), &clock);
    service->load();
  }
  QString materialsPath() const { return dir.filePath("local/topic_materials.json"); }
  Topic create(const QString& name, QStringList keywords = {}, QStringList apps = {}) {
    return waitFor(service->createTopic(name, "  看清楚 ", keywords, apps));
  }
  // Waits for the background writes of ingest.
  void settle() { ASSERT_TRUE(waitFor(service->saveAll())); }
  QStringList texts(const QString& topicId) const {
    QStringList list;
    for (const TopicMaterial& m : service->materialsFor(topicId)) list << m.text;
    return list;
  }

  QTemporaryDir dir;
  ManualClock clock;
  StorageService storage;
  std::unique_ptr<TopicService> service;
};

TEST_F(TopicServiceTest, IngestFollowsTheActiveTopicsFilters) {
  service->ingest("Code.exe", "no topic yet");
  EXPECT_TRUE(service->materials().isEmpty());

  const Topic open = create(" 写论文 ", {" Prompt ", ""}, {" Code.EXE ", " "});
  EXPECT_EQ(open.name, QStringLiteral("写论文"));
  EXPECT_EQ(open.goal, QStringLiteral("看清楚"));
  EXPECT_EQ(open.keywords, QStringList{"Prompt"});
  EXPECT_EQ(open.appWhitelist, QStringList{"code.exe"});
  struct Case {
    const char* what;
    QString app;
    QString text;
    bool gathered;
  } cases[] = {
      {"keyword in any case, program in any case", "CODE.exe", "a good PROMPT here", true},
      {"another program", "chrome.exe", "prompt", false},
      {"no program known", "", "prompt", false},
      {"no keyword", "code.exe", "nothing to see", false},
      {"blank text", "code.exe", "   ", false},
  };
  for (const Case& c : cases) {
    const qsizetype before = service->materials().size();
    service->ingest(c.app, c.text);
    EXPECT_EQ(service->materials().size() - before, c.gathered ? 1 : 0) << c.what;
  }
  const TopicMaterial& m = service->materials().first();
  EXPECT_EQ(m.source, QStringLiteral("clipboard"));
  EXPECT_EQ(m.app, QStringLiteral("CODE.exe"));
  EXPECT_EQ(m.topicId, open.id);
  EXPECT_EQ(m.at, clock.now());

  // A newer topic without filters gathers everything; finishing it makes the older one active.
  clock.advance(1s);
  const Topic all = create("随便");
  service->ingest("", "anything at all");
  EXPECT_EQ(texts(all.id), QStringList{"anything at all"});
  waitFor(service->updateTopic(all.copyWith(true)));
  EXPECT_EQ(service->activeTopic()->id, open.id);
  waitFor(service->updateTopic(open.copyWith(true)));
  EXPECT_FALSE(service->activeTopic());
}

TEST_F(TopicServiceTest, EachUserSeesOnlyTheirOwnCopies) {
  QString user;
  service->currentUser = [&] { return user; };
  const Topic t = create("周报");
  service->ingest("code.exe", "签出时复制的一段文字");  // nobody signed in: kept for nobody
  user = "u1";
  service->ingest("code.exe", "u1 复制的一段文字");
  user = "u2";
  service->ingest("code.exe", "u2 复制的一段文字");
  EXPECT_EQ(texts(t.id), QStringList{"u2 复制的一段文字"});
  user = "u1";
  EXPECT_EQ(texts(t.id), QStringList{"u1 复制的一段文字"});
  // The owner is kept across a restart.
  settle();
  reopen();
  service->currentUser = [&] { return user; };
  EXPECT_EQ(texts(t.id), QStringList{"u1 复制的一段文字"});
  QFile file(materialsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("签出时"));
}

TEST_F(TopicServiceTest, TextsAndTheMaterialListAreCapped) {
  const Topic first = create("一");
  service->ingest("a.exe", QString(2500, QChar(u'长')));
  EXPECT_EQ(service->materials().first().text.size(), TopicService::kMaxTextLength);
  clock.advance(1s);
  const Topic second = create("二");
  for (int i = 0; i < TopicService::kMaxMaterials; ++i)
    service->ingest("a.exe", QStringLiteral("m%1").arg(i));
  ASSERT_EQ(service->materials().size(), TopicService::kMaxMaterials);
  EXPECT_TRUE(service->materialsFor(first.id).isEmpty()) << "the oldest is pushed out, whichever topic";
  EXPECT_EQ(service->materialsFor(second.id).size(), TopicService::kMaxMaterials);
}

TEST_F(TopicServiceTest, MaterialsForListsNewestFirst) {
  const Topic t = create("一");
  for (const char* text : {"old", "mid", "new"}) {
    service->ingest("a.exe", text);
    clock.advance(1min);
  }
  EXPECT_EQ(texts(t.id), (QStringList{"new", "mid", "old"}));
}

TEST_F(TopicServiceTest, EverythingSurvivesARestartAndMaterialsStayLocal) {
  const Topic t = create("专题", {"k"}, {"x.exe"});
  service->ingest("x.exe", "k one");
  settle();
  reopen();
  ASSERT_EQ(service->topics().size(), 1);
  EXPECT_EQ(service->topics().first(), t);
  ASSERT_EQ(service->materials().size(), 1);
  EXPECT_EQ(service->materials().first().text, QStringLiteral("k one"));
  EXPECT_EQ(service->materials().first().at, t.createdAt);

  EXPECT_TRUE(QFile::exists(materialsPath()));
  EXPECT_FALSE(storage.containsKey(TopicService::kLegacyMaterialsKey));
  const QJsonArray stored =
      QJsonDocument::fromJson(storage.getString(TopicService::kTopicsKey).toUtf8()).array();
  EXPECT_EQ(stored.first().toObject().value("createdAt").toInteger(), t.createdAt.toMSecsSinceEpoch());
}

TEST_F(TopicServiceTest, DeletingATopicDeletesItsMaterials) {
  const Topic keep = create("留");
  service->ingest("a.exe", "kept");
  clock.advance(1s);
  const Topic gone = create("删");
  service->ingest("a.exe", "private text");
  waitFor(service->deleteTopic(gone.id));
  EXPECT_EQ(service->topics().size(), 1);
  EXPECT_EQ(texts(keep.id), QStringList{"kept"});
  reopen();
  EXPECT_TRUE(service->materialsFor(gone.id).isEmpty());
  QFile file(materialsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("private text"));
}

TEST_F(TopicServiceTest, ADamagedElementIsSkippedAndTheStoredTextKeptAside) {
  const QString topics = QStringLiteral(
      R"([{"id":"tp_1","name":"好","createdAt":1000,"done":true},"junk",{"id":"tp_2","createdAt":"x"},)"
      R"({"id":3,"name":"旧","keywords":["a",2],"done":"true"},{"id":"tp_4","createdAt":1e300}])");
  waitFor(storage.setString(TopicService::kTopicsKey, topics));
  QDir().mkpath(dir.filePath("local"));
  QFile file(materialsPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"([{"text":"one","at":5,"topicId":"tp_1"},42,{"text":"two"}])");
  file.close();

  reopen();
  ASSERT_EQ(service->topics().size(), 2);
  EXPECT_TRUE(service->topics()[0].done);
  EXPECT_EQ(service->topics()[1].id, QStringLiteral("3"));
  EXPECT_EQ(service->topics()[1].keywords, (QStringList{"a", "2"}));
  EXPECT_FALSE(service->topics()[1].done) << "only the JSON value true is done";
  ASSERT_EQ(service->materials().size(), 2);
  EXPECT_EQ(service->materials()[1].source, QStringLiteral("clipboard"));
  EXPECT_EQ(service->materials()[1].at.toMSecsSinceEpoch(), 0);

  // The damaged texts are kept aside before anything is written over them.
  const QString asideKey = QStringLiteral("desktop_topics_v1.bad-") + clock.now().toString("yyyyMMdd-HHmmss");
  EXPECT_EQ(storage.getString(asideKey), topics);
  const QStringList aside =
      QDir(dir.filePath("local")).entryList({"topic_materials.json.bad-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  create("新");
  QFile kept(QDir(dir.filePath("local")).filePath(aside.first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll().contains("42"));

  // Not JSON at all: nothing read, the text kept aside, no crash.
  waitFor(storage.setString(TopicService::kTopicsKey, "{not json"));
  reopen();
  EXPECT_TRUE(service->topics().isEmpty());
}

TEST_F(TopicServiceTest, MaterialsKeptInThePreferencesMoveToTheLocalFile) {
  waitFor(
      storage.setString(TopicService::kLegacyMaterialsKey,
                        R"([{"source":"screenshot","app":"A","text":"legacy","at":7,"topicId":"tp_9"}])"));
  reopen();
  ASSERT_EQ(service->materials().size(), 1);
  EXPECT_EQ(service->materials().first().source, QStringLiteral("screenshot"));
  EXPECT_TRUE(spinUntil([&] { return !storage.containsKey(TopicService::kLegacyMaterialsKey); }));
  reopen();
  EXPECT_EQ(service->materials().size(), 1);
}

}  // namespace
