#include "desktop/widgets/letters_home/jianxia_home_state.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include "core/async/delay.h"
#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "core/utf8.h"
#include "design/paper_field.h"

namespace halvo::desktop {

namespace {

// What is kept of the list shown: the fields the page draws, nothing of the reply besides.
QJsonObject lastShownJson(const QList<JianxiaHomeBag>& bags, const QString& pendingId, const QString& pendingQuestion) {
  QJsonArray list;
  for (const JianxiaHomeBag& b : bags) {
    list.append(QJsonObject{{QStringLiteral("id"), b.id},
                            {QStringLiteral("title"), b.title},
                            {QStringLiteral("message"), b.message},
                            {QStringLiteral("question"), b.question},
                            {QStringLiteral("created_at"), b.createdAt},
                            {QStringLiteral("status"), b.status},
                            {QStringLiteral("dimension"), b.dimension}});
  }
  return QJsonObject{{QStringLiteral("bags"), list},
                     {QStringLiteral("pending_id"), pendingId},
                     {QStringLiteral("pending_question"), pendingQuestion}};
}

QString errorText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  QString text = QString::fromUtf8(e.what());
  if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
  return text;
}

}  // namespace

const QStringList& JianxiaHomeState::genStepLabels() {
  static const QStringList labels{u("读你写的事"), u("挑一件今天能做的"), u("封好，递给你")};
  return labels;
}

JianxiaHomeState::JianxiaHomeState(Hooks hooks, Clock* clock, QObject* parent)
    : QObject(parent),
      question(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()) {}

JianxiaHomeState::~JianxiaHomeState() = default;

void JianxiaHomeState::setClock(Clock* clock) {
  if (clock) clock_ = clock;
}

void JianxiaHomeState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString JianxiaHomeState::waitingLine() const {
  const qint64 waited = genStartedAt ? genStartedAt->secsTo(clock_->now()) : 0;
  if (waited < kLongWaitSeconds) return asking ? u("它正在读你写下的这件事") : u("它在看你今天的痕迹");
  return u("还在写（已等 ") + QString::number(waited) + u(" 秒）—— 通常很快，别关掉这张卡");
}

WardrobeItem JianxiaHomeState::resultItem() const {
  return WardrobeItem{resultId, resultTitle, resultMessage, u("刚刚"), resultDimension, false};
}

void JianxiaHomeState::clearResult() {
  note.clear();
  late.reset();
  resultTitle.clear();
  resultMessage.clear();
  resultDimension.clear();
  resultId.clear();
  resultAuspiciousTime.clear();
}

void JianxiaHomeState::setMode(int index) {
  if (index != 0 && index != 1) return;
  mode = index;
  emit changed();
}

void JianxiaHomeState::foldResult() {
  // The question it answers left the field when the service took it; what is there now was
  // typed since, for the next question.
  resultMessage.clear();
  emit changed();
}

void JianxiaHomeState::startGenSteps() {
  genTimer_.reset();
  genStep = 0;
  genStartedAt = clock_->now();
  genTimer_ = clock_->startPeriodic(kGenStepEvery, [this] {
    if (genStep < 2) ++genStep;
    emit changed();  // also refreshes the waited seconds
  });
}

void JianxiaHomeState::stopGenSteps() {
  genTimer_.reset();
  genStep = 0;
  genStartedAt.reset();
}

void JianxiaHomeState::failed(const std::exception& e, bool& flag) {
  flag = false;
  stopGenSteps();
  note = errorText(e);
  emit changed();
}

// ---- Letters

bool JianxiaHomeState::restoreLastShown() {
  StorageService* storage = hooks_.storage ? hooks_.storage() : nullptr;
  const QString moru = hooks_.moruId ? hooks_.moruId() : QString();
  if (!storage) return false;
  const std::optional<QJsonObject> kept = readShownTo(*storage, QString::fromLatin1(kLastShownKey), moru);
  if (!kept) return false;
  QList<JianxiaHomeBag> shown;
  for (const QJsonValue& v : kept->value(QStringLiteral("bags")).toArray()) {
    const QJsonObject o = v.toObject();
    JianxiaHomeBag b;
    b.id = o.value(QStringLiteral("id")).toString();
    b.title = o.value(QStringLiteral("title")).toString();
    b.message = o.value(QStringLiteral("message")).toString();
    b.question = o.value(QStringLiteral("question")).toString();
    b.createdAt = o.value(QStringLiteral("created_at")).toString();
    b.status = o.value(QStringLiteral("status")).toString();
    b.dimension = o.value(QStringLiteral("dimension")).toString();
    shown.append(b);
  }
  bags = shown.mid(0, kMaxBags);
  pendingId = kept->value(QStringLiteral("pending_id")).toString();
  pendingQuestion = kept->value(QStringLiteral("pending_question")).toString();
  emit changed();
  return true;
}

