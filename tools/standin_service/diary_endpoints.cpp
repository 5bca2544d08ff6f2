// The diary, its folders and life categories, and the to-do list: the list, detail, submit
// (new entry or rewrite), delete and mood options of the diary; the user's folders; the diaries
// by category with the category presets; to-dos with their groups (tables of migration 3).
#include "endpoints.h"

#include <QJsonArray>

namespace halvo::standin {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }
QString s(const char* text) { return QString::fromLatin1(text); }

struct Category {
  const char* key;
  const char* name;
  const char* words[4];
};
const Category kCategories[] = {
    {"work", "工作学习", {"工作", "学习", "项目", "会议"}},
    {"emotion", "情绪心情", {"开心", "难过", "焦虑", "累"}},
    {"relationship", "关系家庭", {"家", "朋友", "妈妈", "爸爸"}},
    {"finance", "金钱理财", {"钱", "花", "存", "买"}},
    {"growth", "成长思考", {"想", "成长", "读书", "反思"}},
    {"life", "生活日常", {"吃", "散步", "天气", "睡"}},
};

// The service's AI reading of an entry, kept simple: the first category whose word appears.
std::pair<QString, QString> categoryOf(const QString& content) {
  for (const Category& c : kCategories)
    for (const char* w : c.words)
      if (content.contains(u(w))) return {s(c.key), u(c.name)};
  return {s("other"), u("其他")};
}

QJsonObject entryOf(const Row& r) {
  const QString content = r.text(3);
  const QString firstLine = content.section(u'\n', 0, 0).trimmed();
  return QJsonObject{{s("diary_id"), QString::number(r.integer(0))},
                     {s("title"), r.text(2)},
                     {s("content"), content},
                     {s("mood"), r.text(4)},
                     {s("tags"), r.text(5)},
                     {s("image_url"), r.text(6)},
                     {s("ai_title"), firstLine.left(16)},
                     {s("ai_summary"), content.left(60)},
                     {s("ai_category"), r.text(7)},
                     {s("ai_category_key"), r.text(8)},
                     {s("category"), r.text(7)},
                     {s("folder_id"), r.text(9)},
                     {s("word_count"), int(content.size())},
                     {s("created_at"), r.text(10)}};
}

constexpr const char* kEntryColumns =
    "SELECT diary_id, moru_id, title, content, mood, tags, image_url, ai_category, ai_category_key, "
    "folder_id, "
    "created_at FROM diary_entries ";

QJsonObject todoOf(const Row& r) {
  return QJsonObject{{s("id"), QString::number(r.integer(0))},
                     {s("title"), r.text(1)},
                     {s("detail"), r.text(2)},
                     {s("group_name"), r.text(3)},
                     {s("status"), r.text(4)},
                     {s("created_at"), r.text(5)}};
}

qint64 idOf(const Request& r, const char* a, const char* b) {
  if (const auto v = r.integer(a)) return *v;
  return r.integer(b).value_or(0);
}

void addDiary(Router& router, ServiceContext& ctx) {
  router.post("/diary_v2/list", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 page = r.page();
    const qint64 size = std::clamp<qint64>(r.integer("page_size").value_or(20), 1, 100);
    QJsonArray list;
    for (const Row& row :
         ctx.db.query((std::string(kEntryColumns) +
                       "WHERE moru_id = ? ORDER BY created_at DESC, diary_id DESC LIMIT ? OFFSET ?")
                          .c_str(),
                      {*id, size, (page - 1) * size}))
      list.append(entryOf(row));
    const qint64 total =
        ctx.db.one("SELECT COUNT(*) FROM diary_entries WHERE moru_id = ?", {*id})->integer(0);
    return ok(QJsonObject{{s("diaries"), list}, {s("total"), total}, {s("has_more"), page * size < total}});
  });
  router.post("/diary_v2/detail", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto row = ctx.db.one((std::string(kEntryColumns) + "WHERE moru_id = ? AND diary_id = ?").c_str(),
                                {*id, r.integer("diary_id").value_or(-1)});
    if (!row) return refuse(u("这篇手记不存在"));
    return ok(entryOf(*row));
  });
  router.post("/diary_v2/submit", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString content = r.text("content").trimmed();
    if (content.isEmpty()) return refuse(u("内容不能为空"));
    // Like the service, a rewrite takes every field as sent: empty values clear them.
    if (!r.text("diary_id").isEmpty()) {
      const auto [key, name] = categoryOf(content);
      const qint64 changed = ctx.db.exec(
          "UPDATE diary_entries SET content = ?, mood = ?, tags = ?, image_url = ?, ai_category = ?, "
          "ai_category_key = ? WHERE moru_id = ? AND diary_id = ?",
          {content, r.text("mood"), r.text("tags"), r.text("image_url"), name, key, *id,
           r.integer("diary_id").value_or(-1)});
      if (changed == 0) return refuse(u("这篇手记不存在"));
      return ok(QJsonObject{{s("diary_id"), r.text("diary_id")}});
    }
    const auto [key, name] = categoryOf(content);
    ctx.db.exec(
        "INSERT INTO diary_entries (moru_id, title, content, mood, tags, image_url, ai_category, "
        "ai_category_key, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {*id, r.text("title"), content, r.text("mood"), r.text("tags"), r.text("image_url"), name, key,
         ctx.nowText()});
    return ok(QJsonObject{{s("diary_id"), QString::number(ctx.db.lastInsertId())}});
  });
  router.post("/diary_v2/delete", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    if (ctx.db.exec("DELETE FROM diary_entries WHERE moru_id = ? AND diary_id = ?",
                    {*id, r.integer("diary_id").value_or(-1)}) == 0)
      return refuse(u("这篇手记不存在"));
    return ok();
  });
  router.get("/diary_v2/mood_options", [](const Request&) {
    QJsonArray moods;
    for (const char* m : {"开心", "平静", "疲惫", "焦虑", "低落", "感动"})
      moods.append(QJsonObject{{s("key"), u(m)}, {s("label"), u(m)}});
    return ok(QJsonObject{{s("moods"), moods}});
  });
  router.post("/life_system/diaries_by_category", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    QJsonArray presets;
    for (const Category& c : kCategories)
      presets.append(QJsonObject{{s("key"), s(c.key)}, {s("name"), u(c.name)}});
    presets.append(QJsonObject{{s("key"), s("other")}, {s("name"), u("其他")}});
    return ok(QJsonObject{{s("presets"), presets}});
  });
}

