#include "features/tipcase/tipcase_page_state.h"

#include <QDateTime>

#include "core/async/off_loop.h"
#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "models/json_read.h"

namespace halvo::tipcase {

namespace {

bool beingWritten(const QString& status) { return status == status::generating || status == status::ready; }

}  // namespace

TipcasePageState::TipcasePageState(Hooks hooks, Clock* clock, QObject* parent)
    : QObject(parent),
      shownGroups(std::make_shared<const LetterGroups>()),
      allGroups(shownGroups),
      questionField(new design::TextController(QString(), this)),
      answerField(new design::TextController(QString(), this)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()) {}

TipcasePageState::~TipcasePageState() = default;

void TipcasePageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}

QString TipcasePageState::errorText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  QString text = QString::fromUtf8(e.what());
  if (text.startsWith(QLatin1String("Exception: "))) text = text.mid(11);
  return text;
}

int TipcasePageState::pollsMade(const QString& requestId) const {
  const auto it = polls_.find(requestId);
  return it == polls_.end() ? 0 : it->second;
}

// ---- Lists

Task<QJsonObject> TipcasePageState::listReply(QString moruId, QString status) {
  QPointer<TipcasePageState> self(this);
  Api* api = hooks_.api();
  try {
    co_return co_await api->getTipcaseList(moruId, status);
  } catch (const std::exception&) {
  }
  if (self && !status.contains(QLatin1String("completed"))) loadError = true;
  co_return QJsonObject();
}

void TipcasePageState::mergeServerGroups(const Fetch& activeFetch, const Fetch& completedFetch) {
  MergedGroups merged = tipcase::mergeServerGroups(activeFetch, completedFetch);
  serverGroupOrder = merged.order;
  recordToGroup = merged.recordToGroup;
}

LetterGroups TipcasePageState::groupItems(const QList<TipcasePageBag>& letters) const {
  return tipcase::groupItems(letters, recordToGroup, serverGroupOrder);
}

Task<> TipcasePageState::load(bool silent, bool withPendingCheck) {
  QPointer<TipcasePageState> self(this);
  const QString moru = hooks_.moruId();
  if (moru.isEmpty()) {
    loading = false;
    emit changed();
    co_return;
  }
  const quint64 generation = ++loadGeneration_;
  if (!silent) {
    loading = true;
    loadError = false;
    emit changed();
  }
  try {
    Task<QJsonObject> activeCall = listReply(moru, QString::fromUtf8("active"));
    Task<QJsonObject> completedCall = listReply(moru, QString::fromUtf8("completed"));
    QJsonObject a = co_await std::move(activeCall);
    QJsonObject c = co_await std::move(completedCall);
    if (!self) {
      releaseOffLoop(std::move(a), std::move(c));
      co_return;
    }
    std::optional<Listing> listing;
    if (generation == loadGeneration_) {
      // The letters are read from the replies and grouped on a worker thread, and the replies
      // freed there: the window's thread takes the result in one step, whatever the lists' length.
      auto making =
          offLoop([activeReply = std::move(a), completedReply = std::move(c), before = allGroups]() mutable {
            const QJsonObject first = std::move(activeReply);
            const QJsonObject then = std::move(completedReply);
            const std::shared_ptr<const LetterGroups> shown = std::move(before);
            return listingOf(first, then, shown.get());
          });
      listing = co_await making;
      if (!self) {
        releaseOffLoop(std::move(*listing));
        co_return;
      }
    }
    if (generation != loadGeneration_) {
      // A newer load shows its lists; the check of the letter in writing still belongs here.
      if (listing)
        releaseOffLoop(std::move(*listing));
      else
        releaseOffLoop(std::move(a), std::move(c));
      if (withPendingCheck) co_await refreshPending();
      co_return;
    }
    showListing(std::move(*listing));
    if (withPendingCheck) co_await refreshPending();
  } catch (const std::exception&) {
    if (!self || generation != loadGeneration_) co_return;
    loading = false;
    if (!silent) loadError = true;
    emit changed();
  }
}