void JianxiaHomeState::keepLastShown(const QString& moru) {
  StorageService* storage = hooks_.storage ? hooks_.storage() : nullptr;
  if (!storage) return;
  keepShownTo(*storage, QString::fromLatin1(kLastShownKey), moru, lastShownJson(bags, pendingId, pendingQuestion));
}

Task<> JianxiaHomeState::load() {
  QPointer<JianxiaHomeState> self(this);
  const QString moru = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moru.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  const int generation = ++loadGeneration_;
  loading = true;
  emit changed();
  // Both requests leave at once; the page waits for both.
  Task<QJsonObject> listCall = api->getTipcaseList(moru);
  Task<QJsonObject> checkCall = api->checkTipcase(moru);
  std::optional<QJsonObject> list;
  std::optional<QJsonObject> check;
  try {
    list = co_await std::move(listCall);
  } catch (const std::exception&) {
  }
  try {
    check = co_await std::move(checkCall);
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  // Only the newest load's replies are applied; an older one finishing late changes nothing.
  if (generation != loadGeneration_) co_return;
  // A failed call keeps what is shown: the client has already said why, and an empty list would
  // read as "no letters".
  if (list) bags = collectHomeBags(*list).mid(0, kMaxBags);
  if (check) {
    const HomePending p = homePendingOf(*check);
    pendingId = p.id;
    pendingQuestion = p.question;
  }
  loading = false;
  // What the next start shows at once, once both calls answered.
  if (list && check) keepLastShown(moru);
  emit changed();
}

Task<> JianxiaHomeState::openDetail(QString id) {
  if (id.isEmpty()) {
    toast(u("这封笺匣还没有生成好"));
    co_return;
  }
  QPointer<JianxiaHomeState> self(this);
  if (hooks_.openLetter) co_await hooks_.openLetter(id);
  if (!self) co_return;
  load();
}

Task<> JianxiaHomeState::openQuestions(QString requestId) {
  if (!hooks_.answerQuestions) {
    co_await openDetail(requestId);
    co_return;
  }
  QPointer<JianxiaHomeState> self(this);
  co_await hooks_.answerQuestions(requestId);
  if (!self) co_return;
  if (hooks_.lettersChanged) hooks_.lettersChanged();
  load();
}

Task<> JianxiaHomeState::openReply(bool questions, QString id) {
  if (hooks_.userIsHere && !hooks_.userIsHere()) {
    // The user went elsewhere meanwhile (another module, a dialog, the quick switcher): the
    // reply shows itself and waits; what they are doing keeps the page and the keyboard.
    late = LateReply{questions, id};
    note = questions ? u("它想先问你几个问题，点这里回答。") : u("笺匣写好了，点这里拆开。");
    emit changed();
    toast(questions ? u("它想先问你几个问题，回到首页就能回答") : u("笺匣写好了，回到首页就能拆开"));
    load();
    co_return;
  }
  if (questions) {
    toast(u("它想先问你几个问题"));
    co_await openQuestions(id);
  } else {
    if (hooks_.success) hooks_.success(u("笺匣写好了"));
    co_await openDetail(id);
  }
}

Task<> JianxiaHomeState::openLate() {
  if (!late) co_return;
  const LateReply reply = *late;
  late.reset();
  note.clear();
  emit changed();
  if (reply.questions) {
    co_await openQuestions(reply.id);
  } else {
    co_await openDetail(reply.id);
  }
}

// ---- Asking and triggering

Task<> JianxiaHomeState::ask() {
  if (requestRunning()) co_return;
  design::SentText sent(question);
  const QString q = sent.trimmed();
  if (q.size() < kMinQuestionLength) {
    toast(u("先写下你想问的事情"));
    co_return;
  }
  const QString moru = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moru.isEmpty() || !api) {
    toast(u("请先登录"));
    co_return;
  }
  QPointer<JianxiaHomeState> self(this);
  asking = true;
  clearResult();
  startGenSteps();
  emit changed();
  try {
    const QJsonObject reply = co_await api->askTipcase(moru, q);
    if (!self) co_return;
    // The service has the question: it is no longer a draft to keep or to send again.
    sent.removeFromField();
    if (hooks_.lettersChanged) hooks_.lettersChanged();
    const AskReply r = askReplyOf(reply);
    if (r.answer.isEmpty()) {
      const StatusVerdict waited = co_await waitGenerated(api, moru, q);
      if (!self) co_return;
      if (waited.kind == StatusVerdict::Found) {
        if (hooks_.lettersChanged) hooks_.lettersChanged();
        asking = false;
        stopGenSteps();
        emit changed();
        co_await openReply(false, waited.id);
        co_return;
      }
      // The service asks its clarifying questions first: nothing is written until they are
      // answered, so the user is taken to them (or shown them, when elsewhere by now) instead of
      // waiting on.
      if (waited.kind == StatusVerdict::Asking) {
        asking = false;
        stopGenSteps();
        emit changed();
        co_await openReply(true, waited.id);
        co_return;
      }
    }
    asking = false;
    stopGenSteps();
    if (r.answer.isEmpty()) {
      note = u("这封还在写。写好会亮红点，也可以到「全部笺匣」里翻。");
    } else {
      resultTitle = r.title.value_or(u("江湖笺匣"));
      resultMessage = r.answer;
      resultDimension = r.dimension;
      resultId = r.requestId;
      resultAuspiciousTime = r.auspiciousTime;
    }
    emit changed();
    load();
  } catch (const std::exception& e) {
    if (self) failed(e, asking);
  }
}

