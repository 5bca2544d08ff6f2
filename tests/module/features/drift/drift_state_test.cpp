// The drift pages' states against a loopback server: the square's start-up, filters, paging,
// tabs and stale replies; the bottle page's load order, owner test, vote, like, summary, ending
// and deleting; the publish form's checks, suggested options and request body.
#include "features/drift/drift_detail_state.h"
#include "features/drift/drift_home_state.h"
#include "features/drift/drift_publish_state.h"

#include "design/paper_field.h"
#include "module/features/drift/drift_fixture.h"

using namespace halvo;
using namespace halvo::drift;
using namespace halvo::test;

namespace {

class DriftHomeStateTest : public DriftFixture {
protected:
  std::unique_ptr<DriftHomePageState> home() { return std::make_unique<DriftHomePageState>(hooks()); }
};

TEST_F(DriftHomeStateTest, StartUpReadsCategoriesThenSendsTheDefaultSquareFilters) {
  answer(kCategories, R"({"code":0,"data":{"list":[{"code":"life","label":"生活"},{"name":"无键"}]}})");
  answer(kList, bottlesReply(2));
  auto s = home();
  waitFor(s->init());
  EXPECT_EQ(s->categories, (QList<DriftCategory>{{u("life"), u("生活")}}));
  ASSERT_EQ(s->bottles.size(), 2);
  EXPECT_FALSE(s->loading);
  EXPECT_FALSE(s->hasMore);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].path, kList);  // the list waits for both start-up requests
  const QJsonObject body = bodiesTo(kList).at(0);
  EXPECT_FALSE(body.contains("category"));
  EXPECT_EQ(body.value("sort").toString(), u("new"));
  EXPECT_EQ(body.value("status").toString(), u("open"));
  EXPECT_EQ(body.value("page").toInt(), 1);
  EXPECT_EQ(body.value("page_size").toInt(), 20);
  EXPECT_EQ(body.value("moru_id").toString(), u("10001"));
}

TEST_F(DriftHomeStateTest, FailedStartUpRequestsStillLoadTheList) {
  answer(kConfig, kRefused);
  answer(kCategories, R"({"code":0,"data":{"categories":"work"}})");
  answer(kList, bottlesReply(1));
  auto s = home();
  waitFor(s->init());
  EXPECT_TRUE(s->categories.isEmpty());
  EXPECT_EQ(s->bottles.size(), 1);
}

TEST_F(DriftHomeStateTest, EveryChipSendsItsValueAndAllCategoriesLeavesTheKeyOut) {
  answer(kList, bottlesReply(1));
  auto s = home();
  waitFor(s->selectCategory(u("life")));
  waitFor(s->selectSort(u("hot")));
  waitFor(s->selectStatus(u("closed")));
  waitFor(s->selectCategory(QString()));
  const auto bodies = bodiesTo(kList);
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[0].value("category").toString(), u("life"));
  EXPECT_EQ(bodies[1].value("sort").toString(), u("hot"));
  EXPECT_EQ(bodies[2].value("status").toString(), u("closed"));
  EXPECT_EQ(bodies[2].value("category").toString(), u("life"));
  EXPECT_FALSE(bodies[3].contains("category"));
  EXPECT_EQ(bodies[3].value("sort").toString(), u("hot"));
}

TEST_F(DriftHomeStateTest, PagesAppendWhileTwentyCameAndAFailedPageIsAskedAgain) {
  answer(kList, bottlesReply(20));
  auto s = home();
  waitFor(s->reload());
  EXPECT_TRUE(s->hasMore);
  EXPECT_EQ(s->page, 1);

  answer(kList, kRefused);
  waitFor(s->loadList(true));
  EXPECT_EQ(s->page, 1);
  EXPECT_EQ(s->bottles.size(), 20);
  EXPECT_TRUE(s->hasMore);

  answer(kList, bottlesReply(0));
  waitFor(s->loadList(true));
  EXPECT_EQ(s->bottles.size(), 20);
  EXPECT_FALSE(s->hasMore);
  EXPECT_EQ(s->page, 2);
  const auto bodies = bodiesTo(kList);
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[1].value("page").toInt(), 2);
  EXPECT_EQ(bodies[2].value("page").toInt(), 2);

  answer(kList, bottlesReply(20, 100));
  waitFor(s->reload());
  answer(kList, bottlesReply(3, 200));
  waitFor(s->loadList(true));
  ASSERT_EQ(s->bottles.size(), 23);
  EXPECT_EQ(s->bottles.first().bottleId, u("100"));
  EXPECT_EQ(s->bottles.last().bottleId, u("202"));
}

