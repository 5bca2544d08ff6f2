#include "features/tipcase/tipcase_detail_state.h"

#include <QRegularExpression>

#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "core/utf8.h"
#include "design/route_host.h"
#include "design/wax.h"
#include "features/tipcase/tipcase_records.h"
#include "models/json_read.h"

namespace halvo::tipcase {

namespace {

const QString kGroup = QString::fromUtf8("禾沃笺匣");

bool isTrue(const QJsonValue& v) { return v == QJsonValue(true); }

}  // namespace

QList<SolveStep> parseSolveSteps(const QString& text) {
  static const QRegularExpression start(QStringLiteral("^\\d+\\.\\s*\\*{0,2}(.+?)\\*{0,2}[：:]([\\s\\S]*)"));
  static const QRegularExpression why(QStringLiteral("（为什么对你有效[：:]\\s*(.+?)）\\s*$"));
  const QString clause = u("（为什么对你有效");
  QList<SolveStep> steps;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    const QRegularExpressionMatch m = start.match(line);
    if (m.hasMatch()) {
      QString detail = m.captured(2).trimmed();
      if (why.match(detail).hasMatch()) detail = detail.left(detail.lastIndexOf(clause)).trimmed();
      steps << SolveStep{m.captured(1).trimmed(), detail};
    } else if (!steps.isEmpty()) {
      QString& d = steps.last().detail;
      d = d.isEmpty() ? line : d + QLatin1Char('\n') + line;
    }
  }
  if (steps.size() > 8) steps = steps.mid(0, 8);
  return steps;
}

const QList<Layer>& layers() {
  static const QList<Layer> all{
      {"problem", "interpret", "1", "问题本质", "解读问题"},
      {"deconstruct", "deconstruct", "2", "拆开来看", "解构问题"},
      {"solve", "solve", "3", "接下来怎么做", "解决问题"},
  };
  return all;
}

TipcaseDetailPageState::TipcaseDetailPageState(QString requestId, QString recordId, QString title,
                                               Hooks hooks, Clock* clock, QObject* parent)
    : QObject(parent),
      requestId(std::move(requestId)),
      recordId(std::move(recordId)),
      title(std::move(title)),
      hooks_(std::move(hooks)),
      clock_(clock ? clock : Clock::system()) {}

TipcaseDetailPageState::~TipcaseDetailPageState() = default;

void TipcaseDetailPageState::toast(const QString& text) const {
  if (hooks_.toast) hooks_.toast(text);
}
void TipcaseDetailPageState::success(const QString& text) const {
  if (hooks_.success) hooks_.success(text);
}

bool TipcaseDetailPageState::isReady(const QJsonObject& data) {
  if (isReadyStatus(json::text(data.value(QStringLiteral("status"))))) return true;
  for (const char* key : {"problem", "solve", "summary"})
    if (!json::text(data.value(QLatin1String(key))).isEmpty()) return true;
  return false;
}

QJsonObject TipcaseDetailPageState::letterOf(const QJsonObject& data, const QString& openerTitle) {
  QJsonObject out;
  const QJsonValue t = data.value(QStringLiteral("title"));
  if (t.isUndefined() || t.isNull())
    out.insert(QStringLiteral("title"), openerTitle.isEmpty() ? u("笺匣") : openerTitle);
  else
    out.insert(QStringLiteral("title"), t);
  for (const char* key : {"problem", "deconstruct", "solve"}) {
    const QJsonValue v = data.value(QLatin1String(key));
    out.insert(QLatin1String(key), v.isUndefined() ? QJsonValue(QString()) : v);
  }
  out.insert(QStringLiteral("isLiked"), isTrue(data.value(QStringLiteral("is_liked"))));
  const QJsonValue fu = data.value(QStringLiteral("followup"));
  out.insert(QStringLiteral("followup"), fu.isUndefined() || fu.isNull() ? QJsonValue(QJsonObject()) : fu);
  const QJsonValue fus = data.value(QStringLiteral("followups"));
  out.insert(QStringLiteral("followups"), fus.isUndefined() || fus.isNull() ? QJsonValue(QJsonArray()) : fus);
  if (data.contains(QStringLiteral("brief")))
    out.insert(QStringLiteral("brief"), data.value(QStringLiteral("brief")));
  return out;
}

