// The diary vault's state against a loopback server: up to three pages of diaries with their
// has-more rule, ids unique across pages and the count cut at the limit; the presets; a failing
// page; the folder list, create and delete with their messages; more rows and open categories.
#include "features/diary/folders_state.h"

#include <QJsonArray>

#include "design/paper_field.h"
#include "module/features/tipcase/tipcase_fixture.h"

using namespace halvo;
using namespace halvo::diary;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr const char* kListPath = "/diary_v2/list";
constexpr const char* kFolders = "/diary_v2/folders/list";
constexpr const char* kCreate = "/diary_v2/folders";
constexpr const char* kDelete = "/diary_v2/folders/delete";
constexpr const char* kCategories = "/life_system/diaries_by_category";
constexpr const char* kRefused = R"({"code":500,"message":"服务开小差了"})";

// Diary pages made from the requested page number: `pages` pages of `perPage` entries, ids
// continuing across pages except that each page repeats the previous page's last id.
struct Pages {
  int pages = 1;
  int perPage = 100;
  std::string hasMore = "\"true\"";
  int failOn = 0;
};

class FoldersStateTest : public TipcaseFixture {
protected:
  FoldersStateTest() {
    server.setHandler([canned = canned_, pages = pages_](const RecordedRequest& r) {
      if (r.path == kListPath) {
        const int page = jsonOf(r.body).value("page").toInt();
        if (page == pages->failOn) return CannedResponse{200, kRefused};
        QJsonArray list;
        if (page <= pages->pages) {
          const int first = (page - 1) * pages->perPage;
          for (int i = first - (page > 1 ? 1 : 0); i < first + pages->perPage; ++i)
            list.append(QJsonObject{{"diary_id", QString::number(i)}, {"ai_title", QString::number(i)}});
        }
        const std::string more = page < pages->pages ? pages->hasMore : "false";
        const std::string data = QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString();
        return CannedResponse{200,
                              R"({"code":0,"data":{"diaries":)" + data + R"(,"has_more":)" + more + "}}"};
      }
      std::lock_guard<std::mutex> lock(canned->mutex);
      const auto it = canned->bodies.find(r.path);
      return CannedResponse{200,
                            it == canned->bodies.end() ? std::string(R"({"code":0,"data":{}})") : it->second};
    });
  }
  void set(const std::string& path, const std::string& body) {
    std::lock_guard<std::mutex> lock(canned_->mutex);
    canned_->bodies[path] = body;
  }
  std::unique_ptr<FoldersPageState> make() {
    FoldersPageState::Hooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return storage.getString(QStringLiteral("moru_id")); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    h.confirm = [this](QString title, QString content, QString) -> Task<bool> {
      confirmTexts << title + u("|") + content;
      co_return confirmAnswer;
    };
    h.openDiary = [this](QString id) { opened << id; };
    return std::make_unique<FoldersPageState>(h);
  }
  int listRequests() const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path == kListPath ? 1 : 0;
    return n;
  }

  struct Canned {
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
  };
  std::shared_ptr<Canned> canned_ = std::make_shared<Canned>();
  std::shared_ptr<Pages> pages_ = std::make_shared<Pages>();
  QStringList pageToasts;
  QStringList confirmTexts;
  bool confirmAnswer = true;
  QStringList opened;
};