TEST_F(DriftHomeStateTest, ABottlePublishedBetweenTwoPagesShowsOnce) {
  answer(kList, bottlesReply(20, 1));
  auto s = home();
  waitFor(s->reload());
  // One bottle came in on top meanwhile: the next page starts with the last one already shown.
  answer(kList, bottlesReply(20, 20));
  waitFor(s->loadList(true));
  QStringList ids;
  for (const DriftBottle& b : s->bottles) ids << b.bottleId;
  EXPECT_EQ(ids.size(), 39);
  EXPECT_EQ(ids.removeDuplicates(), 0);
  EXPECT_TRUE(s->hasMore) << "a full page was read, so more may follow";
  EXPECT_EQ(s->page, 2);
}

TEST_F(DriftHomeStateTest, MineTabSendsItsTypeAndTheSquareKeepsItsChoices) {
  answer(kList, bottlesReply(1));
  answer(kMine, bottlesReply(2));
  auto s = home();
  waitFor(s->selectSort(u("ending")));
  waitFor(s->selectCategory(u("work")));
  waitFor(s->selectTab(u("mine")));
  waitFor(s->selectMineType(u("joined")));
  waitFor(s->selectTab(u("square")));
  const auto mine = bodiesTo(kMine);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0].value("type").toString(), u("published"));
  EXPECT_EQ(mine[1].value("type").toString(), u("joined"));
  EXPECT_FALSE(mine[0].contains("sort"));
  const QJsonObject back = bodiesTo(kList).back();
  EXPECT_EQ(back.value("sort").toString(), u("ending"));
  EXPECT_EQ(back.value("category").toString(), u("work"));
  EXPECT_EQ(s->bottles.size(), 1);
}

TEST_F(DriftHomeStateTest, AReplyForAnEarlierChoiceIsDroppedAndMoreWaitsForItsPage) {
  ReplyGate gate;
  const auto wait = gate.waiter();
  server.setHandler([wait](const RecordedRequest& r) {
    if (r.body.find("\"closed\"") != std::string::npos) wait();
    return CannedResponse{
        200, r.body.find("\"closed\"") != std::string::npos ? bottlesReply(20, 500) : bottlesReply(2, 1)};
  });
  auto s = home();
  s->selectStatus(u("closed"));  // held by the server
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= 1; }));
  s->selectStatus(u("open"));
  ASSERT_TRUE(spinUntil([&] { return !s->loading && s->bottles.size() == 2; }));
  gate.release();
  settle();
  ASSERT_EQ(s->bottles.size(), 2);
  EXPECT_EQ(s->bottles[0].bottleId, u("1"));
  EXPECT_FALSE(s->hasMore);
}

TEST_F(DriftHomeStateTest, ASecondLoadMoreWhileOneRunsSendsNothing) {
  answer(kList, bottlesReply(20));
  auto s = home();
  waitFor(s->reload());
  ReplyGate gate;
  const auto wait = gate.waiter();
  server.setHandler([wait](const RecordedRequest&) {
    wait();
    return CannedResponse{200, bottlesReply(1, 50)};
  });
  const size_t before = server.requestCount();
  s->loadList(true);
  EXPECT_TRUE(s->loadingMore);
  s->loadList(true);
  ASSERT_TRUE(spinUntil([&] { return server.requestCount() >= before + 1; }));
  gate.release();
  ASSERT_TRUE(spinUntil([&] { return !s->loadingMore; }));
  settle();
  EXPECT_EQ(server.requestCount(), before + 1);
  EXPECT_EQ(s->bottles.size(), 21);
}

TEST_F(DriftHomeStateTest, FailuresKeepTheRowsAndSignedOutSendsNothing) {
  answer(kList, bottlesReply(3));
  auto s = home();
  waitFor(s->reload());
  answer(kList, R"({"code":0,"data":{"list":[{"options":"broken"}]}})");
  waitFor(s->loadList());
  EXPECT_EQ(s->bottles.size(), 3);
  EXPECT_FALSE(s->loading);

  answer(kList, kRefused);
  waitFor(s->reload());  // a reload empties first: a failure then shows the empty view
  EXPECT_TRUE(s->bottles.isEmpty());
  EXPECT_FALSE(s->loading);

  signOut();
  server.clearRequests();
  auto out = home();
  waitFor(out->init());
  EXPECT_TRUE(out->loading);
  EXPECT_EQ(bodiesTo(kList).size(), 0u);
}