Task<> TipcaseDetailPageState::load(int retries) {
  QPointer<TipcaseDetailPageState> self(this);
  const QString moru = hooks_.moruId();
  if (moru.isEmpty()) co_return;
  // One wait at a time: a load started by hand replaces a scheduled retry.
  retryTimer_.reset();
  loading = true;
  error.clear();
  emit changed();
  try {
    const QJsonObject reply = co_await hooks_.api()->getTipcaseDetail(moru, effectiveId());
    if (!self) co_return;
    const QJsonObject data = payloadOf(reply);
    if (!isReady(data)) {
      loading = false;
      if (retries >= kMaxRetries) {
        generating = false;
        error = u("笺匣还在生成中，稍等片刻再来拆");
        canRetry = true;
      } else {
        generating = true;
        error.clear();
        canRetry = false;
        retryTimer_ = startOneShot(*clock_, kRetryDelay, [self, retries] {
          if (!self) return;
          const auto fired = std::move(self->retryTimer_);
          self->load(retries + 1);
        });
      }
      emit changed();
      co_return;
    }
    letter = letterOf(data, title);
    loading = false;
    generating = false;
    error.clear();
    emit changed();
  } catch (const std::exception& e) {
    if (!self) co_return;
    loading = false;
    generating = false;
    const auto* api = dynamic_cast<const ApiException*>(&e);
    error = api ? api->message() : u("加载失败，请重试");
    canRetry = true;
    emit changed();
  }
}

QString TipcaseDetailPageState::layerText(const char* key) const {
  return json::text(letter.value(QLatin1String(key)));
}

QStringList TipcaseDetailPageState::tabList() const {
  QStringList out;
  for (const Layer& l : layers())
    if (!layerText(l.key).isEmpty()) out << QLatin1String(l.tab);
  return out;
}

QString TipcaseDetailPageState::shownTab() {
  const QStringList tabs = tabList();
  if (!tabs.contains(tab) && !tabs.isEmpty()) tab = tabs.first();
  return tab;
}

QString TipcaseDetailPageState::currentContent() const {
  if (tab == QLatin1String("deconstruct")) return layerText("deconstruct");
  if (tab == QLatin1String("solve")) return layerText("solve");
  return layerText("problem");
}

QList<BriefCard> TipcaseDetailPageState::briefCards() const {
  const QJsonObject map = letter.value(QStringLiteral("brief")).toObject();
  QList<BriefCard> cards;
  for (const Layer& l : layers()) {
    const QString full = layerText(l.key).trimmed();
    if (full.isEmpty()) continue;
    QString shortText = json::text(map.value(QLatin1String(l.key))).trimmed();
    if (shortText.isEmpty()) shortText = design::briefOf(full);
    cards << BriefCard{QLatin1String(l.tab), QLatin1String(l.number), u(l.heading), shortText,
                       int(design::plainOf(full).size())};
  }
  return cards;
}

QString TipcaseDetailPageState::quote() const {
  return json::text(letter.value(QStringLiteral("brief")).toObject().value(QStringLiteral("quote")))
      .trimmed();
}

QString TipcaseDetailPageState::caseText() const {
  return json::text(letter.value(QStringLiteral("brief")).toObject().value(QStringLiteral("case"))).trimmed();
}

QString TipcaseDetailPageState::titleLine() const {
  if (letter.isEmpty()) return u("江湖笺匣");
  return json::text(letter.value(QStringLiteral("title")));
}

bool TipcaseDetailPageState::isLiked() const { return isTrue(letter.value(QStringLiteral("isLiked"))); }

// ---- Follow-ups

QList<QJsonObject> TipcaseDetailPageState::fuAll() const {
  QList<QJsonObject> out;
  for (const QJsonValue& v : letter.value(QStringLiteral("followups")).toArray())
    if (v.isObject()) out << v.toObject();
  if (out.isEmpty()) {
    const QJsonValue one = letter.value(QStringLiteral("followup"));
    if (one.isObject() && !one.toObject().isEmpty()) out << one.toObject();
  }
  return out;
}

QJsonObject TipcaseDetailPageState::fu() const {
  for (const QJsonObject& f : fuAll())
    if (json::text(f.value(QStringLiteral("status"))).toLower() == QLatin1String("sent")) return f;
  return letter.value(QStringLiteral("followup")).toObject();
}

QList<QJsonObject> TipcaseDetailPageState::fuDone() const {
  QList<QJsonObject> out;
  for (const QJsonObject& f : fuAll()) {
    const QString s = json::text(f.value(QStringLiteral("status"))).toLower();
    if (s == QLatin1String("answered") || s == QLatin1String("skipped")) out << f;
  }
  return out;
}

QString TipcaseDetailPageState::fuId() const { return json::text(fu().value(QStringLiteral("followup_id"))); }

QString TipcaseDetailPageState::fuPrompt() const {
  return json::firstText(fu(), {QStringLiteral("prompt"), QStringLiteral("question")}).trimmed();
}

