#include "features/home/home_page_state.h"

#include <QJsonArray>
#include <QPointer>

#include <cmath>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "design/wax.h"

namespace halvo::home {

using reflection::dataOf;
using reflection::firstText;
using reflection::textForm;

namespace {


// A number read through its text form; text that does not read as a number gives 0.
double numOf(const QJsonValue& v) {
  bool ok = false;
  const double d = textForm(v, QStringLiteral("0")).trimmed().toDouble(&ok);
  return ok ? d : 0;
}

int nearestInt(double v) { return std::isfinite(v) ? int(std::clamp(std::round(v), -2e9, 2e9)) : 0; }

}  // namespace

const HomePageState::Poem HomePageState::kPoems[10] = {
    {"人间烟火", "岁岁安澜"}, {"三餐四季", "温饱余欢"}, {"市井长巷", "烟火如故"}, {"柴米油盐", "自有诗意"},
    {"万家灯火", "一盏为你"}, {"寻常岁月", "滚烫热爱"}, {"春耕秋收", "自有答案"}, {"风遇山止", "心向港湾"},
    {"慢火煮茶", "闲看落花"}, {"日子寻常", "也有清欢"}};

VelinRecent VelinRecent::of(const QJsonObject& item) {
  VelinRecent v;
  v.requestId = textForm(item.value(QStringLiteral("request_id")));
  v.recordId = textForm(item.value(QStringLiteral("record_id")));
  v.title = textForm(item.value(QStringLiteral("title")), u("笺匣"));
  v.message =
      firstText(item, {QStringLiteral("message"), QStringLiteral("content"), QStringLiteral("description")});
  v.category = design::pickCategoryOf(item);
  v.createdAt = textForm(item.value(QStringLiteral("created_at")));
  return v;
}

HomePageState::HomePageState(reflection::PageHooks hooks, StorageService* storage,
                             std::function<QDate()> today, std::function<QColor()> accent, QObject* parent)
    : QObject(parent),
      askController(new design::TextController(QString(), this)),
      poemFirst(u(kPoems[0].first)),
      poemSecond(u(kPoems[0].second)),
      hooks_(std::move(hooks)),
      today_(std::move(today)),
      accent_(std::move(accent)),
      quick_(std::make_unique<HomeQuickModules>(storage)) {}

HomePageState::~HomePageState() = default;

int HomePageState::poemIndex(const QDate& date) {
  const qint64 days = QDate(1970, 1, 1).daysTo(date);
  return int(((days % 10) + 10) % 10);
}

void HomePageState::pickPoem() {
  const Poem& p = kPoems[poemIndex(today_())];
  poemFirst = u(p.first);
  poemSecond = u(p.second);
}

int HomePageState::percentOf(const QJsonValue& raw) {
  double v = numOf(raw);
  if (!std::isfinite(v) || v < 0) v = 0;
  if (v > 0 && v <= 10) v *= 100;
  return nearestInt(v);
}

QStringList HomePageState::sealLettersOf(const QList<VelinRecent>& letters) {
  QStringList out;
  for (const VelinRecent& v : letters) {
    if (out.size() >= 3) break;
    const QString category = v.category.trimmed();
    QString letter = category.isEmpty() ? QString() : design::sealLetterOf(category);
    if (letter.isEmpty() || letter == QLatin1String("O")) letter = design::initialOf(v.title);
    if (!out.contains(letter)) out << letter;
  }
  if (out.isEmpty()) out << QStringLiteral("R");
  return out;
}

QList<TodoPeek> HomePageState::openTodosOf(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  QJsonValue items;
  if (data.value(QStringLiteral("records")).isArray()) {
    items = data.value(QStringLiteral("records"));
  } else if (reply.value(QStringLiteral("data")).isArray()) {
    items = reply.value(QStringLiteral("data"));
  } else {
    const QJsonValue todos = data.value(QStringLiteral("todos"));
    items = todos.isUndefined() || todos.isNull() ? data.value(QStringLiteral("data")) : todos;
  }
  QList<TodoPeek> out;
  if (!items.isArray()) return out;
  auto isOne = [](const QJsonValue& v) { return v.isDouble() && v.toDouble() == 1; };
  for (const QJsonValue& v : items.toArray()) {
    if (!v.isObject()) continue;
    const QJsonObject t = v.toObject();
    const QJsonValue status = t.value(QStringLiteral("status"));
    const QJsonValue isDone = t.value(QStringLiteral("is_done"));
    const bool done = status.toString() == QLatin1String("done") || isOne(status) ||
                      (status.isBool() && status.toBool()) || isOne(isDone) ||
                      (isDone.isBool() && isDone.toBool());
    if (!done) out.append({textForm(t.value(QStringLiteral("title")), u("待办"))});
  }
  return out;
}

QList<VelinRecent> HomePageState::recentOf(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  QJsonValue records = data.value(QStringLiteral("records"));
  if (!records.isArray() && data.value(QStringLiteral("data")).isObject())
    records = data.value(QStringLiteral("data")).toObject().value(QStringLiteral("records"));
  QList<VelinRecent> out;
  for (const QJsonValue& v : records.toArray())
    if (v.isObject()) out << VelinRecent::of(v.toObject());
  return out;
}

void HomePageState::applyGrowth(const QJsonObject& reply) {
  const QJsonObject data = dataOf(reply);
  const QJsonValue hub = data.value(QStringLiteral("hub_progress"));
  QJsonValue raw = data.value(QStringLiteral("overall"));
  if (hub.isObject() && hub.toObject().contains(QStringLiteral("total")))
    raw = hub.toObject().value(QStringLiteral("total"));
  growthPercent = percentOf(raw);
  tubes = design::buildTubes(accent_ ? accent_() : design::kit::fallbackAccent, growthPercent);
  totalDiaries = nearestInt(numOf(data.value(QStringLiteral("total_diaries"))));
  lap = growthPercent / 100 + 1;
  emit changed();
}

QJsonObject HomePageState::letterArgs(const VelinRecent& v) {
  return QJsonObject{{QStringLiteral("id"), v.requestId},         {QStringLiteral("title"), v.title},
                     {QStringLiteral("summary"), v.message},      {QStringLiteral("recordId"), v.recordId},
                     {QStringLiteral("request_id"), v.requestId}, {QStringLiteral("record_id"), v.recordId}};
}

QJsonObject HomePageState::askArgs(const QString& question) {
  return QJsonObject{{QStringLiteral("ask"), question}};
}

QString HomePageState::pendingHintOf(const QJsonObject& reply) {
  const QJsonValue pending = dataOf(reply).value(QStringLiteral("pending"));
  if (!pending.isObject()) return QString();
  const QJsonObject p = pending.toObject();
  if (textForm(p.value(QStringLiteral("request_id"))).isEmpty()) return QString();
  const QString status = textForm(p.value(QStringLiteral("status")));
  if (status == QLatin1String("asking")) return u("还有两句想问 · 答完就落笔");
  if (status == QLatin1String("generated")) return u("写好了 · 去笺匣库拆开");
  return u("有一封在路上 · 正在写");
}

QString HomePageState::stampDate(const QString& createdAt, const QDate& today) {
  QDate d = QDate::fromString(createdAt.left(10), Qt::ISODate);
  if (!d.isValid()) d = today;
  return d.toString(QStringLiteral("MM.dd"));
}

QString HomePageState::heroStamp() const {
  return stampDate(recent.isEmpty() ? QString() : recent.first().createdAt, today_());
}

Task<> HomePageState::boot() {
  QPointer<HomePageState> self(this);
  quick_->loadQuick();
  const QString moru = hooks_.moruId();
  if (moru.isEmpty() || !hooks_.api()) {
    loggedOut = true;
    loading = false;
    emit changed();
    co_return;
  }
  loggedOut = false;
  Task<> growth = loadGrowth();
  Task<> letters = loadVelin();
  Task<> todoList = loadTodos();
  Task<> pending = loadPending();
  co_await std::move(growth);
  co_await std::move(letters);
  co_await std::move(todoList);
  co_await std::move(pending);
  if (!self) co_return;
  loading = false;
  emit changed();
}

Task<> HomePageState::refresh() {
  QPointer<HomePageState> self(this);
  if (hooks_.moruId().isEmpty() || !hooks_.api()) co_return;
  Task<> letters = loadVelin();
  Task<> todoList = loadTodos();
  Task<> pending = loadPending();
  co_await std::move(letters);
  co_await std::move(todoList);
  co_await std::move(pending);
  if (!self) co_return;
  quick_->loadQuick();
  emit changed();
}

Task<> HomePageState::loadGrowth() {
  QPointer<HomePageState> self(this);
  try {
    const QJsonObject reply = co_await hooks_.api()->getDimensionsProgress(hooks_.moruId());
    if (self) applyGrowth(reply);
  } catch (const std::exception&) {
  }
}

Task<QList<VelinRecent>> HomePageState::fetchRecent(QString moruId, QString status) {
  QList<VelinRecent> out;
  try {
    const QJsonObject reply = co_await hooks_.api()->getTipcaseList(moruId, status);
    out = recentOf(reply);
  } catch (const std::exception&) {
  }
  co_return out;
}

Task<> HomePageState::loadVelin() {
  QPointer<HomePageState> self(this);
  const QString moru = hooks_.moruId();
  Task<QList<VelinRecent>> activeCall = fetchRecent(moru, u("active"));
  Task<QList<VelinRecent>> completedCall = fetchRecent(moru, u("completed"));
  QList<VelinRecent> all = co_await std::move(activeCall);
  all << co_await std::move(completedCall);
  if (!self) co_return;
  velinCount = int(all.size());
  recent = all.mid(0, 3);
  sealLetters = sealLettersOf(all);
  emit changed();
}

Task<> HomePageState::loadTodos() {
  QPointer<HomePageState> self(this);
  try {
    const QJsonObject reply = co_await hooks_.api()->getTodoList(hooks_.moruId());
    if (!self) co_return;
    const QList<TodoPeek> open = openTodosOf(reply);
    todoCount = int(open.size());
    todos = open.mid(0, 3);
  } catch (const std::exception&) {
    if (!self) co_return;
    todos.clear();
  }
  emit changed();
}

Task<> HomePageState::loadPending() {
  QPointer<HomePageState> self(this);
  QString hint;
  try {
    const QJsonObject reply = co_await hooks_.api()->getTipcaseAskStatus(hooks_.moruId());
    hint = pendingHintOf(reply);
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  pendingHint = hint;
  emit changed();
}

Task<> HomePageState::go(QString route, QJsonObject args) {
  QPointer<HomePageState> self(this);
  co_await hooks_.openRoute(route, args);
  if (self) co_await refresh();
}

Task<> HomePageState::onAsk() {
  const QString question = askController->text().trimmed();
  if (question.size() < kMinQuestion) {
    hooks_.say(u("问题至少写 5 个字"));
    co_return;
  }
  askController->setText(QString());
  design::lightHaptic();
  co_await go(u("/pages/tipcase/tipcase"), askArgs(question));
}

Task<> HomePageState::openVelin() {
  if (recent.isEmpty()) co_return;
  const VelinRecent v = recent.first();
  if (v.requestId.isEmpty() && v.recordId.isEmpty()) co_return;
  design::lightHaptic();
  co_await go(u("/pkgFeature/pages/tipcase-detail/tipcase-detail"), letterArgs(v));
}

}  // namespace halvo::home