TEST_F(DriftHomeStateTest, ReturningFromABottleOrThePublishFormLoadsTheFirstPageAgain) {
  answer(kList, bottlesReply(20));
  auto s = home();
  waitFor(s->reload());
  waitFor(s->loadList(true));
  waitFor(s->openBottle(s->bottles.at(3).bottleId));
  EXPECT_EQ(opened.last(), u("/pkgFeature/pages/drift/drift-detail"));
  EXPECT_EQ(openedArgs.last(), QJsonObject({{"bottle_id", "4"}}));
  EXPECT_EQ(bodiesTo(kList).back().value("page").toInt(), 1);
  EXPECT_EQ(s->bottles.size(), 20);
  waitFor(s->openPublish());
  EXPECT_EQ(opened.last(), u("/pkgFeature/pages/drift/drift-publish"));
  EXPECT_EQ(bodiesTo(kList).size(), 4u);
}

// ---- The bottle page

class DriftDetailStateTest : public DriftFixture {
protected:
  DriftDetailStateTest() {
    answer(kDetail, R"({"code":0,"data":{"bottle_id":"b1","title":"换工作吗","author_moru_id":"10001",
        "total_votes":3,"options":[{"option_id":"o1","text":"换","vote_count":2},
                                   {"text":"不换","vote_count":1}]}})");
    answer(kOpinions, R"({"code":0,"data":{"list":[{"vote_id":"v1","opinion":"换","like_count":3},
                                                   {"vote_id":"v2","opinion":"稳","like_count":1,"is_liked":true}]}})");
  }
  std::unique_ptr<DriftDetailPageState> detail(const char* id = "b1") {
    return std::make_unique<DriftDetailPageState>(u(id), hooks());
  }
};

TEST_F(DriftDetailStateTest, TheBottleShowsOnlyTogetherWithItsFirstOpinions) {
  auto s = detail();
  QList<bool> loadingWhenBottleSet;
  QObject::connect(s.get(), &DriftDetailPageState::changed, [&] {
    if (s->bottle && loadingWhenBottleSet.isEmpty()) loadingWhenBottleSet << s->loading;
  });
  waitFor(s->load());
  EXPECT_EQ(loadingWhenBottleSet, QList<bool>{true});
  EXPECT_FALSE(s->loading);
  ASSERT_TRUE(s->bottle);
  EXPECT_EQ(s->bottle->title, u("换工作吗"));
  EXPECT_EQ(s->opinions.size(), 2);
  EXPECT_TRUE(s->isOwner);
  const QJsonObject sent = bodiesTo(kOpinions).at(0);
  EXPECT_EQ(sent.value("bottle_id").toString(), u("b1"));
  EXPECT_EQ(sent.value("sort").toString(), u("hot"));
  EXPECT_EQ(sent.value("page").toInt(), 1);
  EXPECT_EQ(sent.value("page_size").toInt(), 20);
}

TEST_F(DriftDetailStateTest, AnOpinionAddedBetweenTwoPagesShowsOnce) {
  auto opinions = [](int n, int from) {
    std::string list;
    for (int i = 0; i < n; ++i)
      list += (i ? "," : "") + std::string(R"({"vote_id":"v)") + std::to_string(from + i) +
              R"(","opinion":"看法"})";
    return R"({"code":0,"data":{"list":[)" + list + "]}}";
  };
  answer(kOpinions, opinions(20, 1));
  auto s = detail();
  waitFor(s->load());
  answer(kOpinions, opinions(20, 19));
  waitFor(s->loadOpinions(true));
  QStringList ids;
  for (const DriftOpinion& o : s->opinions) ids << o.voteId;
  EXPECT_EQ(ids.size(), 38);
  EXPECT_EQ(ids.removeDuplicates(), 0);
  EXPECT_EQ(ids.last(), u("v38"));
}

TEST_F(DriftDetailStateTest, OwnerIsTheAuthorNumberElseTheNumberOfTheBottle) {
  const struct {
    const char* data;
    bool owner;
  } cases[] = {
      {R"({"author_moru_id":"10001","moru_id":"2"})", true},
      {R"({"moru_id":10001})", true},
      {R"({"author_moru_id":"2","moru_id":"10001"})", false},
      {R"({})", false},
  };
  for (const auto& c : cases) {
    answer(kDetail, std::string(R"({"code":0,"data":)") + c.data + "}");
    auto s = detail();
    waitFor(s->load());
    EXPECT_EQ(s->isOwner, c.owner) << c.data;
  }
}

