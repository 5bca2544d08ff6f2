#include "features/diary/diary_page_state.h"

#include <QPointer>

#include "core/async/delay.h"
#include "core/network/api.h"
#include "core/platform/clock.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "widgets/records_support.h"

namespace halvo::diary {

DiaryPageState::DiaryPageState(Hooks hooks, Clock* clock, QString mode, QObject* parent)
    : QObject(parent),
      noteCtrl(new design::TextController(QString(), this)),
      tagCtrl(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()),
      mode_(std::move(mode)) {}

void DiaryPageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QDate DiaryPageState::today() const { return clock_->now().toLocalTime().date(); }

QString DiaryPageState::headerTitle() const {
  return loading ? u("手记") : u("今天记了 ") + QString::number(todayCount) + u(" 笔");
}

QString DiaryPageState::headerSubtitle() const {
  return loading ? QString() : u("共 ") + QString::number(std::max<qsizetype>(total, items.size())) + u(" 篇手记，随手就能翻");
}

QString DiaryPageState::kickerText() const {
  return loading ? u("今天") : u("今天已记 ") + QString::number(todayCount) + u(" 条");
}

Task<> DiaryPageState::start() {
  QPointer<DiaryPageState> self(this);
  reveal = 1;
  pendingShots = hooks_.hasPendingShots && hooks_.hasPendingShots() ? 1 : 0;
  emit changed();
  loadMoods();
  co_await loadList();
  if (!self) co_return;
  if (mode_ == QLatin1String("write") && hooks_.focusComposer) hooks_.focusComposer();
}

Task<> DiaryPageState::loadList() {
  QPointer<DiaryPageState> self(this);
  const QString moruId = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moruId.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  // Only the first load shows the loading view: a reload (an entry saved here or elsewhere)
  // leaves the timeline where the reader is until the answer replaces it.
  if (load_.showsLoading()) {
    loading = true;
    emit changed();
  }
  QList<DiaryItem> loaded;
  int held = 0;
  bool ok = true;
  try {
    const QJsonObject reply = co_await api->getDiaryList(moruId, 1, kPageSize);
    loaded = itemsOf(diaryEntriesOf(reply));
    held = diaryTotalOf(reply, int(loaded.size()));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  if (!ok) {
    // A failed reload keeps the timeline shown and the reader's place; only a page with nothing
    // to show yet shows the failure view.
    failed = load_.showsFailure();
    loading = false;
    toast(u("加载失败"));
    emit changed();
    co_return;
  }
  const QDate day = today();
  items = loaded;
  total = held;
  groups = groupItems(items, day);
  todayCount = todayCountOf(items, day);
  load_.answered();
  failed = false;
  loading = false;
  emit changed();
}

Task<> DiaryPageState::loadMoods() {
  QPointer<DiaryPageState> self(this);
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (!api) co_return;
  QList<MoodOption> read;
  try {
    read = moodsOf(co_await api->getMoodOptions());
  } catch (const std::exception&) {
    co_return;  // the chips stay as they are
  }
  if (!self || read.isEmpty()) co_return;
  moods = read;
  emit changed();
}

Task<> DiaryPageState::submit() {
  QPointer<DiaryPageState> self(this);
  if (submitting) co_return;
  design::SentText sentBody(noteCtrl);
  const QString body = sentBody.trimmed();
  if (body.isEmpty()) {
    toast(u("先写点什么吧"));
    co_return;
  }
  const QString moruId = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  // The service could only refuse an entry without a user; nothing typed is cleared.
  if (moruId.isEmpty() || !api) {
    toast(u(records::kSignedOut));
    co_return;
  }
  design::SentText sentTags(tagCtrl);
  const QString sentMood = mood;
  submitting = true;
  emit changed();
  bool ok = true;
  try {
    co_await api->submitDiaryV2(moruId, body, sentMood, sentTags.trimmed(), QString(), false, QString());
  } catch (const std::exception&) {
    ok = false;
  }
  if (!self) co_return;
  if (!ok) {
    toast(u("保存失败"));
    submitting = false;
    emit changed();
    co_return;
  }
  if (hooks_.wrote) hooks_.wrote();
  // What was typed or picked while the entry was on its way stays for the next one.
  sentBody.removeFromField();
  sentTags.removeFromField();
  if (mood == sentMood) mood.clear();
  emit changed();
  co_await delay(clock_, std::chrono::milliseconds(kToastDelayMs));
  if (!self) co_return;
  toast(u("已记下"));
  co_await loadList();
  if (!self) co_return;
  submitting = false;
  emit changed();
}

void DiaryPageState::tapMood(const QString& key) {
  mood = mood == key ? QString() : key;
  emit changed();
}

void DiaryPageState::retry() {
  failed = false;
  loadList();
}

void DiaryPageState::onFocusChange(bool hasFocus) {
  if (hasFocus == focused) return;
  focused = hasFocus;
  emit changed();
}

}  // namespace halvo::diary