TEST_F(FoldersStateTest, SignedOutEndsBothLoadsWithoutRequests) {
  waitFor(storage.setString(QStringLiteral("moru_id"), QString()));
  auto s = make();
  waitFor(s->boot());
  EXPECT_FALSE(s->foldersLoading);
  EXPECT_FALSE(s->diariesLoading);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(FoldersStateTest, PagingFollowsHasMoreAndKeepsIdsUnique) {
  struct Case {
    int pages;
    std::string hasMore;
    int requests;
    int rows;
    const char* count;
  };
  const Case cases[] = {
      {1, "\"true\"", 1, 100, "100"}, {2, "\"true\"", 2, 200, "200"}, {2, "null", 1, 100, "100"},
      {2, "true", 2, 200, "200"},     {4, "true", 3, 300, "300+"},
  };
  for (const Case& c : cases) {
    *pages_ = Pages{c.pages, 100, c.hasMore, 0};
    server.clearRequests();
    auto s = make();
    waitFor(s->boot());
    EXPECT_EQ(listRequests(), c.requests) << c.pages << c.hasMore;
    EXPECT_EQ(s->diaries.size(), c.rows) << c.pages << c.hasMore;
    EXPECT_EQ(s->diaryCountText(), u(c.count)) << c.pages << c.hasMore;
    EXPECT_EQ(bodiesTo(kListPath).front().value("page_size").toInt(), 100);
    EXPECT_EQ(bodiesTo(kListPath).back().value("page").toInt(), c.requests);
  }
}

TEST_F(FoldersStateTest, AFailingPageShowsTheFailureFirstAndKeepsTheVaultOnAReload) {
  // Nothing shown yet: the failure view, whose retry loads again.
  *pages_ = Pages{3, 100, "true", 2};
  auto s = make();
  waitFor(s->boot());
  settle();
  EXPECT_TRUE(s->diaries.isEmpty());
  EXPECT_TRUE(s->diariesFailed);
  EXPECT_FALSE(s->diariesLoading);
  *pages_ = Pages{1, 20, "false", 0};
  s->retry();
  ASSERT_TRUE(spinUntil([&] { return s->diaries.size() == 20; }));
  EXPECT_FALSE(s->diariesFailed);
  s->showMore();
  const int shown = s->shown;
  const qsizetype groups = s->groups.size();

  // A reload that fails keeps the rows, the groups and how many the reader opened.
  bool loadingShown = false;
  QObject::connect(s.get(), &FoldersPageState::changed, [&] { loadingShown |= s->diariesLoading; });
  *pages_ = Pages{3, 100, "true", 1};
  waitFor(s->loadDiaries());
  settle();
  EXPECT_EQ(s->diaries.size(), 20);
  EXPECT_EQ(s->groups.size(), groups);
  EXPECT_EQ(s->shown, shown);
  EXPECT_FALSE(s->diariesFailed) << "the failure view took the vault's place";
  EXPECT_FALSE(loadingShown);
}

TEST_F(FoldersStateTest, PresetsFromTheServiceOrTheDefaults) {
  *pages_ = Pages{1, 20, "false", 0};
  set(kCategories, R"({"code":0,"data":{"presets":[{"key":"travel","name":"旅行"}]}})");
  auto s = make();
  waitFor(s->loadDiaries());
  settle();
  ASSERT_EQ(s->presets.size(), 1);
  ASSERT_EQ(s->groups.size(), 1);
  EXPECT_EQ(s->groups[0].key, u("none"));
  EXPECT_EQ(s->diarySummary(), u("共 20 篇 · 20 篇还没归库"));
  EXPECT_EQ(s->moreLine(), u("再看一些（还有 12 篇）"));
  s->showMore();
  EXPECT_EQ(s->moreLine(), u("再看一些（还有 4 篇）"));
  s->showMore();
  EXPECT_EQ(s->moreLine(), QString());

  set(kCategories, kRefused);
  auto d = make();
  waitFor(d->loadDiaries());
  EXPECT_EQ(d->presets.size(), 7);
  d->tapCategory(u("none"));
  EXPECT_EQ(d->openKey, u("none"));
  d->tapCategory(u("work"));
  EXPECT_EQ(d->openKey, u("work"));
  d->tapCategory(u("work"));
  EXPECT_EQ(d->openKey, QString());
  d->openDiary(u("7"));
  EXPECT_EQ(opened, QStringList{u("7")});
}

TEST_F(FoldersStateTest, FolderListCreateAndDelete) {
  set(kFolders, R"({"code":0,"data":{"list":[{"name":"读书","count":2},{"id":"f2","name":"旅行"}]}})");
  auto s = make();
  waitFor(s->loadFolders());
  ASSERT_EQ(s->folders.size(), 2);
  EXPECT_EQ(s->folderSummary(), u("共 2 个"));

  set(kFolders, kRefused);
  waitFor(s->loadFolders());
  EXPECT_EQ(s->folders.size(), 2);
  EXPECT_FALSE(s->foldersLoading);
  EXPECT_EQ(pageToasts.last(), u("秘库加载失败"));

  s->nameController->setText(u("   "));
  waitFor(s->create());
  EXPECT_EQ(pageToasts.last(), u("先给秘库起个名字"));
  EXPECT_EQ(started(kCreate), 0);

  set(kCreate, kRefused);
  s->nameController->setText(u(" 随想 "));
  waitFor(s->create());
  EXPECT_EQ(pageToasts.last(), u("创建失败"));
  EXPECT_EQ(s->nameController->text(), u(" 随想 "));
  EXPECT_FALSE(s->creating);

  set(kCreate, R"({"code":0})");
  set(kFolders, R"({"code":0,"data":{"folders":[{"name":"读书"}]}})");
  waitFor(s->create());
  EXPECT_TRUE(pageToasts.contains(u("已创建")));
  EXPECT_EQ(s->nameController->text(), QString());
  EXPECT_EQ(bodiesTo(kCreate).back().value("name").toString(), u("随想"));
  EXPECT_EQ(s->folders.size(), 1);

  confirmAnswer = false;
  waitFor(s->remove(s->folders[0]));
  EXPECT_EQ(confirmTexts.last(), u("删除秘库|确定删除「读书」吗？里面的手记不会被删除。"));
  EXPECT_EQ(started(kDelete), 0);
  confirmAnswer = true;
  set(kDelete, R"({"code":0})");
  waitFor(s->remove(s->folders[0]));
  EXPECT_EQ(bodiesTo(kDelete).back().value("folder_id").toString(), u("读书"));
  EXPECT_EQ(pageToasts.last(), u("已删除"));
  set(kDelete, kRefused);
  waitFor(s->remove(s->folders[0]));
  EXPECT_EQ(pageToasts.last(), u("删除失败"));
}

}  // namespace