TEST_F(DriftDetailStateTest, AFailedFirstLoadLeavesNoBottleAndALaterOneKeepsIt) {
  answer(kDetail, kRefused);
  auto s = detail("");
  waitFor(s->load());
  EXPECT_FALSE(s->bottle);
  EXPECT_FALSE(s->loading);
  EXPECT_EQ(bodiesTo(kDetail).at(0).value("bottle_id").toString(), QString());

  answer(kDetail, R"({"code":0,"data":"not a map"})");
  waitFor(s->load());
  ASSERT_TRUE(s->bottle);
  EXPECT_EQ(s->bottle->categoryName, u("其他"));
  EXPECT_TRUE(s->bottle->isOpen());

  answer(kDetail, kRefused);
  waitFor(s->load());
  EXPECT_TRUE(s->bottle);
  EXPECT_FALSE(s->loading);

  signOut();
  auto out = detail();
  waitFor(out->load());
  EXPECT_TRUE(out->loading);
}

TEST_F(DriftDetailStateTest, VoteBodiesLeaveOutWhatIsEmptyAndReloadAfterwards) {
  auto s = detail();
  waitFor(s->load());
  const QList<DriftOption> options = s->bottle->options();

  sheetAnswer = QString();
  waitFor(s->vote(options[1]));
  QJsonObject sent = bodiesTo(kVote).at(0);
  EXPECT_FALSE(sent.contains("opinion"));
  EXPECT_FALSE(sent.contains("option_id"));
  EXPECT_EQ(sent.value("option_text").toString(), u("不换"));
  EXPECT_EQ(sent.value("bottle_id").toString(), u("b1"));
  EXPECT_EQ(successes.last(), u("投票成功"));
  EXPECT_EQ(bodiesTo(kDetail).size(), 2u);

  sheetAnswer = u("  先稳住 ");
  waitFor(s->vote(options[0]));
  sent = bodiesTo(kVote).at(1);
  EXPECT_EQ(sent.value("opinion").toString(), u("先稳住"));
  EXPECT_EQ(sent.value("option_id").toString(), u("o1"));

  sheetAnswer.reset();
  waitFor(s->vote(options[0]));
  EXPECT_EQ(bodiesTo(kVote).size(), 2u);

  sheetAnswer = QString();
  answer(kVote, R"({"code":1,"message":"你已经投过票了"})");
  waitFor(s->vote(options[0]));
  EXPECT_EQ(pageToasts.last(), u("你已经投过票了"));
}

TEST_F(DriftDetailStateTest, AnEndedBottleTakesNoVote) {
  answer(kDetail, R"({"code":0,"data":{"status":"closed","options":[{"text":"A"}]}})");
  auto s = detail();
  waitFor(s->load());
  waitFor(s->vote(s->bottle->options().at(0)));
  EXPECT_TRUE(sheetsFor.isEmpty());
  EXPECT_EQ(bodiesTo(kVote).size(), 0u);
}

TEST_F(DriftDetailStateTest, LikeTogglesTheOpinionAndAFailureChangesNothing) {
  auto s = detail();
  waitFor(s->load());
  waitFor(s->like(s->opinions[0]));
  EXPECT_TRUE(s->opinions[0].isLiked);
  EXPECT_EQ(s->opinions[0].likeCount, 4);
  waitFor(s->like(s->opinions[0]));
  EXPECT_FALSE(s->opinions[0].isLiked);
  EXPECT_EQ(s->opinions[0].likeCount, 3);
  const auto sent = bodiesTo(kLike);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], sent[1]);
  EXPECT_EQ(sent[0].value("vote_id").toString(), u("v1"));

  answer(kLike, kRefused);
  waitFor(s->like(s->opinions[1]));
  EXPECT_TRUE(s->opinions[1].isLiked);
  EXPECT_EQ(s->opinions[1].likeCount, 1);
  EXPECT_TRUE(pageToasts.isEmpty());
}