void addFolders(Router& router, ServiceContext& ctx) {
  router.post("/diary_v2/folders/list", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    QJsonArray list;
    for (const Row& row : ctx.db.query("SELECT f.folder_id, f.name, (SELECT COUNT(*) FROM diary_entries d "
                                       "WHERE d.moru_id = f.moru_id AND "
                                       "d.folder_id = CAST(f.folder_id AS TEXT)) FROM diary_folders f WHERE "
                                       "f.moru_id = ? ORDER BY f.folder_id",
                                       {*id}))
      list.append(QJsonObject{{s("folder_id"), QString::number(row.integer(0))},
                              {s("name"), row.text(1)},
                              {s("count"), row.integer(2)}});
    return ok(QJsonObject{{s("folders"), list}});
  });
  router.post("/diary_v2/folders", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString name = r.text("name").trimmed();
    if (name.isEmpty()) return refuse(u("名字不能为空"));
    ctx.db.exec("INSERT INTO diary_folders (moru_id, name, color, icon, created_at) VALUES (?, ?, ?, ?, ?)",
                {*id, name, r.text("color"), r.text("icon"), ctx.nowText()});
    return ok(QJsonObject{{s("folder_id"), QString::number(ctx.db.lastInsertId())}});
  });
  router.post("/diary_v2/folders/delete", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const qint64 folder = r.integer("folder_id").value_or(-1);
    if (ctx.db.exec("DELETE FROM diary_folders WHERE moru_id = ? AND folder_id = ?", {*id, folder}) == 0)
      return refuse(u("秘库不存在"));
    // The entries stay; they only leave the folder.
    ctx.db.exec("UPDATE diary_entries SET folder_id = '' WHERE moru_id = ? AND folder_id = ?",
                {*id, QString::number(folder)});
    return ok();
  });
  // Filing an entry (the app's folder page only shows where an entry lies; tests file with this).
  router.post(std::string(kAdminPrefix) + "/diary/file", [&ctx](const Request& r) {
    ctx.db.exec("UPDATE diary_entries SET folder_id = ? WHERE diary_id = ?",
                {r.text("folder_id"), r.integer("diary_id").value_or(-1)});
    return ok();
  });
}

void addTodos(Router& router, ServiceContext& ctx) {
  router.post("/user/todo/list", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    QJsonArray list;
    for (const Row& row : ctx.db.query(
             "SELECT todo_id, title, detail, group_name, status, created_at FROM todos WHERE moru_id = ? "
             "ORDER BY todo_id",
             {*id}))
      list.append(todoOf(row));
    return ok(QJsonObject{{s("todos"), list}});
  });
  router.post("/user/todo/add", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString title = r.text("title").trimmed();
    if (title.isEmpty()) return refuse(u("标题不能为空"));
    ctx.db.exec("INSERT INTO todos (moru_id, title, detail, group_name, created_at) VALUES (?, ?, ?, ?, ?)",
                {*id, title, r.text("detail"), r.text("group_name").trimmed(), ctx.nowText()});
    return ok(QJsonObject{{s("id"), QString::number(ctx.db.lastInsertId())}});
  });
  router.post("/user/todo/update", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString status = r.text("status") == QLatin1String("done") ? s("done") : s("pending");
    if (ctx.db.exec("UPDATE todos SET status = ? WHERE moru_id = ? AND todo_id = ?",
                    {status, *id, idOf(r, "todo_id", "id")}) == 0)
      return refuse(u("待办不存在"));
    return ok();
  });
  router.post("/user/todo/update_detail", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString title = r.text("title").trimmed();
    if (title.isEmpty()) return refuse(u("标题不能为空"));
    if (ctx.db.exec(
            "UPDATE todos SET title = ?, detail = ?, group_name = ? WHERE moru_id = ? AND todo_id = ?",
            {title, r.text("detail"), r.text("group_name").trimmed(), *id, idOf(r, "todo_id", "id")}) == 0)
      return refuse(u("待办不存在"));
    return ok();
  });
  router.post("/user/todo/delete", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    if (ctx.db.exec("DELETE FROM todos WHERE moru_id = ? AND todo_id = ?", {*id, idOf(r, "todo_id", "id")}) ==
        0)
      return refuse(u("待办不存在"));
    return ok();
  });
  router.post("/user/todo/groups", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    QJsonArray groups;
    for (const Row& row : ctx.db.query("SELECT group_name, COUNT(*) FROM todos WHERE moru_id = ? AND "
                                       "group_name <> '' GROUP BY group_name "
                                       "ORDER BY MIN(todo_id)",
                                       {*id}))
      groups.append(QJsonObject{{s("name"), row.text(0)}, {s("total"), row.integer(1)}});
    return ok(QJsonObject{{s("groups"), groups}});
  });
}

}  // namespace

void addDiaryEndpoints(Router& router, ServiceContext& ctx) {
  addDiary(router, ctx);
  addFolders(router, ctx);
  addTodos(router, ctx);
}

}  // namespace halvo::standin
