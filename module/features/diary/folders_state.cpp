#include "features/diary/folders_state.h"

#include <QPointer>
#include <QSet>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "models/json_read.h"

namespace halvo::diary {

namespace {
QStringList entryKeys() {
  return {QStringLiteral("diaries"), QStringLiteral("list"), QStringLiteral("records")};
}
}  // namespace

FoldersPageState::FoldersPageState(Hooks hooks, QObject* parent)
    : QObject(parent),
      nameController(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)) {}

void FoldersPageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString FoldersPageState::diaryCountText() const {
  return QString::number(diaries.size()) + (diariesCapped ? u("+") : QString());
}

QString FoldersPageState::diarySummary() const {
  if (diariesLoading) return u("正在取…");
  return u("共 ") + diaryCountText() + u(" 篇 · ") + QString::number(looseCount(diaries)) + u(" 篇还没归库");
}

QString FoldersPageState::categorySummary() const {
  return groups.isEmpty() ? QString() : u("AI 归了 ") + QString::number(groups.size()) + u(" 类 · 点开看");
}

QString FoldersPageState::folderSummary() const {
  return folders.isEmpty() ? QString() : u("共 ") + QString::number(folders.size()) + u(" 个");
}

QString FoldersPageState::moreLine() const {
  if (shown >= diaries.size()) return QString();
  return u("再看一些（还有 ") + QString::number(diaries.size() - shown) + u(" 篇）");
}

Task<> FoldersPageState::boot() {
  QPointer<FoldersPageState> self(this);
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  if (id.isEmpty()) {
    foldersLoading = false;
    diariesLoading = false;
    emit changed();
    co_return;
  }
  Task<> folderLoad = loadFolders();
  Task<> diaryLoad = loadDiaries();
  co_await std::move(folderLoad);
  co_await std::move(diaryLoad);
}

Task<> FoldersPageState::loadFolders() {
  QPointer<FoldersPageState> self(this);
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) co_return;
  // Loading before the first answer only: a reload keeps the rows shown until the next arrive.
  if (foldersLoad_.showsLoading()) {
    foldersLoading = true;
    emit changed();
  }
  try {
    const QList<Folder> read = foldersOf(co_await api->getFolders(id));
    if (!self) co_return;
    folders = read;
    foldersLoading = false;
    foldersFailed = false;
    foldersLoad_.answered();
    emit changed();
  } catch (const std::exception&) {
    if (!self) co_return;
    // The folders shown stay; with none shown yet the card offers to try again.
    foldersLoading = false;
    foldersFailed = foldersLoad_.showsFailure();
    emit changed();
    toast(u("秘库加载失败"));
  }
}

Task<> FoldersPageState::loadDiaries() {
  QPointer<FoldersPageState> self(this);
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) co_return;
  if (diariesLoad_.showsLoading()) {
    diariesLoading = true;
    emit changed();
  }
  // The categories are asked for while the pages load; a failure reads as an empty reply.
  auto categories = [](Api* api, QString id) -> Task<QJsonObject> {
    try {
      co_return co_await api->diariesByCategory(id);
    } catch (const std::exception&) {
      co_return QJsonObject();
    }
  }(api, id);

  QList<DiaryRow> rows;
  QSet<QString> seen;
  bool capped = false;
  bool failed = false;
  try {
    for (int page = 1; page <= kMaxPages; ++page) {
      const QJsonObject reply = co_await api->getDiaryList(id, page, kPageSize);
      const QJsonValue data = reply.value(QString::fromUtf8("data"));
      const QJsonObject body = data.isObject() ? data.toObject() : reply;
      const QJsonArray list = listOf(body, entryKeys());
      if (list.isEmpty()) break;
      for (const QJsonValue& v : list) {
        if (!v.isObject()) continue;
        const DiaryRow row = diaryRowOf(v.toObject());
        if (row.id.isEmpty() || seen.contains(row.id)) continue;
        seen.insert(row.id);
        rows.append(row);
      }
      const QJsonValue more = body.value(QString::fromUtf8("has_more"));
      const bool hasMore = (more.isBool() && more.toBool()) || json::text(more) == QLatin1String("true");
      if (!hasMore) break;
      if (page == kMaxPages) capped = true;
    }
  } catch (const std::exception&) {
    failed = true;
  }
  const QJsonObject categoryReply = co_await std::move(categories);
  if (!self) co_return;
  if (failed) {
    // A failed reload keeps the rows, the groups, how many rows the reader opened and the
    // place; only a card with nothing to show yet shows the failure view.
    diariesLoading = false;
    diariesFailed = diariesLoad_.showsFailure();
    emit changed();
    toast(u("手记加载失败"));
    co_return;
  }
  const QList<CatPreset> read = presetsOf(categoryReply);
  if (!read.isEmpty()) presets = read;
  diaries = rows;
  diariesCapped = capped;
  groups = buildCats(rows, presets);
  diariesLoading = false;
  diariesFailed = false;
  diariesLoad_.answered();
  // How many rows the reader had opened stays as it was (the first load starts at one step).
  emit changed();
}

Task<> FoldersPageState::create() {
  QPointer<FoldersPageState> self(this);
  design::SentText sent(nameController);
  const QString name = sent.trimmed();
  if (name.isEmpty()) {
    toast(u("先给秘库起个名字"));
    co_return;
  }
  if (creating) co_return;  // one create at a time, whichever control asked
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    toast(u("请先登录"));
    co_return;
  }
  creating = true;
  emit changed();
  try {
    co_await api->createFolder(id, name);
    if (self) {
      sent.removeFromField();
      toast(u("已创建"));
      co_await loadFolders();
    }
  } catch (const std::exception&) {
    if (self) toast(u("创建失败"));
  }
  if (!self) co_return;
  creating = false;
  emit changed();
}

Task<> FoldersPageState::remove(Folder folder) {
  QPointer<FoldersPageState> self(this);
  if (!hooks_.confirm) co_return;
  const bool ok = co_await hooks_.confirm(
      u("删除秘库"), u("确定删除「") + folder.name + u("」吗？里面的手记不会被删除。"), u("删除"));
  if (!self || !ok) co_return;
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (id.isEmpty() || !api) {
    toast(u("请先登录"));
    co_return;
  }
  try {
    co_await api->deleteFolder(id, folder.id);
  } catch (const std::exception&) {
    if (self) toast(u("删除失败"));
    co_return;
  }
  if (!self) co_return;
  toast(u("已删除"));
  co_await loadFolders();
}

void FoldersPageState::openDiary(const QString& id) {
  if (hooks_.openDiary) hooks_.openDiary(id);
}

void FoldersPageState::retry() {
  QPointer<FoldersPageState> self(this);
  if (diariesFailed) {
    diariesFailed = false;
    loadDiaries();
  }
  if (self && foldersFailed) {
    foldersFailed = false;
    loadFolders();
  }
}

void FoldersPageState::showMore() {
  shown += kShownStep;
  emit changed();
}

void FoldersPageState::tapCategory(const QString& key) {
  openKey = openKey == key ? QString() : key;
  emit changed();
}

}  // namespace halvo::diary