TEST_F(DriftDetailStateTest, SummaryTextsAndFailures) {
  auto s = detail();
  waitFor(s->load());
  const struct {
    const char* reply;
    const char* shown;
  } cases[] = {
      {R"({"code":0,"data":{"result":"大多数人选了换"}})", "AI 沉淀结论|大多数人选了换"},
      {R"({"code":0,"data":{"summary":"S","content":"C"}})", "AI 沉淀结论|S"},
      {R"({"code":0})", "AI 沉淀结论|已提交沉淀任务，稍后可在列表中查看"},
  };
  for (const auto& c : cases) {
    answer(kSediment, c.reply);
    waitFor(s->sediment());
    EXPECT_EQ(shownTexts.last(), u(c.shown)) << c.reply;
  }
  EXPECT_EQ(bodiesTo(kSediment).at(0).value("full_rebuild"), QJsonValue(false));
  answer(kSediment, kRefused);
  waitFor(s->sediment());
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  confirmAnswer = false;
  waitFor(s->sediment());
  EXPECT_EQ(bodiesTo(kSediment).size(), 4u);
}

TEST_F(DriftDetailStateTest, EndingReloadsAndDeletingClosesWithTrue) {
  auto s = detail();
  waitFor(s->load());
  waitFor(s->closeBottle());
  EXPECT_EQ(confirmTitles.last(), u("结束投票"));
  EXPECT_EQ(successes.last(), u("已结束投票"));
  ASSERT_TRUE(spinUntil([&] { return bodiesTo(kDetail).size() == 2u && !s->loading; }));

  answer(kDelete, kRefused);
  waitFor(s->deleteBottle());
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  EXPECT_FALSE(closedWith);
  answer(kDelete, R"({"code":0})");
  waitFor(s->deleteBottle());
  EXPECT_EQ(successes.last(), u("已删除"));
  ASSERT_TRUE(closedWith);
  EXPECT_EQ(*closedWith, QVariant(true));
}

TEST_F(DriftDetailStateTest, SwitchingTheOrderReplacesTheOpinionsAndKeepsTheBottle) {
  auto s = detail();
  waitFor(s->load());
  const QString title = s->bottle->title;
  answer(kOpinions, R"({"code":0,"data":{"opinions":[{"vote_id":"v9","opinion":"新"}]}})");
  s->selectSort(u("new"));
  ASSERT_TRUE(spinUntil([&] { return s->opinions.size() == 1; }));
  EXPECT_EQ(s->opinions[0].voteId, u("v9"));
  EXPECT_EQ(s->bottle->title, title);
  EXPECT_EQ(bodiesTo(kOpinions).back().value("sort").toString(), u("new"));
  EXPECT_EQ(bodiesTo(kDetail).size(), 1u);
}

// ---- The publish form

class DriftPublishStateTest : public DriftFixture {
protected:
  std::unique_ptr<DriftPublishPageState> form(const QString& title, const QStringList& options) {
    auto s = std::make_unique<DriftPublishPageState>(hooks());
    s->titleController->setText(title);
    while (s->optionControllers.size() < options.size()) s->addOption();
    for (qsizetype i = 0; i < options.size(); ++i) s->optionControllers[i]->setText(options[i]);
    return s;
  }
  QStringList fieldTexts(const DriftPublishPageState& s) {
    QStringList out;
    for (const auto* c : s.optionControllers) out << c->text();
    return out;
  }
};

TEST_F(DriftPublishStateTest, ChecksRunBeforeAnyRequest) {
  const struct {
    const char* title;
    QStringList options;
    const char* toast;
  } cases[] = {
      {"   ", {u("A"), u("B")}, "请填写标题"},
      {"去不去", {u("A"), u("   ")}, "至少填写 2 个选项"},
      {"去不去", {u(""), u("")}, "至少填写 2 个选项"},
  };
  for (const auto& c : cases) {
    auto s = form(u(c.title), c.options);
    waitFor(s->submit());
    EXPECT_EQ(pageToasts.last(), u(c.toast)) << c.title;
  }
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DriftPublishStateTest, PublishSendsTrimmedFilledOptionsCategoryAndSwitch) {
  auto s = form(u(" 年底换工作？ "), {u("  A "), QString(), u("B")});
  s->descriptionController->setText(u("  背景 "));
  waitFor(s->submit());
  QJsonObject sent = bodiesTo(kPublish).at(0);
  EXPECT_EQ(sent.value("title").toString(), u("年底换工作？"));
  EXPECT_EQ(sent.value("description").toString(), u("背景"));
  EXPECT_EQ(sent.value("options").toArray(), QJsonArray({"A", "B"}));
  EXPECT_EQ(sent.value("category"), QJsonValue(QString()));
  EXPECT_EQ(sent.value("ai_options"), QJsonValue(false));
  EXPECT_EQ(successes.last(), u("漂流瓶已投放"));
  ASSERT_TRUE(closedWith);
  EXPECT_EQ(*closedWith, QVariant(true));

  closedWith.reset();
  auto on = form(u("T"), {u("A"), u("B")});
  on->selectCategory(u("life"));
  on->setAiOptions(true);
  waitFor(on->submit());
  sent = bodiesTo(kPublish).at(1);
  EXPECT_EQ(sent.value("ai_options"), QJsonValue(true));
  EXPECT_EQ(sent.value("category").toString(), u("life"));
}

