// The diary, vault and to-do pages in their states: the diary page (timeline, empty, failed),
// the detail page (reading, editing, missing), the vault (rows, an open category, folders), the
// to-do list (rows with their local records, empty) and the to-do detail page.
#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/diary/diary_detail_page.h"
#include "features/diary/diary_page.h"
#include "features/diary/folders_page.h"
#include "features/diary/screen_diary_page.h"
#include "features/todo/todo_detail_page.h"
#include "features/todo/todo_page.h"
#include "gallery_views.h"
#include "services/screen_diary_inbox.h"

namespace halvo::gallery {

using namespace halvo::diary;
using namespace halvo::todo;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }
QJsonArray arr(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).array(); }
QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

const QSize kPage(460, 900);

const char* kEntries = R"([
  {"diary_id":"1","ai_title":"早上的散步","content":"沿着河走了一圈，风有点凉，但心里很松。","mood":"开心","created_at":"2025-06-10 08:20:00"},
  {"diary_id":"2","content":"开会开到一半突然想明白了那个问题：先把最难的一步拆成三小步。","mood":"平静","created_at":"2025-06-10 14:05:00"},
  {"diary_id":"3","ai_title":"有点累","content":"","word_count":42,"mood":"疲惫","created_at":"2025-06-09 23:40:00"},
  {"diary_id":"4","content":"和妈妈打了很久的电话，她说家里的花开了。","mood":"焦虑","created_at":"2025-06-01 20:00:00"}])";

DiaryPage* diaryPage(const std::function<void(DiaryPageState*)>& setUp) {
  auto* page = new DiaryPage;
  DiaryPageState* s = page->state();
  s->loading = false;
  s->reveal = 1;
  setUp(s);
  page->refresh();
  return page;
}

DiaryDetailPage* detailPage(const char* data, bool editing = false) {
  auto* page = new DiaryDetailPage(u("1"));
  DiaryDetailPageState* s = page->state();
  s->loading = false;
  if (data) s->data = obj(data);
  if (editing) s->startEdit();
  page->refresh();
  return page;
}

// One store for the gallery's to-do pages, with a few local records.
StorageService* todoStore() {
  static QTemporaryDir dir;
  static StorageService storage(dir.filePath(QStringLiteral("todo.json")));
  static bool ready = false;
  if (!ready) {
    storage.initSync();
    // The gallery has no session: the pages' stores read the signed-out key.
    storage.setString(
        QStringLiteral("todo_ext_"),
        u(R"({"1":{"ddl":"2025-06-12 18:00","steps":[{"text":"列提纲","done":true},{"text":"写初稿","done":false}],"focus_minutes":50,"focus_target":25},)"
          R"("2":{"ddl":"","steps":[],"focus_minutes":0,"focus_target":25}})"));
    ready = true;
  }
  return &storage;
}

TodoItem todo(const char* json, int index) { return TodoItem::fromJson(obj(json), index); }

QWidget* withStore(QWidget* page) {
  Provider::on(page)->provide(todoStore());
  return page;
}

}  // namespace