Task<StatusVerdict> JianxiaHomeState::waitGenerated(Api* api, QString moruId, QString question) {
  QPointer<JianxiaHomeState> self(this);
  for (int n = 0; n < kStatusPolls; ++n) {
    co_await delay(clock_, kStatusPollEvery);
    if (!self || !asking) co_return StatusVerdict{StatusVerdict::GiveUp, {}};
    try {
      ApiPostOptions options;
      options.showLoading = false;
      const QJsonObject body{{QStringLiteral("moru_id"), moruId}};
      const QJsonObject reply =
          co_await api->client()->post(QStringLiteral("/life_system/tipcase/ask_status"), body, options);
      if (!self) co_return StatusVerdict{StatusVerdict::GiveUp, {}};
      const StatusVerdict verdict = statusVerdictOf(reply, question, n);
      if (verdict.kind != StatusVerdict::KeepPolling) co_return verdict;
    } catch (const std::exception&) {
      // One failed poll ends only itself; the client has shown its message.
      if (!self) co_return StatusVerdict{StatusVerdict::GiveUp, {}};
    }
  }
  co_return StatusVerdict{StatusVerdict::GiveUp, {}};
}

Task<> JianxiaHomeState::trigger() {
  if (requestRunning()) co_return;
  const QString moru = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (moru.isEmpty() || !api) {
    toast(u("请先登录"));
    co_return;
  }
  QPointer<JianxiaHomeState> self(this);
  triggering = true;
  clearResult();
  startGenSteps();
  emit changed();
  try {
    const QJsonObject reply = co_await api->triggerTipcase(moru);
    if (!self) co_return;
    const TriggerReply t = triggerReplyOf(reply);
    if ((t.record || !t.requestId.isEmpty()) && hooks_.lettersChanged) hooks_.lettersChanged();
    triggering = false;
    stopGenSteps();
    if (t.record) {
      resultTitle = t.record->title;
      resultMessage = t.record->message;
      resultDimension = t.record->dimension;
      resultId = t.record->id;
      resultAuspiciousTime = t.record->auspiciousTime;
      emit changed();
      if (hooks_.success) hooks_.success(u("笺匣已经放在这儿了"));
      load();
      co_return;
    }
    if (t.mode == QLatin1String("ask_first") && !t.requestId.isEmpty()) {
      emit changed();
      co_await openReply(true, t.requestId);
      co_return;
    }
    note = t.signal.isEmpty() ? u("时机还没到，先去忙") : t.signal + u("\n再等等，时机到了它主动来。");
    emit changed();
  } catch (const std::exception& e) {
    if (self) failed(e, triggering);
  }
}

// ---- Saving the day's trace

Task<> JianxiaHomeState::digest() {
  if (digesting) co_return;
  QPointer<JianxiaHomeState> self(this);
  const QString draft = hooks_.draftText ? hooks_.draftText() : QString();
  if (draft.trimmed().isEmpty()) {
    toast(u("还没记录到内容，先去干点活吧"));
    co_return;
  }
  if (!hooks_.editDigest || !hooks_.submitDiary) co_return;
  const std::optional<QString> edited = co_await hooks_.editDigest(draft);
  if (!self || !edited) co_return;
  const QString content = edited->trimmed();
  if (content.size() < kDigestMinLength) co_return;
  digesting = true;
  emit changed();
  const QString answer =
      co_await hooks_.submitDiary(content, u("无感记录"), digestTitle(clock_->now().date()));
  if (!self) co_return;
  digesting = false;
  emit changed();
  if (answer.isEmpty()) {
    toast(u("没存上，检查下网络再试"));
    co_return;
  }
  const auto success = hooks_.success;
  if (hooks_.afterDigestSaved) {
    try {
      co_await hooks_.afterDigestSaved();
    } catch (const std::exception&) {
      // A failed metric upload does not undo the saved entry.
    }
  }
  if (success) success(u("已存成一篇手记"));
}

}  // namespace halvo::desktop