void TipcasePageState::showListing(Listing listing) {
  QList<TipcasePageBag> lastActive = std::exchange(active, std::move(listing.active));
  QList<TipcasePageBag> lastCompleted = std::exchange(completed, std::move(listing.completed));
  serverGroupOrder = std::move(listing.merged.order);
  QHash<QString, QString> lastMap = std::exchange(recordToGroup, std::move(listing.merged.recordToGroup));
  std::shared_ptr<const LetterGroups> lastAll = std::exchange(allGroups, std::move(listing.all));
  std::shared_ptr<const LetterGroups> lastShown = shownGroups;
  applyFilter();
  loading = false;
  emit changed();
  // The page has taken the new groups and let go of the old ones: what is left of the old lists
  // is freed away from the window's thread.
  releaseOffLoop(std::move(lastActive), std::move(lastCompleted), std::move(lastMap), std::move(lastAll),
                 std::move(lastShown));
}

void TipcasePageState::rebuildGroups() {
  allGroups = std::make_shared<const LetterGroups>(
      tipcase::groupItems(active, completed, recordToGroup, serverGroupOrder, allGroups.get()));
  applyFilter();
}

void TipcasePageState::applyFilter() {
  // The view of all letters is the groups made for the seal index; the others take their part
  // of each of its groups (no letter is looked at again).
  if (view == 1 || view == 2)
    filterGroups(
        std::make_shared<const LetterGroups>(groupsOfOneList(*allGroups, view == 1, serverGroupOrder)));
  else
    filterGroups(allGroups);
}

void TipcasePageState::filterGroups(std::shared_ptr<const LetterGroups> groups) {
  if (!letterFilter.isEmpty()) {
    LetterGroups kept{groups->first, groups->then, {}, groups->recordToGroup, {}};
    for (const Group& g : groups->groups)
      if (g.sealLetter == letterFilter) kept.groups << g;
    if (kept.groups.isEmpty())
      letterFilter.clear();
    else
      groups = std::make_shared<const LetterGroups>(std::move(kept));
  }
  shownGroups = std::move(groups);
}

void TipcasePageState::setView(int index) {
  if (index == view) return;
  view = index;
  applyFilter();
  emit changed();
}

void TipcasePageState::setLetter(const QString& letter) {
  letterFilter = letterFilter == letter ? QString() : letter;
  applyFilter();
  emit changed();
}

void TipcasePageState::clearFilters() {
  letterFilter.clear();
  view = 0;
  applyFilter();
  emit changed();
}

QStringList TipcasePageState::indexLetters() const {
  QStringList out;
  for (const Group& g : allGroups->groups)
    if (!out.contains(g.sealLetter)) out << g.sealLetter;
  return out;
}

QString TipcasePageState::groupNameOfLetter(const QString& letter) const {
  for (const Group& g : allGroups->groups)
    if (g.sealLetter == letter) return g.name;
  return QString();
}

int TipcasePageState::shownCount() const { return int(shownGroups->letterCount()); }

QString TipcasePageState::listHeadline() const {
  const QString count = QString::number(shownCount());
  if (!letterFilter.isEmpty()) return groupNameOfLetter(letterFilter) + u(" · ") + count + u(" 封");
  if (view == 1) return u("进行中 ") + count + u(" 封");
  if (view == 2) return u("已收好 ") + count + u(" 封");
  return u("在手 ") + count + u(" 封");
}

// ---- The request in flight