TEST_F(DriftPublishStateTest, AFailedPublishKeepsTheFormAndEndsTheBusyState) {
  answer(kPublish, R"({"code":1,"message":"标题太敏感"})");
  auto s = form(u("T"), {u("A"), u("B")});
  waitFor(s->submit());
  EXPECT_EQ(pageToasts.last(), u("标题太敏感"));
  EXPECT_FALSE(s->submitting);
  EXPECT_FALSE(closedWith);
  EXPECT_EQ(s->titleController->text(), u("T"));
  EXPECT_EQ(fieldTexts(*s), (QStringList{u("A"), u("B")}));
}

TEST_F(DriftPublishStateTest, SuggestedOptionsFillOnlyTheFieldsLeftEmpty) {
  auto s = form(u("周末去哪"), {u("我写的"), QString()});
  waitFor(s->generateOptions());
  EXPECT_EQ(pageToasts.last(), u("AI 没给出建议，自己写几个吧"));

  answer(kGenerate, R"({"code":0,"data":{"list":[]}})");
  waitFor(s->generateOptions());
  EXPECT_EQ(pageToasts.last(), u("AI 没给出建议，自己写几个吧"));
  EXPECT_EQ(fieldTexts(*s), (QStringList{u("我写的"), QString()}));

  // The user's option stays, and so does one typed while the suggestions were on their way; the
  // suggestions go into the empty field and new ones after it, the one the user wrote not twice.
  s->addOption();
  answer(kGenerate, R"({"code":0,"data":["爬山",{"text":"看展"},{"option_text":"睡觉"},"","我写的"]})");
  Task<> generating = s->generateOptions();
  s->optionControllers[1]->setText(u("看电影"));
  waitFor(std::move(generating));
  EXPECT_EQ(fieldTexts(*s), (QStringList{u("我写的"), u("看电影"), u("爬山"), u("看展"), u("睡觉")}));
  EXPECT_EQ(successes.last(), u("已生成 3 个选项"));
  EXPECT_FALSE(s->generating);
  const QJsonObject sent = bodiesTo(kGenerate).at(0);
  EXPECT_EQ(sent.value("title").toString(), u("周末去哪"));
  EXPECT_TRUE(sent.contains("category"));

  answer(kGenerate, kRefused);
  waitFor(s->generateOptions());
  EXPECT_EQ(pageToasts.last(), u("服务开小差了"));
  answer(kGenerate, R"({"code":0,"data":{"options":"A,B"}})");
  waitFor(s->generateOptions());
  EXPECT_EQ(pageToasts.last(), u("生成失败，请稍后再试"));
  EXPECT_EQ(fieldTexts(*s).size(), 5);

  auto blank = form(u("  "), {});
  waitFor(blank->generateOptions());
  EXPECT_EQ(pageToasts.last(), u("先写个标题，AI 才好给选项"));
  EXPECT_EQ(bodiesTo(kGenerate).size(), 5u);
}

TEST_F(DriftPublishStateTest, UserAddsUpToSixAndKeepsAtLeastTwo) {
  auto s = form(u("T"), {});
  EXPECT_FALSE(s->canRemoveOptions());
  s->removeOption(0);
  EXPECT_EQ(s->optionControllers.size(), 2);
  for (int i = 0; i < 6; ++i) s->addOption();
  EXPECT_EQ(s->optionControllers.size(), 6);
  EXPECT_FALSE(s->canAddOption());
  s->optionControllers[2]->setText(u("third"));
  s->removeOption(1);
  EXPECT_EQ(s->optionControllers.size(), 5);
  EXPECT_EQ(s->optionControllers[1]->text(), u("third"));
}

}  // namespace
