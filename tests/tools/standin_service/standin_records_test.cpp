// The diary and to-do states against the stand-in started as its own process, signed in as the
// demo account: a diary entry written with a mood, rewritten, and found under today with its
// mood kept; a to-do added, given two steps with one ticked, and opened again from the list.
#include "standin_session.h"

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/platform/clock.h"
#include "core/storage/credential_store.h"
#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/diary/diary_detail_state.h"
#include "features/diary/diary_page_state.h"
#include "features/diary/folders_state.h"
#include "features/todo/todo_detail_state.h"
#include "features/todo/todo_page_state.h"
#include "module/core/api_fixture.h"
#include "services/auth_service.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace halvo;
using namespace halvo::test;

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

class StandinRecordsTest : public StandinSession {
protected:
  QStringList pageToasts;
};

TEST_F(StandinRecordsTest, WriteADiaryEntryWithAMoodRewriteItAndFindItUnderToday) {
  diary::DiaryPageState::Hooks hooks;
  hooks.api = [this] { return &api; };
  hooks.moruId = [this] { return moruId(); };
  hooks.toast = [this](const QString& t) { pageToasts << t; };
  diary::DiaryPageState page(hooks, Clock::system(), QString());
  waitFor(page.loadMoods());
  ASSERT_FALSE(page.moods.isEmpty());
  page.noteCtrl->setText(u("早上沿着河散步"));
  page.tapMood(page.moods.first().key);
  waitFor(page.submit());
  ASSERT_TRUE(pageToasts.contains(u("已记下"))) << pageToasts.join(u(",")).toStdString();
  ASSERT_EQ(page.groups.size(), 1);
  EXPECT_EQ(page.groups[0].label, u("今天"));
  EXPECT_EQ(page.todayCount, 1);
  const diary::DiaryItem written = page.groups[0].items[0];
  EXPECT_EQ(written.mood, page.moods.first().key);

  diary::DiaryDetailPageState::Hooks dh;
  dh.api = [this] { return &api; };
  dh.moruId = [this] { return moruId(); };
  dh.toast = [this](const QString& t) { pageToasts << t; };
  diary::DiaryDetailPageState detail(written.id, dh);
  waitFor(detail.load());
  ASSERT_TRUE(detail.data);
  detail.startEdit();
  detail.editCtrl->setText(u("早上沿着河散步，看到了白鹭"));
  waitFor(detail.save());
  EXPECT_FALSE(detail.editing);

  waitFor(page.loadList());
  ASSERT_EQ(page.groups.size(), 1);
  EXPECT_EQ(page.groups[0].label, u("今天"));
  EXPECT_EQ(page.groups[0].items[0].text, u("早上沿着河散步，看到了白鹭"));
  EXPECT_EQ(page.groups[0].items[0].mood, written.mood);  // the rewrite kept the mood

  // The vault finds it in its life category.
  diary::FoldersPageState::Hooks fh;
  fh.api = [this] { return &api; };
  fh.moruId = [this] { return moruId(); };
  diary::FoldersPageState vault(fh);
  waitFor(vault.boot());
  ASSERT_EQ(vault.diaries.size(), 1);
  ASSERT_FALSE(vault.groups.isEmpty());
  EXPECT_EQ(vault.groups[0].name, u("生活日常"));
}

TEST_F(StandinRecordsTest, AddATodoWithTwoStepsTickOneAndOpenItAgain) {
  todo::TodoPageState::Hooks hooks;
  hooks.api = [this] { return &api; };
  hooks.moruId = [this] { return moruId(); };
  hooks.storage = [this] { return &storage; };
  hooks.toast = [this](const QString& t) { pageToasts << t; };
  todo::TodoPageState list(hooks);
  waitFor(list.start());
  list.input->setText(u("写周报"));
  waitFor(list.add());
  ASSERT_EQ(list.todos.size(), 1);
  const TodoItem item = list.todos[0];
  EXPECT_TRUE(item.hasOwnId);

  todo::TodoDetailPageState::Hooks dh;
  dh.api = [this] { return &api; };
  dh.moruId = [this] { return moruId(); };
  dh.storage = [this] { return &storage; };
  dh.toast = [this](const QString& t) { pageToasts << t; };
  {
    todo::TodoDetailPageState detail(item, dh);
    detail.start();
    for (const char* step : {"列提纲", "写初稿"}) {
      detail.stepCtrl->setText(u(step));
      waitFor(detail.addStep());
    }
    waitFor(detail.toggleStep(0, true));
    waitFor(detail.toggleDone(true));
  }
  waitFor(list.loadAll());
  ASSERT_EQ(list.todos.size(), 1);
  EXPECT_TRUE(list.todos[0].done);
  EXPECT_EQ(list.extOf(item.todoId).doneSteps(), 1);
  EXPECT_EQ(list.extOf(item.todoId).steps.size(), 2);

  todo::TodoDetailPageState again(list.todos[0], dh);
  again.start();
  EXPECT_EQ(again.ext.steps.size(), 2);
  EXPECT_TRUE(again.ext.steps[0].done);
  EXPECT_TRUE(again.done);
}

}  // namespace