QList<Entry> entriesDiary() {
  QList<Entry> list;
  list << Entry{QStringLiteral("diary_page-timeline"),
                kPage,
                [] {
                  return diaryPage([](DiaryPageState* s) {
                    s->items = itemsOf(arr(kEntries));
                    s->groups = groupItems(s->items, QDate(2025, 6, 10));
                    s->todayCount = 2;
                    s->mood = u("平静");
                    s->pendingShots = 1;
                  });
                },
                {}};
  list << Entry{
      QStringLiteral("diary_page-empty"), kPage, [] { return diaryPage([](DiaryPageState*) {}); }, {}};
  list << Entry{QStringLiteral("diary_page-failed"),
                kPage,
                [] { return diaryPage([](DiaryPageState* s) { s->failed = true; }); },
                {}};
  list << Entry{
      QStringLiteral("diary_detail-reading"),
      kPage,
      [] {
        return detailPage(
            R"({"title":"早上的散步","content":"# 河边\n\n沿着河走了一圈，风有点凉，\n但心里很松。\n\n- 看到了白鹭\n- 买了豆浆",
                    "created_at":"2025-06-10 08:20:00","mood":"开心","tags":"散步，早晨","keywords":["放松"],
                    "ai_summary":"一次让人放松的晨间散步。","insight":"身体动起来，心也跟着松开。","category":"生活日常"})");
      },
      {}};
  list << Entry{QStringLiteral("diary_detail-empty_body"),
                kPage,
                [] { return detailPage(R"({"created_at":"2025-06-10 08:20:00"})"); },
                {}};
  list << Entry{QStringLiteral("diary_detail-editing"),
                kPage,
                [] { return detailPage(R"({"content":"沿着河走了一圈。"})", true); },
                {}};
  list << Entry{QStringLiteral("diary_detail-missing"), kPage, [] { return detailPage(nullptr); }, {}};
  list << Entry{QStringLiteral("screen_diary_page-queue"),
                kPage,
                [] {
                  static ScreenDiaryInbox inbox;
                  inbox.clearAll();
                  inbox.push(QStringLiteral("/nonexistent/cap_1.jpg"));
                  inbox.push(QStringLiteral("/nonexistent/cap_2.jpg"));
                  auto* page = new ScreenDiaryPage;
                  Provider::on(page)->provide(&inbox);
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("screen_diary_page-empty"), kPage, [] { return new ScreenDiaryPage; }, {}};
  list << Entry{
      QStringLiteral("folders_page-vault"),
      kPage,
      [] {
        auto* page = new FoldersPage;
        FoldersPageState* s = page->state();
        s->diariesLoading = false;
        s->foldersLoading = false;
        for (int i = 0; i < 11; ++i) {
          const char* cats[] = {"工作学习", "生活日常", "", "旅行"};
          DiaryRow r{QString::number(i),
                     u("第 ") + QString::number(i + 1) + u(" 篇手记的标题"),
                     QStringLiteral("06.%1").arg(10 - i % 9, 2, 10, QLatin1Char('0')),
                     u(cats[i % 4]),
                     QString(),
                     i % 3 == 0 ? QStringLiteral("f1") : QString()};
          s->diaries << r;
        }
        s->diariesCapped = false;
        s->groups = buildCats(s->diaries, s->presets);
        s->openKey = QStringLiteral("work");
        s->folders = {{QStringLiteral("f1"), u("读书笔记"), 4}, {QStringLiteral("f2"), u("旅行"), 0}};
        page->refresh();
        return page;
      },
      {}};
  list << Entry{QStringLiteral("folders_page-empty"),
                kPage,
                [] {
                  auto* page = new FoldersPage;
                  page->state()->diariesLoading = false;
                  page->state()->foldersLoading = false;
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("todo_page-list"),
                kPage,
                [] {
                  auto* page = new TodoPage;
                  withStore(page);
                  TodoPageState* s = page->state();
                  s->loading = false;
                  QList<TodoItem> items{
                      todo(R"({"id":1,"title":"写周报","group_name":"工作"})", 0),
                      todo(R"({"id":2,"title":"给妈妈打电话，问问家里的花开了没有","group_name":"家"})", 1),
                      todo(R"({"id":3,"title":"买牛奶","status":"done"})", 2)};
                  s->recompute(items);
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("todo_page-empty"),
                kPage,
                [] {
                  auto* page = new TodoPage;
                  page->state()->loading = false;
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("todo_detail-page"),
                kPage,
                [] {
                  auto* page = new TodoDetailPage(
                      todo(R"({"id":1,"title":"写周报","group_name":"工作","detail":"周五下班前发出"})", 0));
                  withStore(page);
                  page->state()->groups = {u("工作"), u("家")};
                  page->state()->dirty = true;
                  page->refresh();
                  return page;
                },
                {}};
  return list;
}

}  // namespace halvo::gallery