Task<> TipcasePageState::refreshPending(int firstAttempt) {
  QPointer<TipcasePageState> self(this);
  const QString moru = hooks_.moruId();
  if (moru.isEmpty()) co_return;
  QJsonObject reply;
  try {
    reply = co_await hooks_.api()->getTipcaseAskStatus(moru);
  } catch (const std::exception&) {
    co_return;
  }
  if (!self) co_return;
  if (!payloadOf(reply).value(QStringLiteral("pending")).isObject()) {
    pending.reset();
    stopElapsedTicker();
    stopPoll();
    emit changed();
    co_return;
  }
  const std::optional<Pending> reported = pendingOf(reply);
  if (!reported) {
    pending.reset();
    emit changed();
    co_return;
  }
  QString state = reported->status;
  // A request this page already counts as being written does not fall back to asking.
  if (pending && pending->requestId == reported->requestId && beingWritten(pending->status) &&
      state == status::asking)
    state = status::generating;
  pending = Pending{reported->requestId, state, reported->question};
  if (beingWritten(state)) {
    startElapsedTicker();
    if (state == status::ready) kickCheckOnce(reported->requestId);
    pollGenerate(reported->requestId, firstAttempt);
  } else {
    stopElapsedTicker();
  }
  emit changed();
  if (state == status::generated) {
    stopElapsedTicker();
    stopPoll();
    co_await load(true, false);
  }
}

void TipcasePageState::pollGenerate(const QString& requestId, int attempt) {
  pollTimer_.reset();
  if (attempt > kLastAttempt) return;
  const auto wait = attempt < kFastAttempts ? kFastPoll : kSlowPoll;
  QPointer<TipcasePageState> self(this);
  pollTimer_ = startOneShot(*clock_, wait, [self, requestId, attempt] {
    if (!self) return;
    const auto fired = std::move(self->pollTimer_);  // no poll is scheduled while this one runs
    self->poll(requestId, attempt);
  });
}

Task<> TipcasePageState::poll(QString requestId, int attempt) {
  QPointer<TipcasePageState> self(this);
  ++polls_[requestId];
  QString state;
  bool failed = false;
  try {
    const QJsonObject reply = co_await hooks_.api()->getTipcaseDetail(hooks_.moruId(), requestId);
    state = detailStatusOf(reply);
  } catch (const std::exception&) {
    failed = true;
  }
  if (!self) co_return;
  if (!failed && state == status::generated) {
    design::lightHaptic();
    if (hooks_.success) hooks_.success(u("笺匣写好了"));
    if (hooks_.lettersChanged) hooks_.lettersChanged();
    stopElapsedTicker();
    const std::optional<Pending> kept = pending;
    co_await load(true, true);
    if (!self) co_return;
    pending = Pending{requestId, status::generated, kept ? kept->question : QString()};
    emit changed();
    if (hooks_.scrollToTop) hooks_.scrollToTop(260, 300);
    co_return;
  }
  if (!failed && state == status::asking) {
    currentRequestId = requestId;
    askOpen = true;
    askMode.clear();
    emit changed();
    // A detail that keeps answering "asking" while the request is being written would restart
    // the run for ever: the run the pending check starts here goes on counting this one's polls.
    co_await refreshPending(attempt + 1);
    co_return;
  }
  pollGenerate(requestId, attempt + 1);
}

Task<> TipcasePageState::kickCheckOnce(QString requestId) {
  if (requestId == lastKickedId) co_return;
  lastKickedId = requestId;
  try {
    co_await hooks_.api()->checkTipcase(hooks_.moruId(), requestId);
  } catch (const std::exception&) {
  }
}

void TipcasePageState::startElapsedTicker() {
  if (ticker_) return;
  ticker_ = clock_->startPeriodic(std::chrono::seconds(1), [this] {
    ++elapsed;
    emit changed();
  });
}

void TipcasePageState::stopElapsedTicker() { ticker_.reset(); }

void TipcasePageState::stopPoll() { pollTimer_.reset(); }

// ---- Asking and answering