QStringList TipcaseDetailPageState::fuOptions(const QJsonObject& item) {
  QStringList out;
  for (const QJsonValue& v : item.value(QStringLiteral("options")).toArray()) {
    // Elements that are neither texts nor maps are dropped.
    QString text;
    if (v.isString())
      text = v.toString();
    else if (v.isObject())
      text = json::text(v.toObject().value(QStringLiteral("label")));
    text = text.trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

bool TipcaseDetailPageState::hasFollowup() const {
  const QJsonObject f = fu();
  if (f.isEmpty() || fuPrompt().isEmpty()) return false;
  if (!answeredFollowupId.isEmpty() && answeredFollowupId == fuId()) return false;
  const QString s = json::text(f.value(QStringLiteral("status"))).toLower();
  if (!s.isEmpty() && s != QLatin1String("sent")) return false;
  if (isTrue(f.value(QStringLiteral("is_terminal")))) return false;
  if (f.contains(QStringLiteral("can_respond")) && !isTrue(f.value(QStringLiteral("can_respond"))))
    return false;
  if (f.contains(QStringLiteral("visible")) && !isTrue(f.value(QStringLiteral("visible")))) return false;
  return true;
}

QString TipcaseDetailPageState::fuAnswer(const QJsonObject& item) {
  if (json::text(item.value(QStringLiteral("status"))).toLower() == QLatin1String("skipped"))
    return u("那天没答");
  const QString chosen = json::text(item.value(QStringLiteral("answered_option"))).trimmed();
  if (!chosen.isEmpty()) return chosen;
  const QString r = json::text(item.value(QStringLiteral("response"))).toLower();
  if (r == QLatin1String("done")) return u("做到了");
  if (r == QLatin1String("partial")) return u("做了一部分");
  if (r == QLatin1String("not_yet")) return u("还没开始");
  if (r == QLatin1String("blocked")) return u("卡住了");
  if (r == QLatin1String("skip")) return u("那天没答");
  return u("答过了");
}

QString TipcaseDetailPageState::fuStageLabel(const QJsonObject& item) {
  const QString s = json::text(item.value(QStringLiteral("stage"))).toLower();
  if (s == QLatin1String("immediate")) return u("当天那一问");
  if (s == QLatin1String("next_day")) return u("次日那一问");
  if (s == QLatin1String("review")) return u("三天后那一问");
  return u("回填");
}

TipcaseDetailPageState::RefusalAction TipcaseDetailPageState::followupRefusal(const QString& detail,
                                                                              const QString& message) {
  if (detail == QLatin1String("already_answered")) return {u("这句之前已经记过了"), true, true};
  if (detail == QLatin1String("not_found")) return {u("这一阶段的回填已经结束了"), true, true};
  if (detail == QLatin1String("not_ready")) return {u("还没到回填的时候，到时候它会来问你")};
  if (detail == QLatin1String("invalid_option")) return {u("这个选项没对上，换一个试试")};
  if (detail == QLatin1String("missing_param")) return {u("这封笺匣的编号不全，晚点再试")};
  return {message.isEmpty() ? u("没记上，稍后再试") : message};
}

// ---- Actions

Task<> TipcaseDetailPageState::toggleLike() {
  QPointer<TipcaseDetailPageState> self(this);
  const bool liked = !isLiked();
  try {
    co_await hooks_.api()->toggleTipcaseLike(hooks_.moruId(), effectiveId(), liked);
  } catch (const std::exception&) {
    co_return;  // the client's own message is the only one
  }
  if (!self) co_return;
  letter.insert(QStringLiteral("isLiked"), liked);
  if (hooks_.wrote) hooks_.wrote(RecordKind::Letters);
  emit changed();
  toast(liked ? u("已收藏这个笺匣") : u("已取消收藏"));
}

Task<> TipcaseDetailPageState::feedback() {
  QPointer<TipcaseDetailPageState> self(this);
  if (!hooks_.askFeedback) co_return;
  const std::optional<QString> text = co_await hooks_.askFeedback();
  if (!self || !text || text->trimmed().isEmpty()) co_return;
  try {
    const QString content = text->trimmed();
    co_await hooks_.api()->submitDiaryFeedback(hooks_.moruId(), content, QString(),
                                               QString::fromUtf8("tipcase_feedback"));
    if (self) success(QString::fromUtf8("感谢反馈"));
  } catch (const std::exception& e) {
    const auto* api = dynamic_cast<const ApiException*>(&e);
    if (self) toast(api ? api->message() : QString::fromUtf8("提交失败"));
  }
}

Task<> TipcaseDetailPageState::addToTodo() {
  QPointer<TipcaseDetailPageState> self(this);
  if (todoRunning) co_return;
  const QList<SolveStep> steps = parseSolveSteps(layerText("solve"));
  const QString moru = hooks_.moruId();
  if (steps.isEmpty()) {
    QString word = QString::fromUtf8("解读");
    if (tab == QLatin1String("solve")) word = QString::fromUtf8("解决");
    if (tab == QLatin1String("deconstruct")) word = QString::fromUtf8("解构");
    QString letterTitle = json::text(letter.value(QStringLiteral("title")));
    if (letterTitle.isEmpty()) letterTitle = QString::fromUtf8("笺匣");
    const QString todoTitle = QString::fromUtf8("【笺匣") + word + QString::fromUtf8("】") + letterTitle;
    const QString detail = currentContent().section(QLatin1Char('\n'), 0, 0);
    todoRunning = true;
    emit changed();
    try {
      co_await hooks_.api()->addTodo(moru, todoTitle, kGroup, detail);
      if (self && hooks_.wrote) hooks_.wrote(RecordKind::Todo);
      if (self) success(QString::fromUtf8("已加入待办"));
    } catch (const std::exception& e) {
      const auto* api = dynamic_cast<const ApiException*>(&e);
      if (self) toast(api ? api->message() : QString::fromUtf8("添加失败"));
    }
    if (!self) co_return;
    todoRunning = false;
    emit changed();
    co_return;
  }
  if (!hooks_.pickSteps) co_return;
  todoRunning = true;
  emit changed();
  const std::optional<QList<int>> chosen = co_await hooks_.pickSteps(steps);
  if (!self) co_return;
  int added = 0;
  bool failed = false;
  if (chosen && !chosen->isEmpty()) {
    for (int index : *chosen) {
      if (index < 0 || index >= steps.size()) continue;
      const QString todoTitle = QString::fromUtf8("【笺匣】") + steps.at(index).title;
      const QString detail = steps.at(index).detail;
      try {
        // Every reply that is not a failure counts, whatever success code it carries.
        co_await hooks_.api()->addTodo(moru, todoTitle, kGroup, detail);
        ++added;
      } catch (const std::exception& e) {
        const auto* api = dynamic_cast<const ApiException*>(&e);
        if (self) toast(api ? api->message() : QString::fromUtf8("添加失败"));
        failed = true;
      }
      if (!self) co_return;
      if (failed) break;
    }
    if (!failed) {
      if (added == 0)
        toast(QString::fromUtf8("同步失败"));
      else
        success(QString::fromUtf8("已同步 ") + QString::number(added) + QString::fromUtf8(" 项到待办"));
    }
  }
  if (added > 0 && hooks_.wrote) hooks_.wrote(RecordKind::Todo);
  todoRunning = false;
  emit changed();
}

Task<> TipcaseDetailPageState::openFollow() {
  QPointer<TipcaseDetailPageState> self(this);
  if (!hasFollowup() || !hooks_.askFollowup) co_return;
  const QJsonObject item = fu();
  QStringList options = fuOptions(item);
  if (options.isEmpty())
    options = QStringList{QString::fromUtf8("做到了"), QString::fromUtf8("做了一部分"),
                          QString::fromUtf8("还没开始")};
  const QString prompt = fuPrompt();
  const std::optional<FollowupAnswer> picked = co_await hooks_.askFollowup(prompt, options);
  if (!self || !picked || picked->option.trimmed().isEmpty()) co_return;
  const QString rememberedId = json::text(item.value(QStringLiteral("followup_id")));
  QString letterId = json::text(item.value(QStringLiteral("request_id")));
  if (letterId.isEmpty()) letterId = effectiveId();
  const QString stage = json::text(item.value(QStringLiteral("stage")));
  try {
    const QJsonObject reply = co_await hooks_.api()->tipcaseFollowup(
        hooks_.moruId(), letterId, picked->note.trimmed(), picked->option, stage);
    if (!self) co_return;
    answeredFollowupId = rememberedId;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    const bool diary =
        data.isObject() && !json::text(data.toObject().value(QStringLiteral("diary_id"))).trimmed().isEmpty();
    if (hooks_.wrote) {
      hooks_.wrote(RecordKind::Letters);
      if (diary) hooks_.wrote(RecordKind::Diary);
    }
    success(diary ? QString::fromUtf8("记下了，也写进手记了") : QString::fromUtf8("记下了，它会接着跟"));
    emit changed();
    load();
  } catch (const ApiException& e) {
    if (!self) co_return;
    const RefusalAction action = followupRefusal(e.detail(), e.message());
    if (action.markAnswered) answeredFollowupId = rememberedId;
    toast(action.message);
    emit changed();
    if (action.reload) load();
  } catch (const std::exception&) {
    if (self) toast(QString::fromUtf8("没记上，稍后再试"));
  }
}

Task<> TipcaseDetailPageState::openFollowDiary(QString diaryId) {
  QPointer<TipcaseDetailPageState> self(this);
  if (diaryId.trimmed().isEmpty() || !hooks_.openDiary) co_return;
  design::lightHaptic();
  co_await hooks_.openDiary(diaryId.trimmed());
  if (self) load();
}

}  // namespace halvo::tipcase