Task<> TipcasePageState::ask() {
  QPointer<TipcasePageState> self(this);
  design::SentText sent(questionField);
  const QString question = sent.trimmed();
  if (question.size() < kMinQuestionLength) {
    toast(QString::fromUtf8("问题至少写 5 个字"));
    co_return;
  }
  const QString moru = hooks_.moruId();
  if (moru.isEmpty()) {
    toast(QString::fromUtf8("请先登录"));
    co_return;
  }
  busy = true;
  emit changed();
  try {
    const QJsonObject reply = co_await hooks_.api()->askTipcase(moru, question);
    if (!self) co_return;
    const QJsonObject data = payloadOf(reply);
    const QString requestId = json::text(data.value(QStringLiteral("request_id")));
    if (requestId.isEmpty()) {
      toast(QString::fromUtf8("没递出去，再试一次"));
      busy = false;
      emit changed();
      co_return;
    }
    currentRequestId = requestId;
    if (hooks_.lettersChanged) hooks_.lettersChanged();
    sent.removeFromField();
    const QList<AskQ> questions = parseQuestions(data.value(QStringLiteral("questions")));
    if (!questions.isEmpty()) {
      design::lightHaptic();
      askQs = questions;
      answers = QJsonArray();
      lastAnswerInField = false;
      qIndex = 0;
      answerField->setText(QString());
      askMode = QString::fromUtf8("questions");
      askOpen = true;
      emit changed();
    } else {
      co_await startGenerating(requestId);
      if (!self) co_return;
    }
    co_await refreshPending();
  } catch (const std::exception& e) {
    if (self) toast(errorText(e));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

Task<> TipcasePageState::answerNext(bool skip) {
  const QString answer = answerField->text().trimmed();
  if (lastAnswerInField && !answers.isEmpty()) answers.removeLast();
  lastAnswerInField = false;
  const bool answered = !skip && !answer.isEmpty() && qIndex >= 0 && qIndex < askQs.size();
  if (answered) {
    QJsonObject entry;
    entry.insert(QStringLiteral("question"), askQs.at(qIndex).question);
    entry.insert(QStringLiteral("answer"), answer);
    answers.append(entry);
  }
  answerField->setText(QString());
  design::lightHaptic();
  if (qIndex < askQs.size() - 1) {
    ++qIndex;
    emit changed();
    co_return;
  }
  lastQuestionAnswered_ = answered;
  co_await submitAnswers();
}

Task<> TipcasePageState::submitAnswers() {
  QPointer<TipcasePageState> self(this);
  if (currentRequestId.isEmpty()) {
    askMode.clear();
    emit changed();
    co_return;
  }
  busy = true;
  askMode = QString::fromUtf8("submitting");
  tapGuardUntil = clock_->nowMs() + kTapGuardMs;
  emit changed();
  try {
    const QString requestId = currentRequestId;
    const QJsonArray sent = answers;
    co_await hooks_.api()->answerTipcase(hooks_.moruId(), requestId, sent);
    if (!self) co_return;
    if (hooks_.lettersChanged) hooks_.lettersChanged();
    askQs.clear();
    answers = QJsonArray();
    lastAnswerInField = false;
    qIndex = 0;
    co_await startGenerating(requestId);
  } catch (const std::exception& e) {
    if (!self) co_return;
    askMode = QString::fromUtf8("questions");
    // The last question shows again with the answer the user gave it, not an empty field that
    // looks as if the answer were lost (and would be typed, and sent, twice).
    if (lastQuestionAnswered_ && !answers.isEmpty() && answerField->text().trimmed().isEmpty()) {
      answerField->setText(answers.last().toObject().value(QStringLiteral("answer")).toString());
      lastAnswerInField = true;
    }
    toast(errorText(e));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

Task<> TipcasePageState::startGenerating(QString requestId) {
  QPointer<TipcasePageState> self(this);
  askMode.clear();
  askOpen = false;
  pending = Pending{requestId, status::generating, QString()};
  elapsed = 0;
  emit changed();
  startElapsedTicker();
  if (hooks_.scrollToTop) hooks_.scrollToTop(120, 260);
  try {
    co_await hooks_.api()->checkTipcase(hooks_.moruId(), requestId);
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  co_await refreshPending();
  if (!self) co_return;
  if (pending && pending->status != status::generated) pollGenerate(requestId, 0);
}

Task<> TipcasePageState::continueQuestions(QString requestId) {
  QPointer<TipcasePageState> self(this);
  busy = true;
  emit changed();
  try {
    const QJsonObject reply = co_await hooks_.api()->checkTipcase(hooks_.moruId(), requestId);
    if (!self) co_return;
    const QList<AskQ> questions = parseQuestions(payloadOf(reply).value(QStringLiteral("questions")));
    currentRequestId = requestId;
    askQs = questions;
    answers = QJsonArray();
    lastAnswerInField = false;
    qIndex = 0;
    answerField->setText(QString());
    askMode = questions.isEmpty() ? QString() : QString::fromUtf8("questions");
    askOpen = true;
  } catch (const std::exception&) {
    if (self) toast(QString::fromUtf8("没取到问题，稍后再试"));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

void TipcasePageState::openPending() {
  if (!pending) return;
  if (clock_->nowMs() < tapGuardUntil) return;
  const Pending p = *pending;
  if (p.status == status::asking) {
    design::lightHaptic();
    continueQuestions(p.requestId);
  } else if (p.status == status::generated) {
    design::lightHaptic();
    openById(p.requestId);
  }
}

Task<> TipcasePageState::openById(QString id) {
  QPointer<TipcasePageState> self(this);
  QString recordId;
  QString title;
  QList<TipcasePageBag> all = active;
  all << completed;
  for (const TipcasePageBag& bag : all) {
    // A list position is no id: only ids the service gave can match.
    if (bag.requestId == id || (bag.hasOwnId && bag.recordId == id)) {
      recordId = bag.hasOwnId ? bag.recordId : QString();
      title = bag.title;
      break;
    }
  }
  if (!hooks_.openLetter) co_return;
  co_await hooks_.openLetter(id, recordId, title);
  if (!self) co_return;
  co_await load(true, true);
}

Task<> TipcasePageState::open(TipcasePageBag letter) {
  const QString id = letter.openId();
  if (id.isEmpty()) {
    toast(QString::fromUtf8("这条笺匣还没有可查看的内容"));
    co_return;
  }
  design::lightHaptic();
  co_await openById(id);
}

Task<> TipcasePageState::start(QString openId, QString askText, QString answerId) {
  QPointer<TipcasePageState> self(this);
  Task<> first = load(false, true);
  const QString question = askText.trimmed();
  if (!question.isEmpty()) {
    questionField->setText(question);
    askOpen = true;
    emit changed();
    co_await ask();
    if (!self) co_return;
  }
  co_await std::move(first);
  if (!self) co_return;
  if (!openId.isEmpty()) co_await openById(openId);
  if (!self) co_return;
  if (!answerId.isEmpty()) co_await continueQuestions(answerId);
}

// ---- Pending card

QString TipcasePageState::pendingTitle() const {
  const QString s = pending ? pending->status : QString();
  if (s == status::asking) return u("还想问你两句");
  if (s == status::generated) return u("写好了，拆开看看");
  return u("正在落笔");
}

QString TipcasePageState::pendingSub() const {
  const QString q = pending ? pending->question : QString();
  return q.isEmpty() ? u("你问的那件事，它正放在心上") : q;
}

QString TipcasePageState::pendingLine() const {
  const QString s = pending ? pending->status : QString();
  if (s == status::asking) return u("答完这几句，它才写得准");
  if (s == status::generated) return u("可以拆了");
  if (elapsed < 4) return u("纸已铺开，正在写…");
  if (elapsed < 10) return u("正在把你的话理成三层…");
  if (elapsed < 18) return u("快落笔了，再等两秒…");
  return u("写得久了点，还在继续…");
}

bool TipcasePageState::pendingSpinning() const {
  const QString s = pending ? pending->status : QString();
  return s != status::asking && s != status::generated;
}

}  // namespace halvo::tipcase
